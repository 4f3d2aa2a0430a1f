// The trace channel "CSI" of the remote script interpreter (default level Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(CSI)
