// The trace channel "ASL" of the stitch regulation (default level Warning): every object of
// the package writes its lines there.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(ASL)

namespace ASL {

template <class... Items>
void trace(std::int32_t level, const Items&... items)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, items...);
}

}  // namespace ASL
