// The trace channel "MSGI" of the typed-message package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(MSGI)
