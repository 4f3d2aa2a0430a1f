/*
 * Defines the package's trace channel with the level Warning.
 */
#include "messaging/MSBI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(MSBI, "MSBI", TCSI::Level::Warning)
