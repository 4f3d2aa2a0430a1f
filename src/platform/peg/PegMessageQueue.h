// The kit's message queue and its timer list. The base keeps the messages in memory; a host
// derives from it to serve them from its own event loop (every operation is virtual except the
// timers). TimerTick counts down every running timer and queues a timer message (31, data: the
// timer id) to each thing whose timer runs out.
//
// Fold keeps the order of pen input: the new message overwrites the newest pending message of
// its kind (the same type, or any pen message for a pen type) when that one has the same type,
// target and 16-bit data; otherwise it is pushed.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/peg/PegMessage.h"

class PegThing;

class PegMessageQueue {
public:
    PegMessageQueue() = default;
    virtual ~PegMessageQueue();
    PegMessageQueue(const PegMessageQueue&) = delete;
    PegMessageQueue& operator=(const PegMessageQueue&) = delete;

    virtual void Push(const PegMessage& mesg);
    // The oldest message; false when there is none.
    virtual bool Pop(PegMessage& mesg);
    virtual void Fold(const PegMessage& mesg);
    // Drops every pending message addressed to the thing.
    virtual void Purge(PegThing* thing);
    bool IsEmpty() const { return mMessages.empty(); }

    void SetTimer(PegThing* thing, std::uint16_t id, std::int32_t count, std::int32_t reset);
    // id 0: every timer of the thing.
    void KillTimer(PegThing* thing, std::uint16_t id);
    void TimerTick();
    // Ticks left to the next expiry of the timer; 0 when it does not run.
    std::int32_t TimerCount(const PegThing* thing, std::uint16_t id) const;
    std::size_t TimerEntries() const { return mTimers.size(); }

    // Whether folding the new message into the pending one keeps the order of pen input:
    // the same type, target and 16-bit data.
    static bool FoldsInto(const PegMessage& pending, const PegMessage& mesg);
    // Whether the pending message is of the new message's kind (a newer one hides older ones).
    static bool SameKind(const PegMessage& pending, const PegMessage& mesg);

private:
    struct Timer {
        PegThing* thing;
        std::uint16_t id;
        std::int32_t count;
        std::int32_t reset;
    };
    std::deque<PegMessage> mMessages;
    std::vector<Timer> mTimers;
};
