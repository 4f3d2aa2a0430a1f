/*
 * Each thread keeps a list of held wake-ups; a scope notes the list's length on entry and, on
 * exit, gives and removes what was added since.
 */
#include "framework/OXF/OMDeferredWakeUps.h"

#include <vector>

namespace OXF {

namespace {

struct HeldWakeUp {
    void* queue;  // null once given
    OMDeferredWakeUps::Wake wake;
};

struct HeldWakeUps {
    std::size_t scopes = 0;
    std::vector<HeldWakeUp> held;
};

thread_local HeldWakeUps t_wakeUps;

}  // namespace

OMDeferredWakeUps::OMDeferredWakeUps() : m_from(t_wakeUps.held.size())
{
    ++t_wakeUps.scopes;
}

OMDeferredWakeUps::~OMDeferredWakeUps()
{
    HeldWakeUps& w = t_wakeUps;
    // With 2 entries on entry and 3 now, only index 2 is given; the outer scope gives the others.
    for (std::size_t i = m_from; i < w.held.size(); ++i) {
        if (w.held[i].queue != nullptr) w.held[i].wake(w.held[i].queue);
    }
    w.held.resize(m_from);
    --w.scopes;
}

bool OMDeferredWakeUps::hold(void* queue, Wake wake)
{
    HeldWakeUps& w = t_wakeUps;
    if (w.scopes == 0) return false;
    w.held.push_back({queue, wake});
    return true;
}

void OMDeferredWakeUps::giveNow(void* queue)
{
    for (HeldWakeUp& held : t_wakeUps.held) {
        if (held.queue != queue) continue;
        // Cleared rather than erased, so the positions noted by open scopes stay valid.
        held.queue = nullptr;
        held.wake(queue);
    }
}

}  // namespace OXF
