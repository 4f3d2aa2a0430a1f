/*
 * Defines the window's trace channel, with Warning as its level.
 */
#include "ui/UUIWin32/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UUIWin32, "UUIWin32", TCSI::Level::Warning)
