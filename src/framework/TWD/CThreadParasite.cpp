/*
 * Judges a watched thread by comparing two moments, the last kept sign of life and now. The
 * watched thread writes signs in receive, while isAlive compares them with a fresh reading; both
 * share the sign through atomics, without a lock. A late gap clears m_alive, which only markAlive
 * sets again. The parasite must take evTWDStop before destroy, because the destructor checks that
 * it is stopped.
 */
#include "framework/TWD/CThreadParasite.h"

#include "framework/OSSI/ThreadHelpers.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THMI/IWorkingThread.h"
#include "messaging/MSGI/CTimerCBMgr.h"

namespace TWD {

namespace {

OXF::OMThread* watchedThreadOf(THMI::IWorkingThread* workingThread)
{
    QEL_ASSERT(workingThread != nullptr);
    return workingThread->getThread();
}

// Read without waiting for the timer table's lock: a thread that holds it and gets no
// processor must hold up neither a sign of life nor a judgement.
MSGI::CTimerCBMgr::Counts countsNow()
{
    return MSGI::CTimerCBMgr::instance().peekCounts();
}

// Gives whole milliseconds, rounded down, and 0 when the later reading is not larger, so the
// unsigned difference cannot wrap.
std::uint64_t msBetween(std::uint64_t earlierNs, std::uint64_t laterNs)
{
    return laterNs > earlierNs ? (laterNs - earlierNs) / 1'000'000 : 0;
}

}  // namespace

// Members initialise in declaration order: m_watched comes first and checks workingThread for null
// before m_watchedId uses it, and m_runnableWait needs that id.
CThreadParasite::CThreadParasite(THMI::IWorkingThread* workingThread, std::uint32_t deadlineMs)
    : OMReactive(nullptr),
      m_deadlineMs(deadlineMs),
      m_watched(watchedThreadOf(workingThread)),
      m_watchedId(workingThread->getThreadId()),
      m_lastSign(countsNow().ticks),
      m_lateAtSign(countsNow().lateTicks),
      m_runnableWait(std::make_unique<host::RunnableWait>(m_watchedId))
{
    // The first sign is complete before the timer starts, so an early judgement has real figures
    // to compare with.
    const host::RunnableWait::Reading reading = m_runnableWait->readTimes();
    m_waitedAtSign.store(reading.waitedNs, std::memory_order_release);
    m_ranAtSign.store(reading.ranNs, std::memory_order_release);
    supervise(m_lastSign.load(std::memory_order_relaxed));
    m_root = new CThreadParasite_ROOT(*this);
    m_working = new CThreadParasite_Working(*this, m_root);
    m_stoppedState = new CThreadParasite_Stopped(m_root);
    setRootState(m_root);
    // Both receivers move to the watched thread before the timer starts, so that its messages are
    // served there.
    OSSI::setThread(*this, m_watched);
    IMsgReceiverThread::setThread(m_watched);
    startPeriodic(deadlineMs / 2);
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CThreadParasite::~CThreadParasite()
{
    QEL_ASSERT(isStopped());
    delete m_stoppedState;
    delete m_working;
    delete m_root;
}

CThreadParasite::CMoment CThreadParasite::moment(bool judged) const
{
    // The thread first: what the thread waits after the clock was read is not counted yet.
    const host::RunnableWait::Reading thread = judged ? m_runnableWait->read() : m_runnableWait->readTimes();
    const MSGI::CTimerCBMgr::Counts counts = countsNow();
    return CMoment{counts.ticks, counts.lateTicks, thread.waitedNs, thread.ranNs, thread.runnable};
}

CThreadParasite::CMoment CThreadParasite::lastSign() const
{
    // The tick is loaded before the figures, the reverse of keepSign's order: whoever sees a new
    // tick also sees figures at least as new.
    return CMoment{getLastSignOfLife(), m_lateAtSign.load(std::memory_order_acquire),
                   m_waitedAtSign.load(std::memory_order_acquire), m_ranAtSign.load(std::memory_order_acquire), false};
}

bool CThreadParasite::isOverdue(const CMoment& since, const CMoment& current) const
{
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFE to 3 is 5. With
    // 30 ticks passed and 5 late, 25 count.
    const std::uint32_t passed = current.ticks - since.ticks;
    const std::uint32_t late = current.lateTicks - since.lateTicks;
    const std::uint64_t elapsedMs = std::uint64_t(passed > late ? passed - late : 0) * MSGI::CTimerCBMgr::tickMs;
    // The wait extends the deadline: with 1000 ms and 200 ms waited, 1200 ms is still in time and
    // 1201 ms is overdue.
    return elapsedMs > m_deadlineMs + msBetween(since.waitedNs, current.waitedNs);
}

bool CThreadParasite::mayBeWaitingToRun(const CMoment& since, const CMoment& current) const
{
    return current.runnable && msBetween(since.ranNs, current.ranNs) <= m_deadlineMs;
}

bool CThreadParasite::isAlive() const
{
    if (isStopped()) return true;
    const CMoment current = moment(true);
    // Each judgement renews the supervision, so regular calls keep the signs of life coming.
    supervise(current.ticks);
    // The thread served unsupervised after its last kept sign: the deadline counts from now.
    if (m_signedUnsupervised.exchange(false, std::memory_order_acq_rel)) {
        // The kept sign is too old to judge by, so this moment replaces it; an earlier late mark
        // still decides the answer.
        keepSign(current);
        return m_alive.load(std::memory_order_acquire);
    }
    if (!m_alive.load(std::memory_order_acquire)) return false;
    const CMoment since = lastSign();
    return !isOverdue(since, current) || mayBeWaitingToRun(since, current);
}

void CThreadParasite::supervise(std::uint32_t tick) const
{
    const std::uint32_t ticks = supervisedDeadlines * m_deadlineMs / MSGI::CTimerCBMgr::tickMs;
    m_supervisedUntil.store(tick + ticks, std::memory_order_release);
}

void CThreadParasite::keepSign(const CMoment& moment) const
{
    m_lateAtSign.store(moment.lateTicks, std::memory_order_release);
    m_waitedAtSign.store(moment.waitedNs, std::memory_order_release);
    m_ranAtSign.store(moment.ranNs, std::memory_order_release);
    m_lastSign.store(moment.ticks, std::memory_order_release);
}

void CThreadParasite::markAlive()
{
    const CMoment now = moment(false);
    supervise(now.ticks);
    m_signedUnsupervised.store(false, std::memory_order_release);
    keepSign(now);
    // Set last, so a judgement that sees the mark cleared also sees the new sign, not the old one
    // that was late.
    m_alive.store(true, std::memory_order_release);
}

void CThreadParasite::receive(const MSGI::CMsgTimer&)
{
    // Nothing judges the thread now: the sign reads nothing but the count the table keeps.
    const std::uint32_t tick = MSGI::CTimerCBMgr::instance().getSeenTickCount();
    // The signed difference survives a wrap of the tick count. With supervision until 100, tick
    // 100 is still kept and tick 101 only leaves the note.
    if (static_cast<std::int32_t>(tick - m_supervisedUntil.load(std::memory_order_acquire)) > 0) {
        m_signedUnsupervised.store(true, std::memory_order_release);
        return;
    }
    // The thread runs: every wait it had for a processor is counted.
    const CMoment served = moment(false);
    // Compared before keepSign overwrites the previous sign; otherwise a long gap that has just
    // ended would go unnoticed.
    if (isOverdue(lastSign(), served)) m_alive.store(false, std::memory_order_release);
    keepSign(served);
}

// Deletes at once unless the termination was queued; a refused one leaves later false, so the
// object is still deleted here.
void CThreadParasite::destroy()
{
    bool later = false;
    OXF::OMThreadManager::instance().withThread(m_watched, [&](OXF::OMThread* thread) {
        if (thread->hasEnded() || thread->isCallingThread()) return;
        // Once the termination is queued the watched thread may delete this at any moment:
        // the refusal is reported into a local, never read back from the object.
        bool refused = false;
        m_terminationRefused = &refused;
        terminate();
        later = !refused;
    });
    if (!later) delete this;
}

void CThreadParasite::onEventNotQueued(OXF::IOxfEvent* event)
{
    // The pointer is null until destroy asks for the termination; other refusals only go on to the
    // base class.
    if (event->getId() == OXF::OMTerminationEventId && m_terminationRefused != nullptr) *m_terminationRefused = true;
    OMReactive::onEventNotQueued(event);
}

int CThreadParasite::enterStopped()
{
    m_working->exitState();
    CMsgTimerReceiver::stop();
    // Published after the timer is stopped, since from here on isAlive answers true and the
    // destructor's check passes.
    m_stopped.store(true, std::memory_order_release);
    m_stoppedState->enterDefault();
    return eventConsumed;
}

int CThreadParasite_ROOT::enterDefault()
{
    enterState();
    return m_owner.m_working->enterDefault();
}

int CThreadParasite_Working::takeEvent()
{
    // Only the stop event is handled here; others go to the base state.
    if (m_owner.getCurrentEvent()->isTypeOf(evTWDStop::eventId)) return m_owner.enterStopped();
    return OMLeafState::takeEvent();
}

}  // namespace TWD
