/*
 * Defines the trace channel "SYMI", passing Warning as its level.
 */
#include "system/SYMI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(SYMI, "SYMI", TCSI::Level::Warning)
