// The thread binding of a message receiver: a virtual base of every receiver, so that all
// receivers of one object share one binding. Built on the thread that constructs the object,
// it takes that thread and its priority from the thread manager (constructing it on the
// framework main thread or on a thread the manager does not know is a failed check). Messages
// and timer ticks for the object's receivers are queued, as receive events, to the binding's
// message automaton, a small reactive object on that thread, and their handlers run there one
// at a time between the thread's other events.
//
// Destroy a receiving object on its own thread (or after that thread has ended): messages still
// queued for it are dropped then. Its receivers leave their channels in their own destructors,
// which run after those of the parts derived from them; an object that others may send to while
// it is being destroyed is made whole (makeWhole in IMsgReceiver.h), so that every receiver of
// it leaves first.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace OXF {
class OMThread;
}

namespace MSGI {

class IMessage;
class IMsgReceiver;

class IMsgReceiverThread {
public:
    virtual ~IMsgReceiverThread();
    IMsgReceiverThread(const IMsgReceiverThread&) = delete;
    IMsgReceiverThread& operator=(const IMsgReceiverThread&) = delete;

    // Moves later deliveries to the thread (with its priority); null or the framework main
    // thread is a failed check. Meant for a new object, before its first message arrives:
    // what is already queued is handled on the old thread.
    void setThread(OXF::OMThread* thread);
    OXF::OMThread* getThread() const;
    // The OS priority of the bound thread, as the thread manager gives it.
    std::int32_t getPriority() const { return m_priority.load(std::memory_order_relaxed); }
    // Queues the message for the receiver (one of this object's) on the bound thread, holding a
    // reference while it waits; false when the thread refused it.
    bool postMessage(IMsgReceiver& receiver, const IMessage& message);
    // Hands the message to the receiver (one of this object's) at once, as the thread's queue
    // would with nothing queued before it: only on the bound thread, at a moment between its
    // events; false (nothing done) elsewhere or while the object is being taken down.
    bool deliverNow(IMsgReceiver& receiver, const IMessage& message);
    // The class name of the receiving object.
    std::string getReceiverName() const;
    // Takes every receiver of this object off its channel and its class's lists: no message is
    // offered to the object from then on (what is queued already is still handled).
    void leaveAll();

protected:
    IMsgReceiverThread();

private:
    friend class IMsgReceiver;
    class CMessageAutomaton;

    CMessageAutomaton* m_automaton;
    // The object's receivers, changed only while they are built and destroyed.
    std::vector<IMsgReceiver*> m_receivers;
    std::atomic<std::int32_t> m_priority{0};
};

}  // namespace MSGI
