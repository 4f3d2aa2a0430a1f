// The trace channel "SYMI" of the subsystem-manager interface package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(SYMI)
