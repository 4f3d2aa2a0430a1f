/*
 * Defines the channel that the header declares, with Warning as its level.
 */
#include "system/TCS/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(TCS, "TCS", TCSI::Level::Warning)
