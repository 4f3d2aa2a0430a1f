// The trace channel "MMU" of the memory pools.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(MMU)
