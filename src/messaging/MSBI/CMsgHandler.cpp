/*
 * Gives a handler its bus subscription and its filter of accepted kinds. m_bus keeps the bus that
 * took the handler, so unsubscribe goes to that same one without asking the manager again. The
 * filter is an atomic 64-bit mask, which may be changed while the bus thread reads it.
 */
#include "messaging/MSBI/CMsgHandler.h"

#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/IMsg.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/TraceChannel.h"

namespace MSBI {

CMsgHandler::~CMsgHandler()
{
    unsubscribeOnDestruction();
}

void CMsgHandler::unsubscribeOnDestruction()
{
    if (!isSubscribed()) return;
    QEL_TRACE(MSBI::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
              "MSBI::CMsgHandler deleted while still subscribed - handler will be unsubscribed!");
    unsubscribe();
}

void CMsgHandler::setAccepting(std::int32_t kind, bool on)
{
    QEL_ASSERT(kind >= 0 && kind <= kAllKinds);
    // Bit n stands for kind n, so kind 7 is the mask 0x80.
    const std::uint64_t bit = std::uint64_t(1) << kind;
    if (on) {
        m_accepted.fetch_or(bit, std::memory_order_relaxed);
    } else {
        m_accepted.fetch_and(~bit, std::memory_order_relaxed);
    }
}

bool CMsgHandler::isAccepting(std::int32_t kind) const
{
    if (kind < 0 || kind > kAllKinds) return false;
    const std::uint64_t accepted = m_accepted.load(std::memory_order_relaxed);
    // The kAllKinds bit lets every kind in range pass: with it alone set, kind 7 is accepted
    // though its own bit is 0.
    return (accepted & ((std::uint64_t(1) << kind) | (std::uint64_t(1) << kAllKinds))) != 0;
}

bool CMsgHandler::subscribe(std::int32_t priority)
{
    IMsgBusMGR* manager = IMsgBusMGR::getInstance();
    IMsgBus* bus = manager ? manager->getMsgBus() : nullptr;
    QEL_ASSERT(bus != nullptr);
    if (!bus->subscribe(*this, priority)) return false;
    // Stored only after the bus has accepted; a refusal leaves m_bus as it was.
    m_bus.store(bus, std::memory_order_release);
    return true;
}

void CMsgHandler::unsubscribe()
{
    // The exchange hands the bus to one caller only, so a repeated or concurrent call does
    // nothing.
    if (IMsgBus* bus = m_bus.exchange(nullptr, std::memory_order_acq_rel)) bus->unsubscribe(*this);
}

void CMsgHandler::dispatchMsg(const IMsg& message)
{
    message.accept(*this);
}

}  // namespace MSBI
