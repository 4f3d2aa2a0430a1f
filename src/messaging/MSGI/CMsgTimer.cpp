/*
 * Passes a receiver's start and stop on to the timer table and filters the ticks that come back
 * through the queue. Pending mark and generation link the two sides.
 */
#include "messaging/MSGI/CMsgTimer.h"

#include "messaging/MSGI/CTimerCBMgr.h"

namespace MSGI {

// One tick waits per running timer at most.
QEL_DEFINE_MESSAGE_POOL(CMsgTimer, CTimerCBMgr::slotCount);

void CMsgTimer::dispatchTo(IMsgReceiver& receiver) const
{
    static_cast<CMsgTimerReceiver&>(receiver).receive(*this);
}

CMsgTimer::CMsgTimerReceiver::CMsgTimerReceiver() : IMsgReceiver(CMsgTimer::getClassChannel(), NotSubscribed{}) {}

CMsgTimer::CMsgTimerReceiver::~CMsgTimerReceiver()
{
    stop();
}

void CMsgTimer::CMsgTimerReceiver::startPeriodic(std::uint32_t milliseconds)
{
    CTimerCBMgr::instance().start(*this, milliseconds, true);
}

void CMsgTimer::CMsgTimerReceiver::startOnce(std::uint32_t milliseconds)
{
    CTimerCBMgr::instance().start(*this, milliseconds, false);
}

void CMsgTimer::CMsgTimerReceiver::stop()
{
    CTimerCBMgr::instance().stop(*this);
}

bool CMsgTimer::CMsgTimerReceiver::isRunning() const
{
    return CTimerCBMgr::instance().isRunning(*this);
}

void CMsgTimer::CMsgTimerReceiver::receiveQueued(const IMessage& message)
{
    const auto& tick = static_cast<const CMsgTimer&>(message);
    // Cleared even for a tick that is dropped, or the table would post no further expiry; cleared
    // before the handler, so the next may queue meanwhile.
    m_pending.store(false, std::memory_order_release);
    // A tick posted at generation 1 is dropped after stop has raised it to 2.
    if (tick.getGeneration() != m_generation.load(std::memory_order_acquire)) return;
    receive(tick);
}

}  // namespace MSGI
