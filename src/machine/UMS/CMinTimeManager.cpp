#include "machine/UMS/CMinTimeManager.h"

#include <algorithm>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMStateOf.h"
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

}  // namespace

struct CMinTimeManager::CStates {
    explicit CStates(CMinTimeManager& owner)
        : root(owner, kRoot), waitForStart(owner, kWaitForStart, &root, &root), checkTimeOut(owner, kCheckTimeOut, &root),
          checkWait(owner, kCheckWait, &checkTimeOut), count(owner, kCount, &checkWait, &root)
    {
    }
    OXF::OMComponentStateOf<CMinTimeManager> root;
    OXF::OMLeafStateOf<CMinTimeManager> waitForStart;
    OXF::OMOrStateOf<CMinTimeManager> checkTimeOut;
    OXF::OMOrStateOf<CMinTimeManager> checkWait;
    OXF::OMLeafStateOf<CMinTimeManager> count;
};

CMinTimeManager::CMinTimeManager(OXF::OMThread* thread)
    : CStepReactive(thread), m_calculationTime("Max Speed calc time (us)", minTimeChannel(), 0),
      m_speedLimit("Speed Max minTime(rpm)", minTimeChannel(), 0), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CMinTimeManager::~CMinTimeManager()
{
    m_tempStops.clear();
    cancelTimeout(m_checkTimeout);
    cancelTimeout(m_waitTimeout);
    cancelTimeout(m_tickTimeout);
    cancelEvents();
}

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
    const auto maxSpeed = static_cast<std::uint32_t>(window->getMaxSpeed());
    if (!m_tempStops.empty() || maxSpeed < m_minSpeed) {
        minTimeInfo("Size TempStops: ", static_cast<std::int32_t>(m_tempStops.size()));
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
    resetTempStop();
    if (window->getMinTimeUs() != 0 && window->isInWindow()) raise(toNewWindow, static_cast<std::int32_t>(window->getMinTimeUs() / 1000));
    OSSI::TimeStamp second = 0;
    OSSI::IOSServiceMGR::getTimeStamp(second);
    const std::int32_t elapsedUs = OSSI::IOSServiceMGR::getElapsedMicroseconds(first, second);
    if (elapsedUs > m_maxCalculationTimeUs) {
        m_maxCalculationTimeUs = elapsedUs;
        m_calculationTime.set(elapsedUs);
    }
    if (m_timingOutput != nullptr) m_timingOutput->setValue(0);
}

void CMinTimeManager::addWindow(CManager2Encoder* window)
{
    if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) m_windows.push_back(window);
}

void CMinTimeManager::removeWindow(CManager2Encoder* window)
{
    std::erase(m_windows, window);
    if (m_limitingWindow == window) m_limitingWindow = nullptr;
    resetTempStop();
}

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
    if (m_waitTimeMs * 1000 < longest) ++m_waitTimeMs;
    minTimeInfo("WaitTimeMs set to ", m_waitTimeMs);
}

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

bool CMinTimeManager::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root, &m_states->waitForStart, &m_states->checkTimeOut, &m_states->checkWait,
                                    &m_states->count};
    return states[state]->isIn();
}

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

// A wait beyond the 32-bit signed range (a remainder that wrapped) is the longest the
// framework takes; the check's own timeout still ends it.
void CMinTimeManager::entryAction(int state)
{
    const auto delay = [](std::uint32_t ms) { return static_cast<std::int32_t>(std::min<std::uint32_t>(ms, 2147483647u)); };
    switch (state) {
    case kCheckTimeOut: m_checkTimeout = scheduleTimeout(delay(m_timeoutMs), nullptr); break;
    case kCheckWait: m_waitTimeout = scheduleTimeout(delay(m_waitTimeMs), nullptr); break;
    case kCount: m_tickTimeout = scheduleTimeout(kTickMs, nullptr); break;
    default: break;
    }
}

void CMinTimeManager::exitAction(int state)
{
    switch (state) {
    case kCheckTimeOut: cancelTimeout(m_checkTimeout); break;
    case kCheckWait: cancelTimeout(m_waitTimeout); break;
    case kCount: cancelTimeout(m_tickTimeout); break;
    default: break;
    }
}

