// The calling thread's OS id (the id OMThread::getOSThreadId gives a framework thread), asked
// of the system once per thread: the command engine's check whether it runs on a session's or
// a callback's own thread costs no system call.
#pragma once

#include <cstdint>

#include "platform/Thread.h"

namespace CMDI {

namespace detail {
[[gnu::tls_model("initial-exec")]] inline constinit thread_local std::uint32_t t_callingThreadId = 0;
}  // namespace detail

inline std::uint32_t callingThreadId()
{
    if (detail::t_callingThreadId == 0) detail::t_callingThreadId = host::currentThreadId();
    return detail::t_callingThreadId;
}

}  // namespace CMDI
