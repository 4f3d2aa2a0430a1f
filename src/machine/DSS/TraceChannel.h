// The trace channel "DSS" of the display snapshot service (default level Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(DSS)