int CMinTimeManager::defaultTransition(int state)
{
    switch (state) {
    case kCheckTimeOut:
        m_elapsed = 0;
        return m_states->checkWait.enterDefault();
    case kCheckWait: return m_states->count.enterDefault();
    default: return m_states->waitForStart.enterDefault();
    }
}

void CMinTimeManager::leaveCheck()
{
    m_states->checkTimeOut.exitState();
}

int CMinTimeManager::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const auto timedOut = [&](const OXF::IOxfTimeout* member) { return is(OXF::OMTimeoutEventId) && event == member; };
    CStates& s = *m_states;
    switch (state) {
    case kWaitForStart:
        if (is(toWantStart)) {
            s.waitForStart.exitState();
            computeWaitTime();
            s.checkTimeOut.enterDefault();
            return eventConsumed;
        }
        break;
    case kCheckTimeOut:
        if (timedOut(m_checkTimeout)) {
            leaveCheck();
            if (m_controller != nullptr) m_controller->startRefuse();
            s.waitForStart.enterDefault();
            return eventConsumed;
        }
        if (is(toCancelStart)) {
            leaveCheck();
            s.waitForStart.enterDefault();
            return eventConsumed;
        }
        break;
    case kCheckWait:
        if (timedOut(m_waitTimeout)) {
            leaveCheck();
            if (m_controller != nullptr) m_controller->startAccept();
            s.waitForStart.enterDefault();
            return eventConsumed;
        }
        if (is(toNewWindow)) {
            s.checkWait.exitState();
            extendWaitTime(static_cast<std::uint32_t>(getEventValue()));
            s.checkWait.enterDefault();
            return eventConsumed;
        }
        break;
    case kCount:
        if (timedOut(m_tickTimeout)) {
            s.count.exitState();
            m_elapsed += kTickMs;
            s.count.enterDefault();
            return eventConsumed;
        }
        break;
    default: break;
    }
    return 0;
}

struct CMinTimeManager::CTempStopControl::CStates {
    explicit CStates(CTempStopControl& owner)
        : root(owner, kRoot), waitMinTime(owner, kWaitMinTime, &root, &root), waitForWindow(owner, kWaitForWindow, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CTempStopControl> root;
    OXF::OMLeafStateOf<CTempStopControl> waitMinTime;
    OXF::OMLeafStateOf<CTempStopControl> waitForWindow;
};

CMinTimeManager::CTempStopControl::CTempStopControl(CMinTimeManager& manager, CManager2Encoder& window, OXF::OMThread* thread)
    : CStepReactive(thread), m_waitTimeMs(window.getMinTimeUs() / 1000), m_window(window), m_manager(manager),
      m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
    tempStopInfo("Register TempStop Window: ", window.getWindowName());
    registerOnWindow(&window, true, false);
    startBehavior();
}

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

bool CMinTimeManager::CTempStopControl::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root, &m_states->waitMinTime, &m_states->waitForWindow};
    return states[state]->isIn();
}

void CMinTimeManager::CTempStopControl::onWindow(const std::string&, bool inWindow, std::int32_t, std::int32_t,
                                                 UMSI::CWindow2ReceiverList*)
{
    if (inWindow) raise(toWindowReached);
}

void CMinTimeManager::CTempStopControl::receive(const MSGI::CMsgTimer&)
{
    raise(toTimeOut);
}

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
    m_set = false;
    m_manager.resetTempStop();
}

void CMinTimeManager::CTempStopControl::entryAction(int) {}

int CMinTimeManager::CTempStopControl::defaultTransition(int)
{
    if (m_window.isInWindow()) {
        setTempStop();
        return m_states->waitMinTime.enterDefault();
    }
    releaseTempStop();
    return m_states->waitForWindow.enterDefault();
}

int CMinTimeManager::CTempStopControl::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (state == kWaitMinTime && event->isTypeOf(toTimeOut)) {
        m_states->waitMinTime.exitState();
        releaseTempStop();
        m_states->waitForWindow.enterDefault();
        return eventConsumed;
    }
    if (state == kWaitForWindow && event->isTypeOf(toWindowReached)) {
        m_states->waitForWindow.exitState();
        setTempStop();
        m_states->waitMinTime.enterDefault();
        return eventConsumed;
    }
    return 0;
}

}  // namespace UMS
