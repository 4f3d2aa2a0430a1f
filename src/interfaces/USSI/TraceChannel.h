// The trace channel "USSI" of the shaft-security interface (default level 3), to which its
// observables belong.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(USSI)
