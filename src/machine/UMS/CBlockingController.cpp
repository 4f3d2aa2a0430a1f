/*
 * Runs a statechart that samples the speed input and decides whether the shaft is blocked.
 * startMeasure looks up the input and raises the start event; from then on timeouts drive the
 * chart, with kMeasure sampling and kBlocking holding the overall limit while its child goes on
 * sampling. When the limit runs out, the exception and the condition item are reported and the
 * chart waits in kStart for another startMeasure.
 */
#include "machine/UMS/CBlockingController.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/DriveBlocked.h"
#include "machine/UMS/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

namespace {

constexpr const char* kCause = "No Position Change";

std::int32_t delayOf(std::int64_t ms)
{
    // A negative time becomes 0 and an unsigned time above 2147483647 is capped there, so the
    // signed delay cannot wrap to a negative value.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 0, 2147483647));
}

}  // namespace

// The statechart as its rows.
struct CBlockingController::CChart : OXF::OMChartOf<CBlockingController, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kStart,        kRoot},
        {kMeasure,      kRoot},
        {kBlocking,     kRoot},
        {kBlockMeasure, kBlocking},
    };
    // kMeasure and kBlocking share m_timeout: the exit of one cancels it before the entry of the
    // other sets it anew. kBlockMeasure needs a member of its own because it runs while the limit
    // of kBlocking is pending.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state        entry                       exit
        {kMeasure,      &S::scheduleSample,         &S::cancelStateTimeout},
        {kBlocking,     &S::scheduleBlockingLimit,  &S::cancelStateTimeout},
        {kBlockMeasure, &S::scheduleBlockedSample,  &S::cancelSample},
    };
    // For one state and trigger the guarded row stands before the unguarded one, which serves as
    // the else case. The kBlockMeasure row that targets itself restarts only the sample timeout;
    // the limit of its parent runs on. With the defaults, a standstill first seen at 1 s is
    // reported at 6 s, unless a sample in between sees the shaft turn.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source       trigger               guard                 actions           target
        {kStart,        toStartMeasure,       {},                   {},               kMeasure},
        {kMeasure,      toStopMeasure,        {},                   {},               kStart},
        {kMeasure,      &S::m_timeout,        &S::isStandingStill,  {},               kBlocking},
        {kMeasure,      &S::m_timeout,        {},                   {},               kMeasure},
        {kBlocking,     toStopMeasure,        {},                   {},               kStart},
        {kBlocking,     &S::m_timeout,        {},                   &S::raiseBlocked, kStart},
        // One sample that sees the shaft turn clears the suspicion.
        {kBlockMeasure, &S::m_sampleTimeout,  &S::isStandingStill,  {},               kBlockMeasure},
        {kBlockMeasure, &S::m_sampleTimeout,  {},                   {},               kMeasure},
    };
};

CBlockingController::CBlockingController(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(CChart::table());
}

CBlockingController::~CBlockingController()
{
    raise(toStopMeasure);
    // Pending timeouts and queued events are withdrawn while the members still exist, since a late
    // one would reach a destroyed object.
    cancelTimeout(m_timeout);
    cancelTimeout(m_sampleTimeout);
    cancelEvents();
}

void CBlockingController::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "WaitTimeMs", m_waitTimeMs);
    SERI::stream(context, "WaitBlockingMs", m_waitBlockingMs);
}

void CBlockingController::startMeasure()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    m_speedInput = points != nullptr && points->existsIOPoint("diSpeed2")
                       ? IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("diSpeed2"))
                       : nullptr;
    // Without a usable input the event is not raised and the chart stays in kStart. This matters
    // because isStandingStill takes a missing input for a standstill.
    if (m_speedInput == nullptr || !m_speedInput->startup() || !m_speedInput->enable()) return;
    raise(toStartMeasure);
}

void CBlockingController::stopMeasure()
{
    raise(toStopMeasure);
}

bool CBlockingController::isStandingStill()
{
    if (m_speedInput == nullptr) return true;
    std::int32_t value = 0;
    m_speedInput->getValue(value);
    // This is a single level, not a count of edges, so a turning shaft can also show 0 at one
    // sample. Only an unbroken run of zeros up to the limit counts as blocked.
    return value == 0;
}

void CBlockingController::raiseBlocked()
{
    raiseDriveBlocked(kCause);
    reportItem(false);
    QEL_TRACE(blockingChannel(), TCSI::Level::Error, TCSI::Category::Default, "Main Motor Blocked: ", kCause);
}

void CBlockingController::receive(const CCVI::CMsgCCVConditionItemUserCancelled& message)
{
    // The cancel changes the condition item only; the statechart stays in its state. Cancels of
    // other items are ignored.
    if (message.getConditionItem() == kUnblockedItem) reportItem(true);
}

void CBlockingController::reportItem(bool fulfilled)
{
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(kUnblockedItem, fulfilled, false);
}

bool CBlockingController::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Clears whichever member holds the timeout, so that a later cancelTimeout does not work on a
    // stale pointer.
    for (OXF::IOxfTimeout** member : {&m_timeout, &m_sampleTimeout}) {
        if (*member == timeout) {
            *member = nullptr;
            return true;
        }
    }
    return false;
}

void CBlockingController::scheduleSample()
{
    m_timeout = scheduleTimeout(delayOf(m_waitTimeMs), nullptr);
}

void CBlockingController::scheduleBlockingLimit()
{
    m_timeout = scheduleTimeout(delayOf(m_waitBlockingMs), nullptr);
}

void CBlockingController::scheduleBlockedSample()
{
    m_sampleTimeout = scheduleTimeout(delayOf(m_waitTimeMs), nullptr);
}

void CBlockingController::cancelStateTimeout()
{
    cancelTimeout(m_timeout);
}

void CBlockingController::cancelSample()
{
    cancelTimeout(m_sampleTimeout);
}

}  // namespace UMS
