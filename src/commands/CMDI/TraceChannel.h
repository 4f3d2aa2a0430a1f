// The trace channel "CMDI" of the command engine: the channel of every command whose session
// has no channel of its own, and of the engine's load and factory errors.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(CMDI)
