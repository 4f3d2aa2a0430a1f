#include "messaging/MSGI/CTimerCBMgr.h"

#include <algorithm>
#include <span>

#include "framework/OXF/OMDeferredWakeUps.h"
#include "framework/OXF/OMOSTimer.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMsgChannel.h"

namespace MSGI {

namespace {

// The ticks that deliverTicks hands out on this thread: a receiver stopped meanwhile (its
// object destroyed by an earlier handler, say) is taken off.
thread_local std::span<CTimerCBMgr::Expiry> t_delivering;

}  // namespace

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
    OXF::OMThread::setWakeUpServer(&CTimerCBMgr::serve);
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
    const bool ownWakeUp = wakesItself(receiver);
    m_slots[slot] = Slot{&receiver, ticks, m_count + ticks, periodic, ownWakeUp, ownWakeUp ? receiver.getThread() : nullptr};
    receiver.m_slot = slot;
    receiver.m_generation.fetch_add(1, std::memory_order_release);
    if (ownWakeUp) {
        if (m_counting) wakeUpFor(m_slots[slot].thread);
    } else {
        askForEarliest();
    }
}

void CTimerCBMgr::stop(Receiver& receiver)
{
    for (Expiry& expiry : t_delivering) {
        if (expiry.receiver == &receiver) expiry.receiver = nullptr;
    }
    std::lock_guard lock(m_mutex);
    receiver.m_generation.fetch_add(1, std::memory_order_release);
    if (receiver.m_slot < 0) return;
    OXF::OMThread* const thread = m_slots[receiver.m_slot].thread;
    freeSlot(receiver);
    if (m_counting) wakeUpFor(thread);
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
    const bool first = !m_counting;
    if (first) {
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
    if (first) wakeUpAll();
    // The expired timers in slot order; each periodic one counts its period again.
    std::array<Expiry, slotCount> expired;
    std::size_t count = 0;
    for (Slot& slot : m_slots) {
        if (slot.receiver == nullptr || slot.ownWakeUp || slot.due > m_count) continue;
        Receiver& receiver = *slot.receiver;
        if (!receiver.m_pending.exchange(true, std::memory_order_acq_rel)) expired[count++] = expiryOf(receiver);
        if (slot.periodic) {
            slot.due = m_count + slot.period;
        } else {
            freeSlot(receiver);
        }
    }
    postTicks(expired.data(), count);
    askForEarliest();
}

CTimerCBMgr::Expiry CTimerCBMgr::expiryOf(Receiver& receiver)
{
    return Expiry{&receiver, receiver.m_generation.load(std::memory_order_acquire)};
}

void CTimerCBMgr::postTicks(Expiry* expired, std::size_t count)
{
    // One thread after the other, each in slot order, so that a thread with several timers
    // that expired together is woken once. Its wake-up comes as soon as its ticks are posted: a
    // later post that waits for another queue's lock (held by a thread that may get no
    // processor for a while) must not hold it.
    for (std::size_t first = 0; first < count; ++first) {
        if (expired[first].receiver == nullptr) continue;
        OXF::OMThread* const thread = expired[first].receiver->getThread();
        const OXF::OMDeferredWakeUps oneWakeUp;
        for (std::size_t i = first; i < count; ++i) {
            Receiver* const receiver = expired[i].receiver;
            if (receiver == nullptr || (i != first && receiver->getThread() != thread)) continue;
            expired[i].receiver = nullptr;
            CMsgTimer* tick = new CMsgTimer(expired[i].generation);
            tick->addRef();
            if (!receiver->postMessage(*receiver, *tick)) receiver->m_pending.store(false, std::memory_order_release);
            tick->release();
        }
    }
}

void CTimerCBMgr::serve(OXF::OMThread& thread, bool idle)
{
    instance().serveThread(thread, idle);
}

void CTimerCBMgr::serveThread(OXF::OMThread& thread, bool idle)
{
    std::array<Expiry, slotCount> expired;
    std::size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        // No wake-up is set again: the next start of the count sets them all.
        if (!m_counting || m_clock == nullptr || !IMsgChannel::isMessagingStarted()) return;
        const std::uint64_t elapsed = m_clock->getElapsedTicks();
        catchUpTo(elapsed);
        // The count at the clock, whatever a timer of the tick holds it at.
        const std::uint64_t now = m_count + (elapsed > m_clockTick ? elapsed - m_clockTick : 0);
        std::uint64_t next = OXF::OMOSTimer::neverTick;
        for (Slot& slot : m_slots) {
            if (slot.thread != &thread || slot.receiver == nullptr) continue;
            if (slot.due <= now) {
                Receiver& receiver = *slot.receiver;
                if (!receiver.m_pending.exchange(true, std::memory_order_acq_rel)) expired[count++] = expiryOf(receiver);
                if (!slot.periodic) {
                    freeSlot(receiver);
                    continue;
                }
                // Expiries the thread was too late for are left out; the timer keeps its beat.
                slot.due += slot.period * ((now - slot.due) / slot.period + 1);
            }
            next = std::min(next, slot.due);
        }
        thread.wakeUpAt(next == OXF::OMOSTimer::neverTick ? 0 : timeOfCount(next));
    }
    // The receivers live on this thread, so none goes before its tick comes; their ticks go
    // into the thread's own queue, waking nothing, or straight to them when nothing is queued.
    if (idle) {
        deliverTicks(expired.data(), count);
    } else {
        postTicks(expired.data(), count);
    }
}

