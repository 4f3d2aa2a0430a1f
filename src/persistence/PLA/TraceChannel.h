// The trace channel "PLA" of the persistence manager.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(PLA)
