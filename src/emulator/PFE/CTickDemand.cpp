#include "emulator/PFE/CTickDemand.h"

#include "emulator/PFE/CMsgPFETick.h"

namespace PFE {

CTickDemand& CTickDemand::instance()
{
    static CTickDemand* const demand = new CTickDemand;  // blocks may outlive the statics
    return *demand;
}

CTickDemand::CMember::CMember()
{
    instance().m_members.fetch_add(1);
}

CTickDemand::CMember::~CMember()
{
    instance().m_members.fetch_sub(1);
}

void CTickDemand::CMember::want() const
{
    instance().want();
}

void CTickDemand::want()
{
    // Paired with takeTick: either it sees this want or this sees it resting.
    m_wanted.store(true);
    if (!m_resting.load()) return;
    std::lock_guard lock(m_mutex);
    if (!m_resting.load() || m_timer == nullptr) return;
    m_resting.store(false);
    m_timer->startPeriodic(m_periodMs);
}

void CTickDemand::attach(MSGI::CMsgTimer::CMsgTimerReceiver& timer, std::uint32_t periodMs)
{
    std::lock_guard lock(m_mutex);
    m_timer = &timer;
    m_periodMs = periodMs;
    m_wanted.store(true);
    m_resting.store(false);
}

void CTickDemand::detach()
{
    std::lock_guard lock(m_mutex);
    m_timer = nullptr;
    m_resting.store(false);
}

bool CTickDemand::takeTick()
{
    // A receiver that does not tell its wants gets every tick. Counted outside the lock: a
    // block's tick handler, inside the channel's lock, may want.
    const bool allTell = CMsgPFETick::getClassChannel().getReceiverCount() <= m_members.load();
    std::lock_guard lock(m_mutex);
    if (m_timer == nullptr || !allTell) return true;
    m_resting.store(true);
    if (m_wanted.exchange(false)) {
        m_resting.store(false);
        return true;
    }
    m_timer->stop();
    return false;
}

}  // namespace PFE
