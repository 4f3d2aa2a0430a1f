// The kit's message queue of the host window: it keeps no messages of its own but forwards
// every operation to the window thread, whose event queue carries the PEG messages; popping
// runs the window thread's event loop until the next PEG message. The timers stay with the
// kit's queue.
#pragma once

#include "platform/peg/PegMessageQueue.h"

namespace UUII {

class CQelPegMessageQueue : public PegMessageQueue {
public:
    void Push(const PegMessage& mesg) override;
    bool Pop(PegMessage& mesg) override;
    void Fold(const PegMessage& mesg) override;
    void Purge(PegThing* thing) override;
};

}  // namespace UUII
