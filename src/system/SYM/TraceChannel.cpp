/*
 * Defines the package's trace channel with Warning as its level.
 */
#include "system/SYM/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(SYM, "SYM", TCSI::Level::Warning)
