/*
 * Defines the trace channel that the header declares, at level Warning.
 */
#include "machine/PFPVX1/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PFPVX1, "PFPVX1", TCSI::Level::Warning)
