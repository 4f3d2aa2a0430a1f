#include "machine/UMS/CBlockingController.h"

#include <algorithm>

#include "framework/OXF/OMStateOf.h"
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
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 0, 2147483647));
}

}  // namespace

struct CBlockingController::CStates {
    explicit CStates(CBlockingController& owner)
        : root(owner, kRoot), start(owner, kStart, &root, &root), measure(owner, kMeasure, &root, &root),
          blocking(owner, kBlocking, &root), blockMeasure(owner, kBlockMeasure, &blocking, &root)
    {
    }
    OXF::OMComponentStateOf<CBlockingController> root;
    OXF::OMLeafStateOf<CBlockingController> start;
    OXF::OMLeafStateOf<CBlockingController> measure;
    OXF::OMOrStateOf<CBlockingController> blocking;
    OXF::OMLeafStateOf<CBlockingController> blockMeasure;
};

CBlockingController::CBlockingController(OXF::OMThread* thread)
    : CStepReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CBlockingController::~CBlockingController()
{
    raise(toStopMeasure);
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
    if (message.getConditionItem() == kUnblockedItem) reportItem(true);
}

void CBlockingController::reportItem(bool fulfilled)
{
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(kUnblockedItem, fulfilled, false);
}

bool CBlockingController::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root, &m_states->start, &m_states->measure, &m_states->blocking,
                                    &m_states->blockMeasure};
    return states[state]->isIn();
}

bool CBlockingController::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    for (OXF::IOxfTimeout** member : {&m_timeout, &m_sampleTimeout}) {
        if (*member == timeout) {
            *member = nullptr;
            return true;
        }
    }
    return false;
}

void CBlockingController::entryAction(int state)
{
    switch (state) {
    case kMeasure: m_timeout = scheduleTimeout(delayOf(m_waitTimeMs), nullptr); break;
    case kBlocking: m_timeout = scheduleTimeout(delayOf(m_waitBlockingMs), nullptr); break;
    case kBlockMeasure: m_sampleTimeout = scheduleTimeout(delayOf(m_waitTimeMs), nullptr); break;
    default: break;
    }
}

void CBlockingController::exitAction(int state)
{
    switch (state) {
    case kMeasure:
    case kBlocking: cancelTimeout(m_timeout); break;
    case kBlockMeasure: cancelTimeout(m_sampleTimeout); break;
    default: break;
    }
}

int CBlockingController::defaultTransition(int state)
{
    if (state == kBlocking) return m_states->blockMeasure.enterDefault();
    return m_states->start.enterDefault();
}

int CBlockingController::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const auto timedOut = [&](const OXF::IOxfTimeout* member) { return is(OXF::OMTimeoutEventId) && event == member; };
    CStates& s = *m_states;
    switch (state) {
    case kStart:
        if (is(toStartMeasure)) {
            s.start.exitState();
            s.measure.enterDefault();
            return eventConsumed;
        }
        break;
    case kMeasure:
        if (is(toStopMeasure) || timedOut(m_timeout)) {
            const bool standing = !is(toStopMeasure) && isStandingStill();
            s.measure.exitState();
            if (is(toStopMeasure)) s.start.enterDefault();
            else if (standing) s.blocking.enterDefault();
            else s.measure.enterDefault();
            return eventConsumed;
        }
        break;
    case kBlocking:
        if (is(toStopMeasure)) {
            s.blocking.exitState();
            s.start.enterDefault();
            return eventConsumed;
        }
        if (timedOut(m_timeout)) {
            s.blocking.exitState();
            raiseBlocked();
            s.start.enterDefault();
            return eventConsumed;
        }
        break;
    case kBlockMeasure:
        if (timedOut(m_sampleTimeout)) {
            if (isStandingStill()) {
                s.blockMeasure.exitState();
                s.blockMeasure.enterDefault();
            } else {
                s.blocking.exitState();
                s.measure.enterDefault();
            }
            return eventConsumed;
        }
        break;
    default: break;
    }
    return 0;
}

}  // namespace UMS
