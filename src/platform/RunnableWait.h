// What the kernel says of a thread's use of the processors: how long it has run, how long it
// has waited, ready to run, for a processor (/proc/self/task/<id>/schedstat, kept for every
// thread without privileges), and whether it is ready to run now (its state in
// /proc/self/task/<id>/stat). The time a busy host kept the thread from running, as opposed to
// the time the thread ran or slept (blocked, waiting for work). The kernel adds a wait to the
// figure when the waiting thread gets a processor: a thread that is ready to run may be in a
// wait that is not counted yet.
#pragma once

#include <cstdint>

#include "platform/Thread.h"

namespace host {

class RunnableWait {
public:
    struct Reading {
        std::uint64_t ranNs = 0;
        std::uint64_t waitedNs = 0;
        // Running or waiting for a processor; false when blocked, asleep, or when the kernel
        // does not say.
        bool runnable = false;
    };

    // The thread of the calling process with that kernel id.
    explicit RunnableWait(ThreadId thread);
    ~RunnableWait();
    RunnableWait(const RunnableWait&) = delete;
    RunnableWait& operator=(const RunnableWait&) = delete;

    // Any thread may ask; zeros when the kernel does not say. The state is read first, so a
    // wait that began after it was read is not in the times.
    Reading read() const;
    // The times alone (runnable false), at a third of the cost: for a reading whose thread is
    // known to run, the thread itself.
    Reading readTimes() const;

private:
    int m_times = -1;
    int m_state = -1;
};

}  // namespace host
