// The trace channel "UICI" of the UI's application frame.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UICI)
