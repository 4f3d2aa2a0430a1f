/*
 * Holds the single definition of the channel that the header declares.
 */
#include "machine/DSS/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(DSS, "DSS", TCSI::Level::Warning)
