// The trace channel "VER" of the version package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(VER)
