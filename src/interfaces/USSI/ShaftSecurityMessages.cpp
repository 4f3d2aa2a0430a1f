/*
 * Delivers the security's requests and reports and drops requests that would change nothing. Each
 * delivery first updates the class's cached flag and observable and then passes the message on to
 * its receivers. The report counter links the two classes: a request stores its value, and the
 * next send compares it to see whether a report came in between.
 */
#include "interfaces/USSI/ShaftSecurityMessages.h"

#include <atomic>

#include "framework/TCSI/CObservableValue.h"
#include "interfaces/USSI/TraceChannel.h"

namespace USSI {

QEL_DEFINE_MESSAGE_POOL(CMsgUSSSet, 32);
QEL_DEFINE_MESSAGE_POOL(CMsgUSSState, 32);

namespace {

// Made at the first delivery of its class, under the class channel's lock; kept to the end of
// the process.
struct CObservableSlot {
    std::atomic<TCSI::CObservableBool*> observable{nullptr};

    void show(const char* name, bool value)
    {
        TCSI::CObservableBool* current = observable.load(std::memory_order_acquire);
        if (current == nullptr) {
            // The release store pairs with the acquire load in getObservable, so a reader on
            // another thread sees a fully built object.
            observable.store(new TCSI::CObservableBool(name, traceChannel(), value), std::memory_order_release);
        } else {
            current->set(value);
        }
    }
};

constinit CObservableSlot s_setObservable;
constinit CObservableSlot s_stateObservable;

}  // namespace

std::uint32_t CMsgUSSSet::CMsgUSSSetSender::send(bool activate)
{
    const bool repeated = activate == getLastActivate();
    const bool reportedSince = CMsgUSSState::getReportCount() != s_reportsAtRequest.load();
    // Example: after a delivered request true, a second true returns 0. If a report false has
    // arrived since, the count differs and the flags disagree, so true is sent again. A first
    // request false with no report yet is dropped too, as both caches start false.
    if (repeated && (!reportedSince || CMsgUSSState::getLastActive() == activate)) return 0;
    return TMsgSender::send(activate);
}

bool CMsgUSSSet::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    s_lastActivate.set(m_activate);
    s_reportsAtRequest.store(CMsgUSSState::getReportCount());
    s_setObservable.show("USS Set", m_activate);
    return IMessage::deliver(receivers, addressee);
}

const TCSI::CObservableBool* CMsgUSSSet::getObservable()
{
    return s_setObservable.observable.load(std::memory_order_acquire);
}

bool CMsgUSSState::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    s_lastActive.set(m_active);
    // Counted after the flag is stored, so that a sender that sees the new count does not judge by
    // the old flag.
    s_reports.fetch_add(1);
    s_stateObservable.show("USS State", m_active);
    return IMessage::deliver(receivers, addressee);
}

const TCSI::CObservableBool* CMsgUSSState::getObservable()
{
    return s_stateObservable.observable.load(std::memory_order_acquire);
}

}  // namespace USSI
