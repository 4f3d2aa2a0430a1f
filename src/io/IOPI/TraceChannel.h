// The trace channel "IOPI" of the I/O-point interface package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(IOPI)
