/*
 * Queues messages first in, first out, and turns timer countdowns into messages of that same
 * queue. Push, Pop, Fold and Purge share one deque, while timers sit in a list of their own that
 * TimerTick walks. Purge leaves the timers running, so a thing that goes away needs KillTimer with
 * id 0 as well.
 */
#include "platform/peg/PegMessageQueue.h"

#include <algorithm>

namespace {

bool isPen(std::uint16_t type)
{
    return type == PM_POINTER_MOVE || type == PM_LBUTTONDOWN || type == PM_LBUTTONUP;
}

}  // namespace

PegMessageQueue::~PegMessageQueue() = default;

void PegMessageQueue::Push(const PegMessage& mesg)
{
    mMessages.push_back(mesg);
}

bool PegMessageQueue::Pop(PegMessage& mesg)
{
    if (mMessages.empty()) return false;
    mesg = mMessages.front();
    mMessages.pop_front();
    return true;
}

bool PegMessageQueue::SameKind(const PegMessage& pending, const PegMessage& mesg)
{
    return pending.wType == mesg.wType || (isPen(pending.wType) && isPen(mesg.wType));
}

bool PegMessageQueue::FoldsInto(const PegMessage& pending, const PegMessage& mesg)
{
    return pending.wType == mesg.wType && pending.pTarget == mesg.pTarget && pending.iData() == mesg.iData();
}

void PegMessageQueue::Fold(const PegMessage& mesg)
{
    // Just the newest message of the kind is considered. With a move and a button down pending, a
    // new move meets the button down first, does not match it and is pushed; overwriting the older
    // move would put it ahead of the press.
    for (auto it = mMessages.rbegin(); it != mMessages.rend(); ++it) {
        if (!SameKind(*it, mesg)) continue;
        if (FoldsInto(*it, mesg)) {
            *it = mesg;
            return;
        }
        break;
    }
    Push(mesg);
}

void PegMessageQueue::Purge(PegThing* thing)
{
    std::erase_if(mMessages, [thing](const PegMessage& m) { return m.pTarget == thing; });
}

void PegMessageQueue::SetTimer(PegThing* thing, std::uint16_t id, std::int32_t count, std::int32_t reset)
{
    if (!thing) return;
    // A count of 0 or less becomes 1 and expires on the next tick.
    const std::int32_t first = std::max(count, std::int32_t(1));
    for (Timer& t : mTimers) {
        if (t.thing == thing && t.id == id) {
            t.count = first;
            t.reset = std::max(reset, std::int32_t(0));
            return;
        }
    }
    mTimers.push_back({thing, id, first, std::max(reset, std::int32_t(0))});
}

void PegMessageQueue::KillTimer(PegThing* thing, std::uint16_t id)
{
    std::erase_if(mTimers, [&](const Timer& t) { return t.thing == thing && (id == 0 || t.id == id); });
}

void PegMessageQueue::TimerTick()
{
    // Pushing never runs a handler, so the list does not change under the loop.
    for (auto it = mTimers.begin(); it != mTimers.end();) {
        // With count 3 and reset 5 the timer fires on ticks 3, 8 and 13; with reset 0 it fires
        // once and its entry goes.
        if (--it->count > 0) {
            ++it;
            continue;
        }
        PegMessage mesg(PM_TIMER, it->thing);
        mesg.lData = it->id;
        Push(mesg);
        if (it->reset > 0) {
            it->count = it->reset;
            ++it;
        } else {
            it = mTimers.erase(it);
        }
    }
}

std::int32_t PegMessageQueue::TimerCount(const PegThing* thing, std::uint16_t id) const
{
    for (const Timer& t : mTimers) {
        if (t.thing == thing && t.id == id) return t.count;
    }
    return 0;
}
