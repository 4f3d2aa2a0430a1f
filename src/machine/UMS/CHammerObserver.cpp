/*
 * Watches for a main shaft that stands still inside the observed position window and tries to free
 * it with pulses. Window reports, timer ticks and forbid messages arrive in the receive methods
 * and become statechart events; the entry and exit actions register the window, run the timer and
 * switch the pulser. Inside the window the position is compared at each timer tick: an unchanged
 * value starts the hammer, and if the shaft has not left the window by the next tick the drive is
 * reported blocked. The configuration chooses the pulser, and initialize must run before
 * observation can start.
 */
#include "machine/UMS/CHammerObserver.h"

#include "framework/OXF/OMStatechart.h"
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
        // Sets true rather than the former value, so a nested guard would end the quiet time of
        // the outer one.
        if (m_pulser != nullptr) m_pulser->setDriveNotified(true);
    }

private:
    IPulser* m_pulser;
};

}  // namespace

// The statechart as its rows.
struct CHammerObserver::CChart : OXF::OMChartOf<CHammerObserver, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kDeactivated,          kRoot},
        {kForbiddenDeactivated, kRoot},
        {kForbiddenObserve,     kRoot},
        {kObserve,              kRoot},
        {kOutWindow,            kObserve},
        {kIdle,                 kObserve},
        {kHammer,               kObserve},
        {kHammerTimeOut,        kObserve},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state         entry              exit
        {kObserve,       &S::startObserve,  &S::stopObserve},
        {kIdle,          &S::enterIdle,     &S::leaveIdle},
        {kHammer,        &S::startHammer,   &S::stopHammer},
        {kHammerTimeOut, &S::reportBlocked, {}},
    };
    // The four states below the root combine two independent facts, whether observation is asked
    // for and whether it is forbidden. A forbid during a hammer run leaves kObserve, so the exit
    // actions stop pulser, timer and window; the request is kept in kForbiddenObserve and toPermid
    // starts observing afresh. The guarded toTimer row of kIdle must stand before the unguarded
    // one, which takes the ticks that find movement.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source               trigger         guard             actions  target
        {kDeactivated,          toStartObserve, {},               {},      kObserve},
        {kDeactivated,          toForbid,       {},               {},      kForbiddenDeactivated},
        {kForbiddenDeactivated, toStartObserve, {},               {},      kForbiddenObserve},
        {kForbiddenDeactivated, toPermid,       {},               {},      kDeactivated},
        {kForbiddenObserve,     toPermid,       {},               {},      kObserve},
        {kForbiddenObserve,     toStopObserve,  {},               {},      kForbiddenDeactivated},
        {kObserve,              toStopObserve,  {},               {},      kDeactivated},
        {kObserve,              toForbid,       {},               {},      kForbiddenObserve},
        {kOutWindow,            toWindowEnter,  {},               {},      kIdle},
        // A check that finds the shaft moving keeps observing.
        {kIdle,                 toTimer,        &S::checkHammer,  {},      kHammer},
        {kIdle,                 toTimer,        {},               {},      OXF::OMStay},
        {kIdle,                 toWindowLeave,  {},               {},      kOutWindow},
        {kHammer,               toTimer,        {},               {},      kHammerTimeOut},
        {kHammer,               toWindowLeave,  {},               {},      kOutWindow},
        {kHammerTimeOut,        toWindowLeave,  {},               {},      kOutWindow},
    };
};

// Forbid messages are not subscribed here but in initialize, once it is known that the hammer mode
// can be used.
CHammerObserver::CHammerObserver(CDrive* drive, OXF::OMThread* thread)
    : OMTableReactive(thread), UMSI::CMsgUMSHammerForbid::CMsgUMSHammerForbidReceiver(NotSubscribed{}), m_drive(drive)
{
    makeChart(CChart::table());
}

CHammerObserver::~CHammerObserver()
{
    UMSI::CMsgUMSHammerForbid::CMsgUMSHammerForbidReceiver::unsubscribe();
    unregisterWindow("");
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    // The pulser made by create belongs to this object. It is deleted after messages, window and
    // timer have been cut off.
    delete m_pulser;
    cancelEvents();
}

void CHammerObserver::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "InUse", m_inUse);
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "TimeoutHammerMs", m_timeoutHammerMs);
    // The observer passes itself as the factory, so that create builds the pulser for the
    // configured type name.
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
    // These two pulser types are the ones given the drive; the other two work without it.
    if (typeName == CPulseByDigitalOut::kTypeName || typeName == CPulseByDigitalOutEnable::kTypeName) pulser->setDrive(m_drive);
    return pulser;
}

void CHammerObserver::initialize()
{
    // On this return and the next the statechart is not started. With a missing position or a
    // failed pulser it is started, but m_inUse is false and startObservation then raises nothing.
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
        // The pulser is set up last, after the position it depends on for a useful check has been
        // enabled; its result decides whether the hammer mode stays on.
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
    // Held for the length of the raise: a hammer run that is stopped within it does not call back
    // into the drive that asked for the stop.
    CQuietDrive quiet(m_pulser);
    raise(toStopObserve);
}

void CHammerObserver::readPosition(std::int32_t& into)
{
    if (m_position != nullptr) m_position->getPosition(into);
}

// A guard with a side effect: it moves the reference position on, so each check compares with the
// one before and not with the window entry. With a last position of 1200, a reading of 1200
// returns true and starts the hammer; 1201 returns false and becomes the next reference.
bool CHammerObserver::checkHammer()
{
    hammerInfo("check Hammer!");
    if (m_position == nullptr) return false;
    m_position->getPosition(m_currentPosition);
    const bool standing = m_currentPosition == m_lastPosition;
    m_lastPosition = m_currentPosition;
    return standing;
}

// Entry action of kHammerTimeOut, so it runs once per failed hammer run. The timer was stopped on
// leaving kHammer, and the state is left when the shaft leaves the window or observation is
// stopped or forbidden.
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
    // The same event serves both intervals; the current state decides whether it means a position
    // check or the end of the hammer time.
    raise(toTimer);
}

void CHammerObserver::startObserve()
{
    hammerInfo("start Observe!");
    registerWindow(kWindowName, 0);
    readPosition(m_lastPosition);
}

void CHammerObserver::stopObserve()
{
    hammerInfo("stop Observe");
    unregisterWindow(kWindowName);
}

void CHammerObserver::enterIdle()
{
    // Read again at the window entry, so that movement since startObserve does not count in the
    // first check.
    readPosition(m_lastPosition);
    hammerInfo("Enter Idle");
    startPeriodic(m_timeoutMs);
}

void CHammerObserver::leaveIdle()
{
    // kIdle and kHammer share one timer. It is stopped here before startHammer starts it with the
    // other interval.
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    hammerInfo("Leave Idle");
}

void CHammerObserver::startHammer()
{
    hammerInfo("start Hammer!");
    // Needs no null check: kObserve is reached through startObservation, which requires m_inUse,
    // and initialize clears that without a pulser.
    m_pulser->start();
    // With, say, 500 ms for the check and 2000 ms for the hammer, a shaft that stands from the
    // window entry on is hammered from 500 ms and reported blocked at 2500 ms.
    startPeriodic(m_timeoutHammerMs);
}

void CHammerObserver::stopHammer()
{
    hammerInfo("stop Hammer!");
    // As the exit action this ends the pulses on each way out of kHammer: timeout, window left,
    // observation stopped or forbidden.
    m_pulser->stop();
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
}

}  // namespace UMS
