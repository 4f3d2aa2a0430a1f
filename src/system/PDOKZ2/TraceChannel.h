// The trace channel "PDOKZ2" of the power-down observer; its default level is 1 ("FatalError").
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(PDOKZ2)
