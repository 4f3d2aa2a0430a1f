// The trace channel "UICSim" of the simulator's display objects.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UICSim)
