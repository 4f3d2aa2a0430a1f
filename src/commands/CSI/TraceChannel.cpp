/*
 * Holds the one definition of the channel that the header declares.
 */
#include "commands/CSI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(CSI, "CSI", TCSI::Level::Warning)
