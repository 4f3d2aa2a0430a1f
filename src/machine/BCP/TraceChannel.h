// The trace channel "BCP" of the accessory link (default level Warning), and the one form in
// which the package writes its lines: category Default, the items in order.
#pragma once

#include <cstdint>

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(BCP)

namespace BCP {

template <class... Items>
void traceLine(std::int32_t level, const Items&... items)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, items...);
}

}  // namespace BCP
