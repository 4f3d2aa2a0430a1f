/*
 * Defines the watchdog's trace channel, with Warning as its level argument.
 */
#include "framework/TWD/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(TWD, "TWD", TCSI::Level::Warning)
