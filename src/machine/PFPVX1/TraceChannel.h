// The trace channel "PFPVX1" of the presser-foot pressure package, at level Warning by default;
// its observables sit on it too.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(PFPVX1)
