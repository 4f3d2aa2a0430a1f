// The trace channel "SPDS" of the serial protocol.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(SPDS)
