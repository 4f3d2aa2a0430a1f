// The trace channel "MSBI" of the bus interface package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(MSBI)
