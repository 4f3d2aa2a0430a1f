/*
 * Keeps the shaft inside each active window for at least that window's minimum time, by limiting
 * the speed or, where the limit would fall below "MinSpeed", by stopping the shaft in the window
 * for a while. Windows report new times through onNewTimeSet(), and resetTempStop() passes the
 * resulting speed to the position controller. A start request goes through the statechart, which
 * waits out the longest minimum time of the windows the shaft stands in and then accepts the
 * start, or refuses it when the check takes too long.
 */
#include "machine/UMS/CMinTimeManager.h"

#include <algorithm>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CPositionController.h"
#include "machine/UMS/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

namespace {

template <class... Items>
void minTimeInfo(const Items&... items)
{
    QEL_TRACE(minTimeChannel(), TCSI::Level::Info, TCSI::Category::Default, items...);
}

template <class... Items>
void tempStopInfo(const Items&... items)
{
    QEL_TRACE(tempStopChannel(), TCSI::Level::Info, TCSI::Category::Default, items...);
}

// The message timer's longest wait.
constexpr std::uint32_t kLongestTimerMs = 655350;

// A wait beyond the 32-bit signed range (a remainder that wrapped) is the longest the
// framework takes; the check's own timeout still ends it.
std::int32_t minTimeDelay(std::uint32_t ms)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(ms, 2147483647u));
}

}  // namespace

// The statechart as its rows.
struct CMinTimeManager::CChart : OXF::OMChartOf<CMinTimeManager, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWaitForStart, kRoot},
        {kCheckTimeOut, kRoot},
        {kCheckWait,    kCheckTimeOut},
        {kCount,        kCheckWait},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state        entry               exit
        {kCheckTimeOut, &S::scheduleCheck,  &S::cancelCheck},
        {kCheckWait,    &S::scheduleWait,   &S::cancelWait},
        {kCount,        &S::scheduleTick,   &S::cancelTick},
    };
    // Two timeouts race: m_waitTimeout accepts the start, m_checkTimeout refuses it.
    // computeWaitTime() has to run on the way in, because entering kCheckWait schedules the wait
    // from its result. toNewWindow re-enters only kCheckWait, so the wait is scheduled anew while
    // the outer limit runs on. A cancelled start calls neither refuseStart() nor acceptStart().
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source       trigger              guard  actions               target
        {kWaitForStart, toWantStart,         {},    &S::computeWaitTime,  kCheckTimeOut},
        {kCheckTimeOut, OXF::OMDefault,      {},    &S::clearElapsed,     kCheckWait},
        {kCheckTimeOut, &S::m_checkTimeout,  {},    &S::refuseStart,      kWaitForStart},
        {kCheckTimeOut, toCancelStart,       {},    {},                   kWaitForStart},
        {kCheckWait,    &S::m_waitTimeout,   {},    &S::acceptStart,      kWaitForStart},
        {kCheckWait,    toNewWindow,         {},    &S::extendByWindow,   kCheckWait},
        {kCount,        &S::m_tickTimeout,   {},    &S::countTick,        kCount},
    };
};

CMinTimeManager::CMinTimeManager(OXF::OMThread* thread)
    : OMTableReactive(thread), m_calculationTime("Max Speed calc time (us)", minTimeChannel(), 0),
      m_speedLimit("Speed Max minTime(rpm)", minTimeChannel(), 0)
{
    makeChart(CChart::table());
}

// The temp stops refer to this manager, and unregistering them from their windows can call back
// into removeWindow(), so they go first, while the members are still alive.
CMinTimeManager::~CMinTimeManager()
{
    m_tempStops.clear();
    cancelTimeout(m_checkTimeout);
    cancelTimeout(m_waitTimeout);
    cancelTimeout(m_tickTimeout);
    cancelEvents();
}

// A configuration that cannot be read is only traced; the result is true either way.
bool CMinTimeManager::readConfiguration()
{
    bool read = false;
    if (PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance()) read = persistence->readConfiguration(*this);
    if (!read) minTimeInfo("No Configuration Loaded");
    return true;
}

