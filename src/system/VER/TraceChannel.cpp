/*
 * Defines the channel that the header declares, with Warning as its level.
 */
#include "system/VER/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(VER, "VER", TCSI::Level::Warning)
