/*
 * Keeps the held queue posts of one thread in a thread-local list that its nested scopes share.
 * Posts enter through hold at depth 1 and go out in post, reached from finish, the destructor or
 * the constructor of a nested scope. Other threads see only the target's m_held count, which leave
 * waits on.
 */
#include "messaging/MSGI/CDeliveryScope.h"

#include <thread>
#include <vector>

#include "messaging/MSGI/evMSGIReceive.h"

namespace MSGI {

namespace {

struct HeldPost {
    CDeliveryScope::CTarget* target;  // null once dropped
    evMSGIReceive* event;
};

// The deliveries running on this thread.
struct Deliveries {
    std::int32_t depth = 0;
    bool posting = false;
    std::vector<HeldPost> held;
    // Of the outermost delivery: posts held, posts made, a direct delivery.
    std::int32_t heldCount = 0;
    std::int32_t madeCount = 0;
    bool direct = false;
};

thread_local Deliveries t_deliveries;

}  // namespace

CDeliveryScope::CDeliveryScope()
{
    Deliveries& d = t_deliveries;
    if (++d.depth == 1) {
        d.heldCount = 0;
        d.madeCount = 0;
        d.direct = false;
    } else if (!d.posting) {
        post();
    }
}

CDeliveryScope::~CDeliveryScope()
{
    Deliveries& d = t_deliveries;
    if (d.depth == 1 && !d.posting) post();
    --d.depth;
}

bool CDeliveryScope::finish(bool taken)
{
    Deliveries& d = t_deliveries;
    if (d.depth != 1 || d.posting) return taken;
    post();
    // Two posts held and both refused, with no direct delivery, turn a taken message into false;
    // one accepted post is enough for true.
    return taken && (d.direct || d.heldCount == 0 || d.madeCount > 0);
}

bool CDeliveryScope::hold(CTarget& target, evMSGIReceive& event)
{
    Deliveries& d = t_deliveries;
    if (d.depth != 1 || d.posting) return false;
    target.m_held.fetch_add(1, std::memory_order_relaxed);
    d.held.push_back({&target, &event});
    ++d.heldCount;
    return true;
}

void CDeliveryScope::noteDirect()
{
    Deliveries& d = t_deliveries;
    if (d.depth == 1) d.direct = true;
}

void CDeliveryScope::CTarget::leave()
{
    // This thread's own posts must go first: it cannot make them while it waits below, so their
    // count would never fall.
    for (HeldPost& post : t_deliveries.held) {
        if (post.target != this) continue;
        post.target = nullptr;
        post.event->disposeIfDynamic();
        m_held.fetch_sub(1, std::memory_order_release);
    }
    while (m_held.load(std::memory_order_acquire) != 0) std::this_thread::yield();
}

void CDeliveryScope::post()
{
    Deliveries& d = t_deliveries;
    d.posting = true;
    for (std::size_t i = 0; i < d.held.size(); ++i) {
        const HeldPost post = d.held[i];
        if (post.target == nullptr) continue;
        if (post.target->postHeld(*post.event)) ++d.madeCount;
        // Lowered only after postHeld has returned, since a leave waiting on another thread may
        // then end and its target go.
        post.target->m_held.fetch_sub(1, std::memory_order_release);
    }
    d.held.clear();
    d.posting = false;
}

}  // namespace MSGI
