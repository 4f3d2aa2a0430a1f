#include "machine/UMS/CHammerObserver.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IMachinePosition.h"
#include "machine/UMS/DriveBlocked.h"
#include "machine/UMS/HammerPulsers.h"
#include "machine/UMS/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

namespace {

template <class... Items>
void hammerInfo(const Items&... items)
{
    QEL_TRACE(hammerObserverChannel(), TCSI::Level::Info, TCSI::Category::Default, items...);
}

// Keeps the pulser from calling the drive while the drive itself changes state.
class CQuietDrive {
public:
    explicit CQuietDrive(IPulser* pulser) : m_pulser(pulser)
    {
        if (m_pulser != nullptr) m_pulser->setDriveNotified(false);
    }
    ~CQuietDrive()
    {
        if (m_pulser != nullptr) m_pulser->setDriveNotified(true);
    }

private:
    IPulser* m_pulser;
};

}  // namespace

struct CHammerObserver::CStates {
    explicit CStates(CHammerObserver& owner)
        : root(owner, kRoot), deactivated(owner, kDeactivated, &root, &root),
          forbiddenDeactivated(owner, kForbiddenDeactivated, &root, &root),
          forbiddenObserve(owner, kForbiddenObserve, &root, &root), observe(owner, kObserve, &root),
          outWindow(owner, kOutWindow, &observe, &root), idle(owner, kIdle, &observe, &root), hammer(owner, kHammer, &observe, &root),
          hammerTimeOut(owner, kHammerTimeOut, &observe, &root)
    {
    }
    OXF::OMComponentStateOf<CHammerObserver> root;
    OXF::OMLeafStateOf<CHammerObserver> deactivated;
    OXF::OMLeafStateOf<CHammerObserver> forbiddenDeactivated;
    OXF::OMLeafStateOf<CHammerObserver> forbiddenObserve;
    OXF::OMOrStateOf<CHammerObserver> observe;
    OXF::OMLeafStateOf<CHammerObserver> outWindow;
    OXF::OMLeafStateOf<CHammerObserver> idle;
    OXF::OMLeafStateOf<CHammerObserver> hammer;
    OXF::OMLeafStateOf<CHammerObserver> hammerTimeOut;
};

CHammerObserver::CHammerObserver(CDrive* drive, OXF::OMThread* thread)
    : CStepReactive(thread), UMSI::CMsgUMSHammerForbid::CMsgUMSHammerForbidReceiver(NotSubscribed{}), m_drive(drive),
      m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CHammerObserver::~CHammerObserver()
{
    UMSI::CMsgUMSHammerForbid::CMsgUMSHammerForbidReceiver::unsubscribe();
    unregisterWindow("");
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    delete m_pulser;
    cancelEvents();
}

void CHammerObserver::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "InUse", m_inUse);
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "TimeoutHammerMs", m_timeoutHammerMs);
    SERI::stream(context, "Pulser", m_pulser, *this);
}

SERI::IComplexType* CHammerObserver::create(const std::string& typeName)
{
    IPulser* pulser = nullptr;
    if (typeName == CPulseByFpga::kTypeName) pulser = new CPulseByFpga;
    else if (typeName == CPulseByBrake::kTypeName) pulser = new CPulseByBrake;
    else if (typeName == CPulseByDigitalOut::kTypeName) pulser = new CPulseByDigitalOut;
    else if (typeName == CPulseByDigitalOutEnable::kTypeName) pulser = new CPulseByDigitalOutEnable;
    if (pulser == nullptr) {
        QEL_TRACE(hammerObserverChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": unknown Pulser ", typeName);
        return nullptr;
    }
    if (typeName == CPulseByDigitalOut::kTypeName || typeName == CPulseByDigitalOutEnable::kTypeName) pulser->setDrive(m_drive);
    return pulser;
}

void CHammerObserver::initialize()
{
    if (!m_inUse) return;
    if (m_pulser == nullptr) {
        QEL_TRACE(hammerObserverChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName,
                  ": InUse without a Pulser, the hammer mode is off");
        m_inUse = false;
        return;
    }
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    m_position = points != nullptr && points->existsIOPoint("IO_MachinePosition")
                     ? IOPI::IMachinePosition::fromIOPoint(points->getIOPoint("IO_MachinePosition"))
                     : nullptr;
    if (m_position != nullptr) {
        m_position->startup();
        m_position->enable();
        m_inUse = points != nullptr && m_pulser->init();
    } else {
        m_inUse = false;
    }
    if (m_inUse) UMSI::CMsgUMSHammerForbid::CMsgUMSHammerForbidReceiver::subscribe();
    startBehavior();
}

void CHammerObserver::startObservation()
{
    if (m_inUse) raise(toStartObserve);
}

