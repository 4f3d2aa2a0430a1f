// The trace channel "EXM" of the exception manager.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(EXM)
