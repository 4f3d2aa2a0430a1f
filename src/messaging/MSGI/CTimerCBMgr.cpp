#include "messaging/MSGI/CTimerCBMgr.h"

#include <algorithm>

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
    insert(slot);
    receiver.m_slot = slot;
    receiver.m_generation.fetch_add(1, std::memory_order_release);
    if (m_heap[0] == slot) askForEarliest();
}

void CTimerCBMgr::stop(Receiver& receiver)
{
    std::lock_guard lock(m_mutex);
    receiver.m_generation.fetch_add(1, std::memory_order_release);
    if (receiver.m_slot >= 0) {
        remove(receiver.m_slot);
        freeSlot(receiver);
    }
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
    // The receivers' threads are woken by the tick timer once its callback has returned.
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
    // Ticks that passed uncalled (or were counted by a reader already) expired no timer.
    if (served > m_clockTick) {
        m_count += served - m_clockTick;
        m_clockTick = served;
    }
    while (m_running > 0 && m_slots[m_heap[0]].due <= m_count) {
        Slot& slot = m_slots[m_heap[0]];
        Receiver& receiver = *slot.receiver;
        if (!receiver.m_pending.exchange(true, std::memory_order_acq_rel)) {
            CMsgTimer* tick = new CMsgTimer(receiver.m_generation.load(std::memory_order_acquire));
            tick->addRef();
            if (!receiver.postMessage(receiver, *tick)) receiver.m_pending.store(false, std::memory_order_release);
            tick->release();
        }
        if (slot.periodic) {
            slot.due = m_count + slot.period;
            siftDown(0);
        } else {
            remove(receiver.m_slot);
            freeSlot(receiver);
        }
    }
    askForEarliest();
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

void CTimerCBMgr::follow(OXF::OMOSTimer* timer)
{
    std::lock_guard lock(m_mutex);
    catchUp();
    m_clock = timer != nullptr && timer->keepsClock() ? timer : nullptr;
    m_counting = false;
    m_clockTick = 0;
    // The next tick finds where the count stands on this clock.
    if (m_clock != nullptr) m_clock->callBackAt(m_clock->getServedTick() + 1);
}

void CTimerCBMgr::catchUp()
{
    if (!m_counting || m_clock == nullptr || !IMsgChannel::isMessagingStarted()) return;
    std::uint64_t target = m_clock->getElapsedTicks();
    if (m_running > 0) target = std::min(target, clockTickOf(m_heap[0]) - 1);
    if (target > m_clockTick) {
        m_count += target - m_clockTick;
        m_clockTick = target;
    }
}

std::uint64_t CTimerCBMgr::clockTickOf(std::int32_t slot) const
{
    const std::uint64_t due = m_slots[slot].due;
    return due > m_count ? m_clockTick + (due - m_count) : m_clockTick + 1;
}

void CTimerCBMgr::askForEarliest()
{
    // Until the count follows the clock, advance looks at every tick anyway.
    if (m_clock != nullptr && m_counting && m_running > 0) m_clock->callBackAt(clockTickOf(m_heap[0]));
}

bool CTimerCBMgr::earlier(std::int32_t a, std::int32_t b) const
{
    const std::uint64_t dueA = m_slots[a].due;
    const std::uint64_t dueB = m_slots[b].due;
    // Timers that expire together post in slot order.
    return dueA < dueB || (dueA == dueB && a < b);
}

void CTimerCBMgr::place(std::int32_t at, std::int32_t slot)
{
    m_heap[at] = slot;
    m_heapIndex[slot] = at;
}

void CTimerCBMgr::siftUp(std::int32_t at)
{
    while (at > 0) {
        const std::int32_t parent = (at - 1) / 2;
        if (!earlier(m_heap[at], m_heap[parent])) return;
        const std::int32_t slot = m_heap[at];
        place(at, m_heap[parent]);
        place(parent, slot);
        at = parent;
    }
}

void CTimerCBMgr::siftDown(std::int32_t at)
{
    for (;;) {
        std::int32_t child = 2 * at + 1;
        if (child >= m_running) return;
        if (child + 1 < m_running && earlier(m_heap[child + 1], m_heap[child])) ++child;
        if (!earlier(m_heap[child], m_heap[at])) return;
        const std::int32_t slot = m_heap[at];
        place(at, m_heap[child]);
        place(child, slot);
        at = child;
    }
}

void CTimerCBMgr::insert(std::int32_t slot)
{
    place(m_running, slot);
    siftUp(m_running++);
}

void CTimerCBMgr::remove(std::int32_t slot)
{
    const std::int32_t at = m_heapIndex[slot];
    const std::int32_t last = m_heap[--m_running];
    if (at == m_running) return;
    place(at, last);
    siftUp(at);
    siftDown(m_heapIndex[last]);
}

}  // namespace MSGI