void CMinTimeManager::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "MinSpeed", m_minSpeed);
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
}

// The answer comes later, through startAccept() or startRefuse() of the controller. A second
// request while a check is running has no transition and changes nothing.
void CMinTimeManager::wantStart()
{
    raise(toWantStart);
}

void CMinTimeManager::cancelStart()
{
    raise(toCancelStart);
}

void CMinTimeManager::onNewTimeSet(CManager2Encoder* window)
{
    minTimeInfo("onNewTimeSet() Windowname ", window->getWindowName());
    if (m_timingOutput != nullptr) m_timingOutput->setValue(1);
    OSSI::TimeStamp first = 0;
    OSSI::IOSServiceMGR::getTimeStamp(first);
    // A window that never had a limit returns -1, which as unsigned is the largest value and so
    // never counts as too slow.
    const auto maxSpeed = static_cast<std::uint32_t>(window->getMaxSpeed());
    if (!m_tempStops.empty() || maxSpeed < m_minSpeed) {
        minTimeInfo("Size TempStops: ", static_cast<std::int32_t>(m_tempStops.size()));
        // With "MinSpeed" at 100, a window limited to 70 gets a temp stop, at most one per window.
        // If its limit later rises to 120, the temp stop is destroyed and 120 takes part in
        // calcMaxSpeed() as an ordinary limit.
        if (maxSpeed < m_minSpeed) {
            if (findTempStop(window) == nullptr) {
                minTimeInfo("A new Temp Stop: ", window->getWindowName(), " WaitTime: ", m_waitTimeMs);
                m_tempStops.push_back(std::make_unique<CTempStopControl>(*this, *window, getThread()));
                m_limitingWindow = nullptr;
            }
        } else if (CTempStopControl* stop = findTempStop(window)) {
            minTimeInfo("Remove Temp stop: ", window->getWindowName());
            std::erase_if(m_tempStops, [stop](const std::unique_ptr<CTempStopControl>& s) { return s.get() == stop; });
        }
    }
    // Needed even after a temp stop was just removed: its destructor does not lift the hold
    // itself.
    resetTempStop();
    // A start check may be waiting while the shaft stands in this window, so the new time is sent
    // on in ms; extendByWindow() reads it back as the event's value.
    if (window->getMinTimeUs() != 0 && window->isInWindow()) raise(toNewWindow, static_cast<std::int32_t>(window->getMinTimeUs() / 1000));
    OSSI::TimeStamp second = 0;
    OSSI::IOSServiceMGR::getTimeStamp(second);
    const std::int32_t elapsedUs = OSSI::IOSServiceMGR::getElapsedMicroseconds(first, second);
    // Only a new maximum is published, so the traced value is the longest calculation so far.
    if (elapsedUs > m_maxCalculationTimeUs) {
        m_maxCalculationTimeUs = elapsedUs;
        m_calculationTime.set(elapsedUs);
    }
    if (m_timingOutput != nullptr) m_timingOutput->setValue(0);
}

// Adding does not recalculate; the window takes part from the next resetTempStop() on.
void CMinTimeManager::addWindow(CManager2Encoder* window)
{
    if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) m_windows.push_back(window);
}

void CMinTimeManager::removeWindow(CManager2Encoder* window)
{
    std::erase(m_windows, window);
    // The window may be gone by the next trace of the limiting window, so the pointer must not
    // outlast its entry in the list.
    if (m_limitingWindow == window) m_limitingWindow = nullptr;
    resetTempStop();
}

// One temp stop still set is enough to keep the shaft held, so releasing one of several does not
// let it run. Only when none is set does the speed limit of the windows apply.
void CMinTimeManager::resetTempStop()
{
    minTimeInfo("call resetTempStop()");
    for (const std::unique_ptr<CTempStopControl>& stop : m_tempStops) {
        if (stop->isTempStopSet()) {
            holdShaft();
            return;
        }
    }
    minTimeInfo("no more Temp Stop");
    std::int32_t speed = 0;
    bool useBrake = true;
    calcMaxSpeed(speed, useBrake);
    if (m_controller != nullptr) m_controller->setMaxSpeedFromWindowControl(speed, useBrake);
}

