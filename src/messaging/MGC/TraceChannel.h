// The trace channel "MGC" of the message gateway (default level Info).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(MGC)
