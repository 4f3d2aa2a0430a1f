// The trace channel "ADX" of the PC data exchange (default level Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(ADX)