void CMinTimeManager::holdShaft()
{
    if (m_controller != nullptr) m_controller->setMaxSpeedFromWindowControl(0, true);
}

// Takes the lowest limit of the active windows, but not below m_minSpeed, since slower windows are
// handled by their temp stops. With m_minSpeed at 100, limits of 300 and 70 give 100. Without a
// limiting window the result is kNoLimit and useBrake keeps the caller's value.
std::int32_t CMinTimeManager::calcMaxSpeed(std::int32_t& speed, bool& useBrake)
{
    auto best = static_cast<std::uint32_t>(kNoLimit);
    for (CManager2Encoder* window : m_windows) {
        const auto s = static_cast<std::uint32_t>(window->getMaxSpeed());
        minTimeInfo("Calc Maxspeed: Window: ", window->getWindowName(), " MaxSpeed: ", static_cast<std::int32_t>(s));
        if (s < m_minSpeed) {
            m_limitingWindow = window;
            best = m_minSpeed;
        } else if (s < best) {
            best = s;
            m_limitingWindow = window;
            useBrake = window->getUseBrake();
        }
    }
    minTimeInfo("ActualMaxSpeed Window: ", m_limitingWindow != nullptr ? m_limitingWindow->getWindowName() : std::string(),
         " MaxSpeed: ", static_cast<std::int32_t>(best));
    m_speedLimit.set(static_cast<std::int32_t>(best));
    speed = static_cast<std::int32_t>(best);
    return speed;
}

void CMinTimeManager::computeWaitTime()
{
    std::uint32_t longest = 0;
    for (CManager2Encoder* window : m_windows) {
        if (window->isInWindow()) longest = std::max(longest, window->getMinTimeUs());
    }
    m_waitTimeMs = longest / 1000;
    // Rounds up, so that the wait is not shorter than the minimum time: 2500 us gives 2, and as
    // 2000 is less than 2500 it becomes 3 ms.
    if (m_waitTimeMs * 1000 < longest) ++m_waitTimeMs;
    minTimeInfo("WaitTimeMs set to ", m_waitTimeMs);
}

// Keeps the longer of the remaining wait and the new one. With 300 set and 120 elapsed, 180
// remain: a new time of 250 replaces them, one of 100 does not.
void CMinTimeManager::extendWaitTime(std::uint32_t ms)
{
    const std::uint32_t remaining = m_waitTimeMs - m_elapsed;
    m_waitTimeMs = remaining >= ms ? remaining : ms;
    minTimeInfo("WaitTimeMs set New to ", m_waitTimeMs);
}

CMinTimeManager::CTempStopControl* CMinTimeManager::findTempStop(const CManager2Encoder* window) const
{
    for (const std::unique_ptr<CTempStopControl>& stop : m_tempStops) {
        if (stop->getWindow() == window) return stop.get();
    }
    return nullptr;
}

// Clears whichever member still points to the destroyed timeout; otherwise a later exit action or
// the destructor would cancel through a dangling pointer. False means that the timeout was none of
// the three.
bool CMinTimeManager::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    for (OXF::IOxfTimeout** member : {&m_checkTimeout, &m_waitTimeout, &m_tickTimeout}) {
        if (*member == timeout) {
            *member = nullptr;
            return true;
        }
    }
    return false;
}

void CMinTimeManager::scheduleCheck()
{
    m_checkTimeout = scheduleTimeout(minTimeDelay(m_timeoutMs), nullptr);
}

void CMinTimeManager::scheduleWait()
{
    m_waitTimeout = scheduleTimeout(minTimeDelay(m_waitTimeMs), nullptr);
}

void CMinTimeManager::scheduleTick()
{
    m_tickTimeout = scheduleTimeout(kTickMs, nullptr);
}

