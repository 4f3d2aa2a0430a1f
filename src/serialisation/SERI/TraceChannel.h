// The trace channel "SERI" of the serialisation package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(SERI)