void CHammerObserver::stopObservation()
{
    if (!m_inUse) return;
    CQuietDrive quiet(m_pulser);
    raise(toStopObserve);
}

void CHammerObserver::readPosition(std::int32_t& into)
{
    if (m_position != nullptr) m_position->getPosition(into);
}

bool CHammerObserver::checkHammer()
{
    hammerInfo("check Hammer!");
    if (m_position == nullptr) return false;
    m_position->getPosition(m_currentPosition);
    const bool standing = m_currentPosition == m_lastPosition;
    m_lastPosition = m_currentPosition;
    return standing;
}

void CHammerObserver::reportBlocked()
{
    raiseDriveBlocked("Blocked in HammerMode");
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(kUnblockedItem, false, false);
    QEL_TRACE(hammerObserverChannel(), TCSI::Level::Error, TCSI::Category::Default, "Main Motor Blocked: Blocked in Hammer Mode");
}

void CHammerObserver::receive(const UMSI::CMsgUMSPositionWindowReached& report)
{
    if (report.getWindowName() != kWindowName) return;
    raise(report.getInWindow() ? toWindowEnter : toWindowLeave);
}

void CHammerObserver::receive(const UMSI::CMsgUMSHammerForbid& message)
{
    raise(message.getForbid() ? toForbid : toPermid);
}

void CHammerObserver::receive(const MSGI::CMsgTimer&)
{
    raise(toTimer);
}

bool CHammerObserver::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root,     &m_states->deactivated, &m_states->forbiddenDeactivated,
                                    &m_states->forbiddenObserve, &m_states->observe, &m_states->outWindow,
                                    &m_states->idle,     &m_states->hammer,      &m_states->hammerTimeOut};
    return states[state]->isIn();
}

void CHammerObserver::entryAction(int state)
{
    switch (state) {
    case kObserve:
        hammerInfo("start Observe!");
        registerWindow(kWindowName, 0);
        readPosition(m_lastPosition);
        break;
    case kIdle:
        readPosition(m_lastPosition);
        hammerInfo("Enter Idle");
        startPeriodic(m_timeoutMs);
        break;
    case kHammer:
        hammerInfo("start Hammer!");
        m_pulser->start();
        startPeriodic(m_timeoutHammerMs);
        break;
    case kHammerTimeOut: reportBlocked(); break;
    default: break;
    }
}

void CHammerObserver::exitAction(int state)
{
    switch (state) {
    case kObserve:
        hammerInfo("stop Observe");
        unregisterWindow(kWindowName);
        break;
    case kIdle:
        MSGI::CMsgTimer::CMsgTimerReceiver::stop();
        hammerInfo("Leave Idle");
        break;
    case kHammer:
        hammerInfo("stop Hammer!");
        m_pulser->stop();
        MSGI::CMsgTimer::CMsgTimerReceiver::stop();
        break;
    default: break;
    }
}

int CHammerObserver::defaultTransition(int state)
{
    if (state == kObserve) return m_states->outWindow.enterDefault();
    return m_states->deactivated.enterDefault();
}

int CHammerObserver::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const auto go = [](OXF::OMState& from, OXF::OMState& to) {
        from.exitState();
        to.enterDefault();
        return eventConsumed;
    };
    CStates& s = *m_states;
    switch (state) {
    case kDeactivated:
        if (is(toStartObserve)) return go(s.deactivated, s.observe);
        if (is(toForbid)) return go(s.deactivated, s.forbiddenDeactivated);
        break;
    case kForbiddenDeactivated:
        if (is(toStartObserve)) return go(s.forbiddenDeactivated, s.forbiddenObserve);
        if (is(toPermid)) return go(s.forbiddenDeactivated, s.deactivated);
        break;
    case kForbiddenObserve:
        if (is(toPermid)) return go(s.forbiddenObserve, s.observe);
        if (is(toStopObserve)) return go(s.forbiddenObserve, s.forbiddenDeactivated);
        break;
    case kObserve:
        if (is(toStopObserve)) return go(s.observe, s.deactivated);
        if (is(toForbid)) return go(s.observe, s.forbiddenObserve);
        break;
    case kOutWindow:
        if (is(toWindowEnter)) return go(s.outWindow, s.idle);
        break;
    case kIdle:
        if (is(toTimer)) {
            if (checkHammer()) return go(s.idle, s.hammer);
            return eventConsumed;
        }
        if (is(toWindowLeave)) return go(s.idle, s.outWindow);
        break;
    case kHammer:
        if (is(toTimer)) return go(s.hammer, s.hammerTimeOut);
        if (is(toWindowLeave)) return go(s.hammer, s.outWindow);
        break;
    case kHammerTimeOut:
        if (is(toWindowLeave)) return go(s.hammerTimeOut, s.outWindow);
        break;
    default: break;
    }
    return 0;
}

}  // namespace UMS
