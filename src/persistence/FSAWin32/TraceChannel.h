// The trace channel "FSAWin32" of the file-access package of this platform.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(FSAWin32)
