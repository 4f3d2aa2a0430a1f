// The kit's message queue of the host window: it keeps no messages of its own but forwards
// every operation to the window thread, whose event queue carries the PEG messages; popping
// runs the window thread's event loop until the next PEG message. The timers stay with the
// kit's queue.
#pragma once

#include "platform/peg/PegMessageQueue.h"

namespace UUII {

class CQelPegMessageQueue : public PegMessageQueue {
public:
    // The mark in user word 0 of a pointer message that a tool sent (the PC link, the message
    // gateway, a script) rather than the person at the window.
    static constexpr std::uint32_t toolInputMark = 0x544F4F4C;
    // Whether the message popped last, which the window thread is handling, carries the mark.
    static bool isHandlingToolInput();

    void Push(const PegMessage& mesg) override;
    bool Pop(PegMessage& mesg) override;
    void Fold(const PegMessage& mesg) override;
    void Purge(PegThing* thing) override;
};

}  // namespace UUII
