// The trace channel "ADX" of the PC data exchange (default level Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(ADX)

namespace ADX {

// Info and Error lines of the commands' work on the channel.
template <class... Parts>
void traceProcessingInfo(const Parts&... parts)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, parts...);
}

template <class... Parts>
void traceProcessingError(const Parts&... parts)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Processing, parts...);
}

}  // namespace ADX
