/*
 * Defines the package's trace channel, with Warning as its level.
 */
#include "messaging/MSGI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(MSGI, "MSGI", TCSI::Level::Warning)
