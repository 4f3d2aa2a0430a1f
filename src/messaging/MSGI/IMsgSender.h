// The sending end of one message class: in the channel's sender list from construction to
// destruction. It records its thread (from the thread manager) when it is built, or at its first
// send when it was built on the framework main thread or another thread the manager does not
// know; a send that finds no thread to record is a failed check. Once recorded, it may send from
// any thread. Senders and receivers are made once the thread manager exists.
//
// Typed senders are declared through MessageClass.h (`CMsgFoo::CMsgFooSender`).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace OXF {
class OMThread;
}

namespace MSGI {

class IMessage;
class IMsgChannel;
class IMsgReceiver;

class IMsgSender {
public:
    explicit IMsgSender(IMsgChannel& channel);
    virtual ~IMsgSender();
    IMsgSender(const IMsgSender&) = delete;
    IMsgSender& operator=(const IMsgSender&) = delete;

    // Takes the message over (it starts with no reference; whoever keeps it adds one), stamps
    // this sender into it, traces it and dispatches it on the channel, to every receiver or only
    // to the addressee. Answers the message's serial number; taken tells whether any receiver
    // took it (before messaging has started: whether the class has receivers). A message of
    // another class is a failed check.
    std::uint32_t send(IMessage& message, IMsgReceiver* addressee = nullptr, bool* taken = nullptr);

    IMsgChannel& getChannel() const { return m_channel; }
    // The recorded thread; null until one is recorded.
    OXF::OMThread* getThread() const { return m_thread.load(std::memory_order_acquire); }
    // The class name of the sending object.
    std::string getSenderName() const;

private:
    IMsgChannel& m_channel;
    std::atomic<OXF::OMThread*> m_thread;
};

}  // namespace MSGI
