/*
 * Defines the channel that the pools trace to, at level Warning.
 */
#include "framework/MMU/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(MMU, "MMU", TCSI::Level::Warning)
