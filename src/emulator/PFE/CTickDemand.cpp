/*
 * Lets one periodic timer run only while ticks are needed. Receivers are counted under a mutex;
 * the first tick that finds a count of 0 stops the timer, and the next need starts it again with
 * the same period. The ticker attaches itself as that timer and asks before it sends each tick on.
 */
#include "emulator/PFE/CTickDemand.h"

namespace PFE {

CTickDemand& CTickDemand::instance()
{
    static CTickDemand* const demand = new CTickDemand;  // receivers may outlive the statics
    return *demand;
}

void CTickDemand::attach(Timer& timer, std::uint32_t periodMs)
{
    std::lock_guard lock(m_mutex);
    m_timer = &timer;
    m_periodMs = periodMs;
    m_resting = false;
    timer.startPeriodic(periodMs);
}

void CTickDemand::detach(Timer& timer)
{
    std::lock_guard lock(m_mutex);
    // A timer that is not attached is ignored, so the ticker can detach in leave and again in its
    // destructor.
    if (m_timer != &timer) return;
    timer.stop();
    m_timer = nullptr;
    m_resting = false;
}

bool CTickDemand::takeTick(Timer& timer)
{
    std::lock_guard lock(m_mutex);
    if (m_timer != &timer || m_needing > 0) return true;
    m_resting = true;
    timer.stop();
    return false;
}

bool CTickDemand::isResting() const
{
    std::lock_guard lock(m_mutex);
    return m_resting;
}

std::int32_t CTickDemand::getNeeding() const
{
    std::lock_guard lock(m_mutex);
    return m_needing;
}

void CTickDemand::add()
{
    std::lock_guard lock(m_mutex);
    addNeeding();
}

void CTickDemand::remove(const std::atomic<bool>& needing)
{
    std::lock_guard lock(m_mutex);
    if (needing.load(std::memory_order_relaxed)) --m_needing;
}

void CTickDemand::set(std::atomic<bool>& needing, bool needed)
{
    std::lock_guard lock(m_mutex);
    // Only a change of the flag touches the count, so repeating a request does not count a
    // receiver twice.
    if (needing.load(std::memory_order_relaxed) == needed) return;
    needing.store(needed, std::memory_order_relaxed);
    if (needed) {
        addNeeding();
    } else {
        --m_needing;
    }
}

void CTickDemand::addNeeding()
{
    ++m_needing;
    // A running timer is left alone, as a restart would disturb its period.
    if (!m_resting || m_timer == nullptr) return;
    m_resting = false;
    m_timer->startPeriodic(m_periodMs);
}

CEmulatorTicker::CEmulatorTicker()
{
    CTickDemand::instance().attach(*this, kPeriodMs);
}

CEmulatorTicker::~CEmulatorTicker()
{
    CTickDemand::instance().detach(*this);
}

void CEmulatorTicker::leave()
{
    CTickDemand::instance().detach(*this);
    CMsgTimerReceiver::leave();
}

void CEmulatorTicker::receive(const MSGI::CMsgTimer&)
{
    if (CTickDemand::instance().takeTick(*this)) send();
}

}  // namespace PFE