void CMinTimeManager::cancelCheck()
{
    cancelTimeout(m_checkTimeout);
}

void CMinTimeManager::cancelWait()
{
    cancelTimeout(m_waitTimeout);
}

void CMinTimeManager::cancelTick()
{
    cancelTimeout(m_tickTimeout);
}

void CMinTimeManager::extendByWindow()
{
    extendWaitTime(static_cast<std::uint32_t>(getEventValue()));
}

void CMinTimeManager::refuseStart()
{
    if (m_controller != nullptr) m_controller->startRefuse();
}

void CMinTimeManager::acceptStart()
{
    if (m_controller != nullptr) m_controller->startAccept();
}

// Held at once when the shaft is in the window.
struct CMinTimeManager::CTempStopControl::CChart : OXF::OMChartOf<CTempStopControl, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kWaitMinTime, kRoot}, {kWaitForWindow, kRoot}};
    // The unguarded default row is the fallback for a shaft outside the window. A further
    // toWindowReached during kWaitMinTime has no row, so entering again does not prolong the hold.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source        trigger          guard                 actions               target
        {kRoot,          OXF::OMDefault,  &S::isWindowReached,  &S::setTempStop,      kWaitMinTime},
        {kRoot,          OXF::OMDefault,  {},                   &S::releaseTempStop,  kWaitForWindow},
        {kWaitMinTime,   toTimeOut,       {},                   &S::releaseTempStop,  kWaitForWindow},
        {kWaitForWindow, toWindowReached, {},                   &S::setTempStop,      kWaitMinTime},
    };
};

CMinTimeManager::CTempStopControl::CTempStopControl(CMinTimeManager& manager, CManager2Encoder& window, OXF::OMThread* thread)
    : OMTableReactive(thread), m_waitTimeMs(window.getMinTimeUs() / 1000), m_window(window), m_manager(manager)
{
    makeChart(CChart::table());
    tempStopInfo("Register TempStop Window: ", window.getWindowName());
    registerOnWindow(&window, true, false);
    startBehavior();
}

// The sources of events are shut off first, the window and then the timer; only then does
// cancelEvents() drop what is still queued, so nothing new can follow.
CMinTimeManager::CTempStopControl::~CTempStopControl()
{
    tempStopInfo("Unregister TempStop Window: ", m_window.getWindowName());
    m_window.unregisterAll(this);
    stop();
    cancelEvents();
}

bool CMinTimeManager::CTempStopControl::isTempStopSet() const
{
    tempStopInfo("Get TempStop ", m_set, " Window: ", m_window.getWindowName());
    return m_set;
}

void CMinTimeManager::CTempStopControl::onWindow(const std::string&, bool inWindow, std::int32_t, std::int32_t,
                                                 UMSI::CWindow2ReceiverList*)
{
    // Leaving the window is ignored; a hold ends by its timer.
    if (inWindow) raise(toWindowReached);
}

void CMinTimeManager::CTempStopControl::receive(const MSGI::CMsgTimer&)
{
    raise(toTimeOut);
}

// Calls holdShaft() directly because the first transition can run from the constructor, before the
// manager has this object in its list and resetTempStop() could find it. A wait of 700,000 ms is
// cut to 655,350.
void CMinTimeManager::CTempStopControl::setTempStop()
{
    tempStopInfo("Set TempStop Window: ", m_window.getWindowName());
    startOnce(std::min(m_waitTimeMs, kLongestTimerMs));
    m_manager.holdShaft();
    m_set = true;
}

void CMinTimeManager::CTempStopControl::releaseTempStop()
{
    tempStopInfo("Reset TempStop Window: ", m_window.getWindowName());
    // Must be cleared before resetTempStop(), which would otherwise find this stop still set and
    // hold the shaft again.
    m_set = false;
    m_manager.resetTempStop();
}

bool CMinTimeManager::CTempStopControl::isWindowReached() const
{
    return m_window.isInWindow();
}

}  // namespace UMS
