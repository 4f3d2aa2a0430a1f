// How long a thread has waited, ready to run, for a processor: the second field of
// /proc/self/task/<id>/schedstat, which the kernel keeps for every thread without privileges.
// The time a busy host kept the thread from running, as opposed to the time the thread ran or
// slept (blocked, waiting for work).
#pragma once

#include <cstdint>

#include "platform/Thread.h"

namespace host {

class RunnableWait {
public:
    // The thread of the calling process with that kernel id.
    explicit RunnableWait(ThreadId thread);
    ~RunnableWait();
    RunnableWait(const RunnableWait&) = delete;
    RunnableWait& operator=(const RunnableWait&) = delete;

    // Nanoseconds waited so far (any thread may ask); 0 when the kernel does not say.
    std::uint64_t waitedNs() const;

private:
    int m_fd = -1;
};

}  // namespace host
