/*
 * Defines the trace channel that the header declares, with the level Warning.
 */
#include "system/EXMI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(EXMI, "EXMI", TCSI::Level::Warning)
