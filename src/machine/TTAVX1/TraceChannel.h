// The trace channels of the thread-tension package: "TTAVX1" for the handler, the mappings,
// the unit range and the arrangements, and channels of their own for the dynamic tension and
// three of its strategies. All start at level Warning.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(TTAVX1)

namespace TTAVX1 {
TCSI::CTraceChannel& dynamicChannel();  // "TTAVX1_DynamicThreadTension"
TCSI::CTraceChannel& nbcNpxChannel();   // "TTAVX1_DynamicNBCNPX"
TCSI::CTraceChannel& nbcFfxChannel();   // "TTAVX1_DynamicNBCFFX"
TCSI::CTraceChannel& ffxChannel();      // "TTAVX1_DynamicFFX"
}  // namespace TTAVX1
