/*
 * Defines the channel declared in the header, with level Warning.
 */
#include "emulator/PFGWin32/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PFGWin32, "PFGWin32", TCSI::Level::Warning)
