#include "messaging/MSGI/CTimerCBMgr.h"

#include "framework/OXF/OMDeferredWakeUps.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMsgChannel.h"

namespace MSGI {

CTimerCBMgr& CTimerCBMgr::instance()
{
    static CTimerCBMgr* const table = new CTimerCBMgr;  // ticks may come up to the process's end
    return *table;
}

void CTimerCBMgr::initialize()
{
    CTimerCBMgr& table = instance();
    std::lock_guard lock(table.m_mutex);
    if (table.m_initialized) return;
    table.m_free.reserve(slotCount);
    for (std::int32_t slot = slotCount - 1; slot >= 0; --slot) table.m_free.push_back(slot);
    table.m_initialized = true;
}

void CTimerCBMgr::start(Receiver& receiver, std::uint32_t milliseconds, bool periodic)
{
    std::uint32_t ticks = milliseconds / tickMs;
    if (ticks == 0) ticks = 1;
    QEL_ASSERT(ticks <= maximumTicks);
    std::lock_guard lock(m_mutex);
    QEL_ASSERT(m_initialized);
    QEL_ASSERT(receiver.m_slot < 0);
    QEL_ASSERT(!m_free.empty());
    const std::int32_t slot = m_free.back();
    m_free.pop_back();
    m_slots[slot] = Slot{&receiver, ticks, ticks, periodic};
    receiver.m_slot = slot;
    receiver.m_generation.fetch_add(1, std::memory_order_release);
}

void CTimerCBMgr::stop(Receiver& receiver)
{
    std::lock_guard lock(m_mutex);
    receiver.m_generation.fetch_add(1, std::memory_order_release);
    if (receiver.m_slot >= 0) freeSlot(receiver);
}

bool CTimerCBMgr::isRunning(const Receiver& receiver)
{
    std::lock_guard lock(m_mutex);
    return receiver.m_slot >= 0;
}

void CTimerCBMgr::freeSlot(Receiver& receiver)
{
    m_slots[receiver.m_slot] = Slot{};
    m_free.push_back(receiver.m_slot);
    receiver.m_slot = -1;
}

void CTimerCBMgr::advance()
{
    if (!IMsgChannel::isMessagingStarted()) return;
    // The receivers' threads are woken once the table is let go, not while it is held.
    const OXF::OMDeferredWakeUps wakeUps;
    std::lock_guard lock(m_mutex);
    m_tickCount.fetch_add(1, std::memory_order_acq_rel);
    for (Slot& slot : m_slots) {
        if (slot.receiver == nullptr || --slot.remaining != 0) continue;
        Receiver& receiver = *slot.receiver;
        if (!receiver.m_pending.exchange(true, std::memory_order_acq_rel)) {
            CMsgTimer* tick = new CMsgTimer(receiver.m_generation.load(std::memory_order_acquire));
            tick->addRef();
            if (!receiver.postMessage(receiver, *tick)) receiver.m_pending.store(false, std::memory_order_release);
            tick->release();
        }
        if (slot.periodic) {
            slot.remaining = slot.period;
        } else {
            freeSlot(receiver);
        }
    }
}

std::int32_t CTimerCBMgr::getFreeCount()
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int32_t>(m_free.size());
}

}  // namespace MSGI
