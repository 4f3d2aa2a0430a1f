/*
 * Holds the single definition of the channel its header declares.
 */
#include "interfaces/UMSI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UMSI, "UMSI", TCSI::Level::Warning)
