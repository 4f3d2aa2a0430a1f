// The trace channel "EBYI" of the embroidery-module interface (default level Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(EBYI)