void CTimerCBMgr::deliverTicks(Expiry* expired, std::size_t count)
{
    t_delivering = std::span<Expiry>(expired, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (expired[i].receiver == nullptr) continue;
        Receiver& receiver = *expired[i].receiver;
        // Handled before this returns: no handler keeps it.
        const CMsgTimer tick(expired[i].generation);
        if (receiver.deliverNow(receiver, tick)) continue;
        // A receiver that cannot take it now gets it through the queue.
        CMsgTimer* queued = new CMsgTimer(expired[i].generation);
        queued->addRef();
        if (!receiver.postMessage(receiver, *queued)) receiver.m_pending.store(false, std::memory_order_release);
        queued->release();
    }
    t_delivering = {};
}

void CTimerCBMgr::receiverMoved()
{
    std::lock_guard lock(m_mutex);
    bool toTheTick = false;
    for (Slot& slot : m_slots) {
        if (slot.receiver == nullptr || !slot.ownWakeUp) continue;
        if (wakesItself(*slot.receiver)) {
            slot.thread = slot.receiver->getThread();
        } else {
            slot.ownWakeUp = false;
            slot.thread = nullptr;
            toTheTick = true;
        }
    }
    if (!m_counting) return;
    if (toTheTick) askForEarliest();
    wakeUpAll();
}

bool CTimerCBMgr::wakesItself(Receiver& receiver) const
{
    if (m_clock == nullptr || m_clock->getTickTimeNs(1) == 0) return false;
    const OXF::OMThread* const thread = receiver.getThread();
    return thread != nullptr && thread->servesWakeUps();
}

void CTimerCBMgr::wakeUpFor(OXF::OMThread* thread)
{
    if (thread == nullptr || m_clock == nullptr) return;
    std::uint64_t earliest = OXF::OMOSTimer::neverTick;
    for (const Slot& slot : m_slots) {
        if (slot.thread == thread && slot.receiver != nullptr) earliest = std::min(earliest, slot.due);
    }
    const std::int64_t at = earliest == OXF::OMOSTimer::neverTick ? 0 : timeOfCount(earliest);
    // A receiver may outlive its thread (and stop its timer then): an ended thread is left alone.
    OXF::OMThreadManager::instance().withThread(thread, [at](OXF::OMThread* alive) { alive->wakeUpAt(at); });
}

std::int64_t CTimerCBMgr::timeOfCount(std::uint64_t count) const
{
    // A count passed already is due at once.
    const std::uint64_t clockTick = count > m_count ? m_clockTick + (count - m_count) : m_clockTick;
    return std::max<std::int64_t>(m_clock->getTickTimeNs(clockTick), 1);
}

void CTimerCBMgr::wakeUpAll()
{
    std::array<OXF::OMThread*, slotCount> threads;
    std::size_t count = 0;
    for (const Slot& slot : m_slots) {
        if (slot.thread == nullptr || std::find(threads.begin(), threads.begin() + count, slot.thread) != threads.begin() + count) continue;
        threads[count++] = slot.thread;
    }
    for (std::size_t i = 0; i < count; ++i) wakeUpFor(threads[i]);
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
    // The tick serves every running timer from now on; a timer started later may wake its
    // thread by itself again.
    for (Slot& slot : m_slots) {
        slot.ownWakeUp = false;
        slot.thread = nullptr;
    }
    m_clockTick = 0;
    m_lateness = 0;
    m_lateOwed = 0;
    // The next tick finds where the count stands on this clock.
    if (m_clock != nullptr) m_clock->callBackAt(m_clock->getServedTick() + 1);
}

void CTimerCBMgr::catchUp()
{
    if (!m_counting || m_clock == nullptr || !IMsgChannel::isMessagingStarted()) return;
    catchUpTo(m_clock->getElapsedTicks());
}

void CTimerCBMgr::catchUpTo(std::uint64_t elapsed)
{
    if (const Slot* earliest = earliestSlot()) elapsed = std::min(elapsed, clockTickOf(*earliest) - 1);
    countTo(elapsed);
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
        if (slot.receiver != nullptr && !slot.ownWakeUp && (earliest == nullptr || slot.due < earliest->due)) earliest = &slot;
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
