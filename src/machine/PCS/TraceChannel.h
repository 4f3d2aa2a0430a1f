// The trace channel "PCS" of the pressure-control strategies, at level Warning by default.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(PCS)
