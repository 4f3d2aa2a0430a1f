/*
 * Defines the trace channel that the header declares for its users.
 */
#include "machine/MSS/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(MSSKZ2, "MSSKZ2", TCSI::Level::Warning)
