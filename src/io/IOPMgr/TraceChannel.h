// The trace channel "IOPMgr" of the I/O-point manager.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(IOPMgr)
