/*
 * Binds a receiving object to one worker thread and runs its queued handlers there. postMessage
 * wraps a message in a receive event and sends it to the automaton, whose rootTakeEvent passes it
 * on to receiveQueued; deliverNow calls the same function without the queue. Both depend on the
 * automaton, which is made in the constructor and deleted in the destructor.
 */
#include "messaging/MSGI/IMsgReceiverThread.h"

#include <typeinfo>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/TypeName.h"
#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "messaging/MSGI/IMsgReceiver.h"
#include "messaging/MSGI/evMSGIReceive.h"
#include "messaging/MSGI/ThreadLookup.h"

namespace MSGI {

// Lives on the bound thread and hands each queued message to its receiver.
class IMsgReceiverThread::CMessageAutomaton : public OXF::OMReactive {
public:
    explicit CMessageAutomaton(OXF::OMThread* thread) : OMReactive(thread) {}

    int rootTakeEvent() override
    {
        OXF::IOxfEvent* event = getCurrentEvent();
        if (!event->isTypeOf(evMSGIReceive::eventId)) return eventNotConsumed;
        auto* receive = static_cast<evMSGIReceive*>(event);
        receive->getReceiver().receiveQueued(receive->getMessage());
        return eventConsumed;
    }
};

// A virtual base is built before the receiver parts of the object, so the automaton exists by the
// time a receiver subscribes and can be posted to.
IMsgReceiverThread::IMsgReceiverThread()
{
    OXF::OMThread* thread = findCallingWorkerThread();
    QEL_ASSERT(thread != nullptr);
    m_priority.store(getThreadPriority(*thread), std::memory_order_relaxed);
    m_automaton = new CMessageAutomaton(thread);
}

IMsgReceiverThread::~IMsgReceiverThread()
{
    // Drops what is still queued for this object's receivers.
    delete m_automaton;
}

void IMsgReceiverThread::setThread(OXF::OMThread* thread)
{
    QEL_ASSERT(thread != nullptr);
    QEL_ASSERT(thread != OXF::getMainThread());
    const std::int32_t priority = getThreadPriority(*thread);
    m_priority.store(priority, std::memory_order_relaxed);
    for (IMsgReceiver* receiver : m_receivers) receiver->m_listPriority.store(priority, std::memory_order_relaxed);
    m_automaton->setThread(thread, false);
    CTimerCBMgr::instance().receiverMoved();
}

OXF::OMThread* IMsgReceiverThread::getThread() const
{
    return m_automaton->getThread();
}

bool IMsgReceiverThread::postMessage(IMsgReceiver& receiver, const IMessage& message)
{
    evMSGIReceive* event = message.claimReceiveEvent();
    if (event == nullptr) event = new evMSGIReceive;
    event->hold(receiver, message);
    if (m_automaton->send(event)) return true;
    // A refused event is not in the queue, so it has to be given up here along with its hold on
    // the message.
    event->disposeIfDynamic();
    return false;
}

bool IMsgReceiverThread::deliverNow(IMsgReceiver& receiver, const IMessage& message)
{
    OXF::OMThread* const thread = m_automaton->getThread();
    // On another thread the handler could overlap one that the bound thread is already running.
    if (thread == nullptr || !thread->isCallingThread() || m_automaton->isTerminating()) return false;
    receiver.receiveQueued(message);
    return true;
}

void IMsgReceiverThread::leaveAll()
{
    // An override of leave must not add or remove entries of m_receivers, or this loop's iterators
    // become invalid.
    for (IMsgReceiver* receiver : m_receivers) receiver->leave();
}

std::string IMsgReceiverThread::getReceiverName() const
{
    // typeid gives the dynamic type; while a constructor or destructor runs, that is the class it
    // belongs to, not the final one.
    return TCSI::getTypeName(typeid(*this));
}

}  // namespace MSGI
