// The trace channel "SYM" of the system manager package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(SYM)
