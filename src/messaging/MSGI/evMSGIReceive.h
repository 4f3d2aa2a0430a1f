// A message waiting in a thread's queue for one receiver; holds a reference to the message
// from hold until it is disposed of (after its dispatch, when its receiver's automaton is gone
// or when the thread refused it). Every message carries one for the first receiver it is
// queued to at a time (IMessage::claimReceiveEvent), so that the common delivery, one message
// to one queued receiver, allocates nothing; further receivers get one from the heap.
#pragma once

#include "framework/OXF/OMEvent.h"

namespace MSGI {

class IMessage;
class IMsgReceiver;

class evMSGIReceive final : public OXF::OMEventOf<4001> {
public:
    // The one inside a message.
    struct Embedded {};
    explicit evMSGIReceive(Embedded);
    // One from the heap.
    evMSGIReceive();
    ~evMSGIReceive() override;
    evMSGIReceive(const evMSGIReceive&) = delete;
    evMSGIReceive& operator=(const evMSGIReceive&) = delete;

    // Takes a reference to the message for the receiver; the event is then ready to queue.
    void hold(IMsgReceiver& receiver, const IMessage& message);
    IMsgReceiver& getReceiver() const { return *m_receiver; }
    const IMessage& getMessage() const { return *m_message; }

    // Lets the message go: the heap one is deleted, the embedded one is given back to its
    // message. Neither may be touched after.
    void disposeIfDynamic() override;

private:
    IMsgReceiver* m_receiver = nullptr;
    const IMessage* m_message = nullptr;
    const bool m_embedded;
};

}  // namespace MSGI
