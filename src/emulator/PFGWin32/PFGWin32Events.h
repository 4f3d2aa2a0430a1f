// The one event of the operating-items window: the start-up request of the environment's
// creator, with the operating-items thread's id.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace PFGWin32 {

struct evPFGWin32Startup : OXF::OMEventOf<19201> {
    QEL_DECLARE_POOL(evPFGWin32Startup);
    explicit evPFGWin32Startup(std::uint32_t threadId) : threadId(threadId) {}
    std::uint32_t threadId;
};

}  // namespace PFGWin32
