// The trace channel "TWD" of the thread watchdog.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(TWD)
