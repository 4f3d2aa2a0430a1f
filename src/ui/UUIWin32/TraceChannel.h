// The trace channel "UUIWin32" of the host window.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UUIWin32)
