/*
 * Defines the trace channel THM with Warning as its level.
 */
#include "framework/THM/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(THM, "THM", TCSI::Level::Warning)
