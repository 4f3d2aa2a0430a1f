/*
 * Defines the UCSWin32 trace channel with Warning as its level.
 */
#include "messaging/UCSWin32/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UCSWin32, "UCSWin32", TCSI::Level::Warning)
