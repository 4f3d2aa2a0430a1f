// Wake-ups held back while a sender holds a lock: while one of these lives on a thread, an
// event queue that this thread fills from empty does not wake its reader at once; the reader is
// woken when the scope ends (after the sender has let go of its lock), so that a sender does
// not make the system call of a wake-up while others wait for its lock. What the queue holds
// and in which order is the same as without it; only the wake-up comes later. Scopes nest; each
// gives the wake-ups held while it lived.
#pragma once

#include <cstddef>

namespace OXF {

class OMDeferredWakeUps {
public:
    using Wake = void (*)(void* queue);

    OMDeferredWakeUps();
    ~OMDeferredWakeUps();
    OMDeferredWakeUps(const OMDeferredWakeUps&) = delete;
    OMDeferredWakeUps& operator=(const OMDeferredWakeUps&) = delete;

    // For a queue: holds its wake-up when a scope lives on the calling thread (the queue stays
    // until wake has run); false when the caller must wake now.
    static bool hold(void* queue, Wake wake);
    // The queue goes: its wake-ups held by the calling thread are given now.
    static void giveNow(void* queue);

private:
    std::size_t m_from;
};

}  // namespace OXF
