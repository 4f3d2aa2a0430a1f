/*
 * Defines the trace channel that the header declares, with level Warning.
 */
#include "persistence/PLA/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PLA, "PLA", TCSI::Level::Warning)
