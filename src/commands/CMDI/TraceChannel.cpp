/*
 * Defines the channel that the engine reaches through CMDI::traceChannel(), with level Error.
 */
#include "commands/CMDI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(CMDI, "CMDI", TCSI::Level::Error)
