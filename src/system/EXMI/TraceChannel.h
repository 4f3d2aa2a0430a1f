// The trace channel "EXMI" of the exception objects, handlers and the exception message.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(EXMI)
