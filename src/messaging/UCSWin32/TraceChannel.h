// The trace channel "UCSWin32" of the TCP channel package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UCSWin32)
