// The trace channel "THM" of the thread manager.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(THM)
