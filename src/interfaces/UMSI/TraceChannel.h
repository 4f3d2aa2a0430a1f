// The trace channel "UMSI" of the main drive's interface (default level Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UMSI)
