// The trace channel "PFE" of the platform emulator.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(PFE)
