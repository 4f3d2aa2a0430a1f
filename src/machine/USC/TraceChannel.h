// The trace channel "USC" of the run control (default level 3, Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(USC)
