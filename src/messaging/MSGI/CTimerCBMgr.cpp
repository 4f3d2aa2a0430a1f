#include "messaging/MSGI/CTimerCBMgr.h"

#include <algorithm>

#include "framework/OXF/OMDeferredWakeUps.h"
#include "framework/OXF/OMOSTimer.h"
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
    catchUp();
    const std::int32_t slot = m_free.back();
    m_free.pop_back();
    m_slots[slot] = Slot{&receiver, ticks, m_count + ticks, periodic};
    receiver.m_slot = slot;
    receiver.m_generation.fetch_add(1, std::memory_order_release);
    askForEarliest();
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
    std::lock_guard lock(m_mutex);
    if (!IMsgChannel::isMessagingStarted()) {
        // Every tick is looked at until messaging starts: the count begins with that tick.
        m_counting = false;
        if (m_clock != nullptr) m_clock->callBackAt(m_clock->getServedTick() + 1);
        return;
    }
    const std::uint64_t served = m_clock != nullptr ? m_clock->getServedTick() : m_clockTick + 1;
    if (!m_counting) {
        m_counting = true;
        m_clockTick = served - 1;
    }
    // A callback later than its tick: as many ticks of the count as it is late are counted
    // late, as the count catches up with the clock. Only what adds to the lateness of the
    // callback before is new.
    if (m_clock != nullptr) {
        const std::uint64_t elapsed = m_clock->getElapsedTicks();
        const std::uint64_t lateness = elapsed > served ? elapsed - served : 0;
        if (lateness > m_lateness) m_lateOwed += lateness - m_lateness;
        m_lateness = lateness;
    }
    // Ticks that passed uncalled (or were counted by a reader already) expired no timer.
    countTo(served);
    // The expired timers in slot order; each periodic one counts its period again.
    std::array<Receiver*, slotCount> expired;
    std::size_t count = 0;
    for (Slot& slot : m_slots) {
        if (slot.receiver == nullptr || slot.due > m_count) continue;
        Receiver& receiver = *slot.receiver;
        if (!receiver.m_pending.exchange(true, std::memory_order_acq_rel)) expired[count++] = &receiver;
        if (slot.periodic) {
            slot.due = m_count + slot.period;
        } else {
            freeSlot(receiver);
        }
    }
    postTicks(expired.data(), count);
    askForEarliest();
}

void CTimerCBMgr::postTicks(Receiver** receivers, std::size_t count)
{
    // One thread after the other, each in slot order, so that a thread with several timers
    // that expired together is woken once. Its wake-up comes as soon as its ticks are posted: a
    // later post that waits for another queue's lock (held by a thread that may get no
    // processor for a while) must not hold it.
    for (std::size_t first = 0; first < count; ++first) {
        if (receivers[first] == nullptr) continue;
        OXF::OMThread* const thread = receivers[first]->getThread();
        const OXF::OMDeferredWakeUps oneWakeUp;
        for (std::size_t i = first; i < count; ++i) {
            Receiver* const receiver = receivers[i];
            if (receiver == nullptr || (i != first && receiver->getThread() != thread)) continue;
            receivers[i] = nullptr;
            CMsgTimer* tick = new CMsgTimer(receiver->m_generation.load(std::memory_order_acquire));
            tick->addRef();
            if (!receiver->postMessage(*receiver, *tick)) receiver->m_pending.store(false, std::memory_order_release);
            tick->release();
        }
    }
}

std::int32_t CTimerCBMgr::getFreeCount()
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int32_t>(m_free.size());
}

std::uint32_t CTimerCBMgr::getTickCount()
{
    std::lock_guard lock(m_mutex);
    catchUp();
    return static_cast<std::uint32_t>(m_count);
}

std::uint32_t CTimerCBMgr::getLateTickCount()
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::uint32_t>(m_lateTicks);
}

CTimerCBMgr::Counts CTimerCBMgr::peekCounts()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock()) catchUp();
    // The ticks first: late ticks newer than them only make the reading kinder.
    const std::uint32_t ticks = m_seenTicks.load(std::memory_order_acquire);
    return Counts{ticks, m_seenLateTicks.load(std::memory_order_acquire)};
}

void CTimerCBMgr::follow(OXF::OMOSTimer* timer)
{
    std::lock_guard lock(m_mutex);
    catchUp();
    m_clock = timer != nullptr && timer->keepsClock() ? timer : nullptr;
    m_counting = false;
    m_clockTick = 0;
    m_lateness = 0;
    m_lateOwed = 0;
    // The next tick finds where the count stands on this clock.
    if (m_clock != nullptr) m_clock->callBackAt(m_clock->getServedTick() + 1);
}

void CTimerCBMgr::catchUp()
{
    if (!m_counting || m_clock == nullptr || !IMsgChannel::isMessagingStarted()) return;
    std::uint64_t target = m_clock->getElapsedTicks();
    if (const Slot* earliest = earliestSlot()) target = std::min(target, clockTickOf(*earliest) - 1);
    countTo(target);
}

void CTimerCBMgr::countTo(std::uint64_t clockTick)
{
    if (clockTick <= m_clockTick) return;
    const std::uint64_t ticks = clockTick - m_clockTick;
    m_count += ticks;
    m_clockTick = clockTick;
    const std::uint64_t late = std::min(ticks, m_lateOwed);
    m_lateTicks += late;
    m_lateOwed -= late;
    m_seenLateTicks.store(static_cast<std::uint32_t>(m_lateTicks), std::memory_order_release);
    m_seenTicks.store(static_cast<std::uint32_t>(m_count), std::memory_order_release);
}

const CTimerCBMgr::Slot* CTimerCBMgr::earliestSlot() const
{
    const Slot* earliest = nullptr;
    for (const Slot& slot : m_slots) {
        if (slot.receiver != nullptr && (earliest == nullptr || slot.due < earliest->due)) earliest = &slot;
    }
    return earliest;
}

std::uint64_t CTimerCBMgr::clockTickOf(const Slot& slot) const
{
    const std::uint64_t due = slot.due;
    return due > m_count ? m_clockTick + (due - m_count) : m_clockTick + 1;
}

void CTimerCBMgr::askForEarliest()
{
    // Until the count follows the clock, advance looks at every tick anyway.
    if (m_clock == nullptr || !m_counting) return;
    if (const Slot* earliest = earliestSlot()) m_clock->callBackAt(clockTickOf(*earliest));
}

}  // namespace MSGI
