// The trace channel "PFGWin32" of the operating-items window.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(PFGWin32)
