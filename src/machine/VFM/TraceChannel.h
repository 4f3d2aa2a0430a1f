// The trace channel "VFM" of the virtual functions; its default level is 3 ("Warning").
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(VFM)
