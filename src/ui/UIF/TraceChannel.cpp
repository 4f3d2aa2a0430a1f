/*
 * Defines the framework's trace channel, with Warning as its level.
 */
#include "ui/UIF/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UIF, "UIF", TCSI::Level::Warning)
