#include "machine/MSS/CManualSpeedSensor.h"

#include <algorithm>

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "machine/MSS/InputObservers.h"
#include "machine/MSS/KeyObservers.h"
#include "machine/MSS/MSSEvents.h"
#include "machine/MSS/TraceChannel.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace MSSKZ2 {

namespace {

// The longest one-shot of the message timer.
constexpr std::uint32_t kMaxTimerMs = 655350;

template <class... Items>
void error(const Items&... items)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, items...);
}

template <class Leaf>
using Leaf_ = OXF::OMLeafStateOf<Leaf>;

}  // namespace

struct CManualSpeedSensor::CStates {
    using S = CManualSpeedSensor;
    explicit CStates(S& o)
        : root(o, kRoot), inactive(o, kInactive, &root, &root), active(o, kActive, &root), start(o, kStart, &active, &root),
          waitStopConnect(o, kWaitStopConnect, &active, &root), footControlDisconnected(o, kFootControlDisconnected, &active),
          disconnectedWaitStop(o, kDisconnectedWaitStop, &footControlDisconnected, &root),
          runDisconnect(o, kRunDisconnect, &footControlDisconnected), stop(o, kStop, &runDisconnect, &root),
          moving(o, kMoving, &runDisconnect), run(o, kRun, &moving, &root), waitStop(o, kWaitStop, &moving, &root),
          kickback(o, kKickback, &runDisconnect, &root), buttonPressed(o, kButtonPressed, &runDisconnect, &root),
          footControlConnected(o, kFootControlConnected, &active), waitNullpass(o, kWaitNullpass, &footControlConnected, &root),
          waitConnect(o, kWaitConnect, &footControlConnected, &root), runConnect(o, kRunConnect, &footControlConnected),
          runConnectStop(o, kRunConnectStop, &runConnect), idle(o, kIdle, &runConnectStop, &root),
          waitKickback(o, kWaitKickback, &runConnectStop, &root), sendKickKeyCode(o, kSendKickKeyCode, &runConnectStop, &root),
          testInactive(o, kTestInactive, &runConnect), in(o, kIn, &testInactive, &root),
          waitInactive(o, kWaitInactive, &testInactive, &root), runConnectMoving(o, kRunConnectMoving, &runConnect),
          movingRun(o, kMovingRun, &runConnectMoving, &root), waitStopFC(o, kWaitStopFC, &runConnectMoving, &root),
          movingWaitStop(o, kMovingWaitStop, &runConnectMoving, &root),
          runConnectKickback(o, kRunConnectKickback, &runConnect, &root),
          buttonPressedNoFunction(o, kButtonPressedNoFunction, &runConnect, &root),
          runConnectButtonPressed(o, kRunConnectButtonPressed, &runConnect, &root)
    {
    }
    OXF::OMState& operator[](int state)
    {
        OXF::OMState* states[] = {&root,
                                  &inactive,
                                  &active,
                                  &start,
                                  &waitStopConnect,
                                  &footControlDisconnected,
                                  &disconnectedWaitStop,
                                  &runDisconnect,
                                  &stop,
                                  &moving,
                                  &run,
                                  &waitStop,
                                  &kickback,
                                  &buttonPressed,
                                  &footControlConnected,
                                  &waitNullpass,
                                  &waitConnect,
                                  &runConnect,
                                  &runConnectStop,
                                  &idle,
                                  &waitKickback,
                                  &sendKickKeyCode,
                                  &testInactive,
                                  &in,
                                  &waitInactive,
                                  &runConnectMoving,
                                  &movingRun,
                                  &waitStopFC,
                                  &movingWaitStop,
                                  &runConnectKickback,
                                  &buttonPressedNoFunction,
                                  &runConnectButtonPressed};
        static_assert(std::size(states) == kStateCount);
        return *states[state];
    }
    OXF::OMComponentStateOf<S> root;
    Leaf_<S> inactive;
    OXF::OMOrStateOf<S> active;
    Leaf_<S> start;
    Leaf_<S> waitStopConnect;
    OXF::OMOrStateOf<S> footControlDisconnected;
    Leaf_<S> disconnectedWaitStop;
    OXF::OMOrStateOf<S> runDisconnect;
    Leaf_<S> stop;
    OXF::OMOrStateOf<S> moving;
    Leaf_<S> run;
    Leaf_<S> waitStop;
    Leaf_<S> kickback;
    Leaf_<S> buttonPressed;
    OXF::OMOrStateOf<S> footControlConnected;
    Leaf_<S> waitNullpass;
    Leaf_<S> waitConnect;
    OXF::OMOrStateOf<S> runConnect;
    OXF::OMOrStateOf<S> runConnectStop;
    Leaf_<S> idle;
    Leaf_<S> waitKickback;
    Leaf_<S> sendKickKeyCode;
    OXF::OMOrStateOf<S> testInactive;
    Leaf_<S> in;
    Leaf_<S> waitInactive;
    OXF::OMOrStateOf<S> runConnectMoving;
    Leaf_<S> movingRun;
    Leaf_<S> waitStopFC;
    Leaf_<S> movingWaitStop;
    Leaf_<S> runConnectKickback;
    Leaf_<S> buttonPressedNoFunction;
    Leaf_<S> runConnectButtonPressed;
};

CManualSpeedSensor::CManualSpeedSensor(OXF::OMThread* thread)
    : CStepReactive(thread), MSSI::CMsgMSSResult::CMsgMSSResultReceiver(NotSubscribed{}),
      m_parameterSet(std::make_unique<PARI::CPublicParamSetPacker>(kParameterSet)), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CManualSpeedSensor::~CManualSpeedSensor()
{
    MSSI::CMsgMSSResult::CMsgMSSResultReceiver::unsubscribe();
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    cancelTimeout(m_pendingTimeout);
    m_toggle.reset();
    m_kickbackKeys.reset();
    m_slider.reset();
    m_startStopKeys.reset();
    m_footControl.reset();
    m_connect.reset();
    cancelEvents();
}

bool CManualSpeedSensor::createComponents()
{
    OXF::OMThread* thread = getThread();
    m_connect = std::make_unique<CFootControlConnectObserver>(this, thread);
    m_footControl = std::make_unique<CFootControlSensorObserver>(this, thread);
    m_startStopKeys = std::make_unique<CVFMObserver>(32, 33, this, thread);
    m_slider = std::make_unique<CStartStopSensorObserver>(this, thread);
    m_kickbackKeys = std::make_unique<CVFMObserver>(30, 31, this, thread);
    m_toggle = std::make_unique<CChangeNeedleStopPosition>(thread);
    return true;
}

void CManualSpeedSensor::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "IOPointFCConnect", m_fcConnectPoint);
    SERI::stream(context, "IOPointFootControl", m_footControlPoint);
    SERI::stream(context, "WaitButtonStartMs", m_waitButtonStartMs);
    SERI::stream(context, "WaitButtonStartEmbMs", m_waitButtonStartEmbMs);
    SERI::stream(context, "WaitInactiveMs", m_waitInactiveMs);
    SERI::stream(context, "PollingRateMs", m_pollingRateMs);
    SERI::stream(context, "WaitToggleStopMs", m_waitToggleStopMs);
    SERI::stream(context, "KickBackKeyCode", m_kickBackKeyCode);
}

bool CManualSpeedSensor::readConfiguration()
{
    const bool loaded = m_parameterSet->load();
    if (!loaded) error("The parameter set ", kParameterSet, " could not be loaded");
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    const bool observer = persistence != nullptr && persistence->readConfiguration(*m_footControl);
    if (!observer) error(CFootControlSensorObserver::kTypeName, " could not be read");
    const bool own = persistence != nullptr && persistence->readConfiguration(*this);
    if (!own) error(kTypeName, " could not be read");
    bool valid = m_footControl->isConfigurationValid();
    for (const auto& [name, ms] : {std::pair<const char*, std::uint32_t>{"WaitButtonStartMs", m_waitButtonStartMs},
                                   {"WaitButtonStartEmbMs", m_waitButtonStartEmbMs},
                                   {"WaitToggleStopMs", m_waitToggleStopMs}}) {
        if (ms > kMaxTimerMs) {
            error(kTypeName, ": ", name, " ", ms, " lies above ", kMaxTimerMs);
            valid = false;
        }
    }
    if (m_pollingRateMs == 0 || m_pollingRateMs > kMaxTimerMs) {
        error(kTypeName, ": PollingRateMs ", m_pollingRateMs, " lies outside 1 to ", kMaxTimerMs);
        valid = false;
    }
    const bool connection = m_connect->setInput(m_fcConnectPoint);
    const bool pedal = m_footControl->setInput(m_footControlPoint);
    m_connect->setPollingRate(m_pollingRateMs);
    m_footControl->setPollingRate(m_pollingRateMs);
    m_slider->setPollingRate(m_pollingRateMs);
    m_toggle->setWaitToggleStopMs(static_cast<std::int32_t>(std::min(m_waitToggleStopMs, kMaxTimerMs)));
    return loaded && observer && own && valid && connection && pedal;
}

void CManualSpeedSensor::initialize(SYMI::CConfirmationTokenPtr token)
{
    m_connect->initialize(token);
    m_footControl->initialize(token);
    m_slider->initialize(token);
    const bool started = startBehavior();
    QEL_ASSERT(started);
    MSSI::CMsgMSSResult::CMsgMSSResultReceiver::subscribe();
    m_toggle->startBehavior();
    m_slider->setParameterSet(m_parameterSet.get());
}

void CManualSpeedSensor::deInit(SYMI::CConfirmationTokenPtr token)
{
    if (m_connect) m_connect->deInit(token);
    if (m_footControl) m_footControl->deInit(token);
    if (m_slider) m_slider->deInit(token);
}

bool CManualSpeedSensor::startBehavior()
{
    QEL_ASSERT(getThread() != OXF::OMMainThread::instance(false));
    return OMReactive::startBehavior();
}

// The observers' reports.

void CManualSpeedSensor::onFootControlConnected(bool connected)
{
    raise(connected ? toMSS_FC_Connect : toMSS_FC_Disconnect);
    m_footControlValue = connected ? pedalMinimum() : pedalMaximum();
}

void CManualSpeedSensor::onFootControlSensor(std::uint32_t value, std::int32_t range)
{
    m_footControlValue = value;
    m_footControlRange = range;
    const char* name = range == kInactiveRange  ? "Inactive"
                       : range == kKickbackRange ? "Kickback"
                       : range == kForward       ? "Forward"
                       : range == kUndefined     ? "Undefined"
                                                 : nullptr;
    if (name == nullptr) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "FootControlSensor ", name);
    raise(range == kInactiveRange  ? toMSS_FC_Inactive
          : range == kKickbackRange ? toMSS_FC_Kickback
          : range == kForward       ? toMSS_FC_Forward
                                    : toMSS_FC_Undefined);
}

void CManualSpeedSensor::onSliderChanged(std::uint32_t value)
{
    m_sliderValue = value;
    if (m_states->root.isIn()) raise(toMSSSliderChange);
}

void CManualSpeedSensor::onVirtualFunction(std::int32_t function)
{
    switch (function) {
    case 32: raise(toMSSButtonPress); break;
    case 33: raise(toMSSButtonRelease); break;
    case 30:
        raise(toMSSKickbackButton);
        m_toggle->press();
        raise(toMSSKickbackButtonRelease);
        break;
    case 31: m_toggle->release(); break;
    default: break;
    }
}

void CManualSpeedSensor::receive(const MSSI::CMsgMSSResult& result)
{
    const std::int32_t state = result.getState();
    if (state == -1 || state == 0 || state == 1 || state == 2 || state == 8) {
        if (result.getId() > m_lastRequestSerial) return;
        m_lastResultState = state;
        raise(state == -1 ? toMSSResultAbort : state == 0 ? toMSSResultStop : state == 8 ? toMSSResultStopNozero : toMSSResultStart);
        return;
    }
    m_lastResultState = state;
    switch (state) {
    case 4: raise(toMSSStart); break;
    case 5:
        m_buttonWithFootControl = false;
        raise(toMSSStop);
        break;
    case 7:
        m_buttonWithFootControl = true;
        raise(toMSSStart);
        break;
    case 9: m_startEnabled = false; break;
    case 10: m_startEnabled = true; break;
    default: break;
    }
}

// The speed and the requests.

std::uint32_t CManualSpeedSensor::pedalMaximum() const
{
    return m_footControl ? m_footControl->getMaximum() : 0u;
}

std::uint32_t CManualSpeedSensor::pedalMinimum() const
{
    return m_footControl ? m_footControl->getMinimum() : 0u;
}

void CManualSpeedSensor::computeSpeed()
{
    const std::int64_t sliderMax = m_slider ? m_slider->getMaximum() : 100;
    const std::int64_t sliderMin = m_slider ? m_slider->getMinimum() : 0;
    const std::int64_t divisor = static_cast<std::int64_t>(pedalMaximum()) * sliderMax - static_cast<std::int64_t>(pedalMinimum()) * sliderMin;
    const std::int64_t product = static_cast<std::int64_t>(m_sliderValue) * m_footControlValue * 100;
    m_speed = divisor > 0 ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(product / divisor, 0, 4294967295LL)) : 0u;
}

void CManualSpeedSensor::keepSerial(std::uint32_t serial)
{
    QEL_ASSERT(serial != 0);
    m_lastRequestSerial = static_cast<std::int32_t>(serial);
}

void CManualSpeedSensor::sendStop()
{
    m_speed = 0;
    keepSerial(MSSI::CMsgMSSSet::CMsgMSSSetSender::send(std::int32_t{MSSI::eStop}, 0u));
}

void CManualSpeedSensor::sendStart(std::int32_t code)
{
    computeSpeed();
    keepSerial(MSSI::CMsgMSSSet::CMsgMSSSetSender::send(code, m_speed));
}

void CManualSpeedSensor::sendChange()
{
    const std::uint32_t old = m_speed;
    computeSpeed();
    if (m_speed != old) keepSerial(MSSI::CMsgMSSSet::CMsgMSSSetSender::send(std::int32_t{MSSI::eChange}, m_speed));
}

void CManualSpeedSensor::sendKickback(bool start)
{
    m_speed = start ? 1u : 0u;
    keepSerial(MSSI::CMsgMSSSet::CMsgMSSSetSender::send(std::int32_t{MSSI::eKickback}, m_speed));
}

void CManualSpeedSensor::sendAbort()
{
    MSSI::CMsgMSSSet::CMsgMSSSetSender::send(std::int32_t{MSSI::eAbort}, m_speed);
}

void CManualSpeedSensor::reportKickbackKey(bool pressed)
{
    KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender::send(static_cast<std::int32_t>(m_kickBackKeyCode), pressed);
}

// The hold timer.

void CManualSpeedSensor::startHold(std::uint32_t ms)
{
    stopHold();
    if (ms == 0) {
        const bool queued = OMReactive::send(new evMSSTimeOut(m_hold));
        QEL_ASSERT(queued);
        return;
    }
    startOnce(std::min(ms, kMaxTimerMs));
}

void CManualSpeedSensor::startKeyHold()
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    startHold(runMode == kEmbroideryRunMode ? m_waitButtonStartEmbMs : m_waitButtonStartMs);
}

void CManualSpeedSensor::stopHold()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    ++m_hold;
}

void CManualSpeedSensor::receive(const MSGI::CMsgTimer&)
{
    const bool queued = OMReactive::send(new evMSSTimeOut(m_hold));
    QEL_ASSERT(queued);
}

bool CManualSpeedSensor::isHoldTimeOut() const
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    return event->isTypeOf(evMSSTimeOut::eventId) && static_cast<const evMSSTimeOut*>(event)->hold == m_hold;
}

bool CManualSpeedSensor::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_pendingTimeout) return false;
    m_pendingTimeout = nullptr;
    return true;
}

// The statechart.

bool CManualSpeedSensor::isIn(State state) const
{
    return (*m_states)[state].isIn();
}

void CManualSpeedSensor::startObservers()
{
    m_startEnabled = true;
    m_startStopKeys->activate();
    m_slider->start();
    m_connect->start();
    m_kickbackKeys->activate();
}

void CManualSpeedSensor::stopObservers()
{
    m_startStopKeys->deactivate();
    m_slider->stop();
    m_connect->stop();
    m_kickbackKeys->deactivate();
}

void CManualSpeedSensor::entryAction(int state)
{
    switch (state) {
    case kStart: startObservers(); break;
    case kRunDisconnect: m_footControlValue = pedalMaximum(); break;
    case kFootControlConnected: m_footControl->start(); break;
    case kWaitConnect:
        m_pendingTimeout = scheduleTimeout(static_cast<std::int32_t>(std::min<std::uint32_t>(m_waitInactiveMs, 2147483647u)), nullptr);
        break;
    case kWaitKickback: m_kickbackReleasedEarly = false; break;
    case kSendKickKeyCode: reportKickbackKey(true); break;
    case kWaitStopFC: sendStop(); break;
    case kButtonPressedNoFunction:
        m_messageBoxId = static_cast<std::int32_t>(
            UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(std::int32_t{0}, std::string(kFootControlBox)));
        break;
    default: break;
    }
}

void CManualSpeedSensor::exitAction(int state)
{
    switch (state) {
    case kActive: stopObservers(); break;
    case kFootControlConnected: m_footControl->stop(); break;
    case kWaitConnect: cancelTimeout(m_pendingTimeout); break;
    case kSendKickKeyCode: reportKickbackKey(false); break;
    case kButtonPressedNoFunction: UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseSender::send(m_messageBoxId); break;
    // A hold left by any transition ends with its timer.
    case kButtonPressed:
    case kRunConnectButtonPressed:
    case kWaitKickback: stopHold(); break;
    default: break;
    }
}

int CManualSpeedSensor::defaultTransition(int state)
{
    CStates& s = *m_states;
    switch (state) {
    case kActive: return s.start.enterDefault();
    case kFootControlDisconnected:
        return (m_lastResultState == 1 || m_lastResultState == 2) ? s.disconnectedWaitStop.enterDefault() : s.runDisconnect.enterDefault();
    case kRunDisconnect: return s.stop.enterDefault();
    case kMoving: return s.run.enterDefault();
    case kFootControlConnected: return s.waitNullpass.enterDefault();
    case kRunConnect: return s.runConnectStop.enterDefault();
    case kRunConnectStop: return s.idle.enterDefault();
    case kTestInactive: return s.in.enterDefault();
    case kRunConnectMoving: return s.movingRun.enterDefault();
    default: return s.inactive.enterDefault();
    }
}

int CManualSpeedSensor::go(int from, int to)
{
    (*m_states)[from].exitState();
    (*m_states)[to].enterDefault();
    complete();
    return eventConsumed;
}

void CManualSpeedSensor::complete()
{
    if (isIn(kWaitStopConnect)) go(kWaitStopConnect, kFootControlConnected);
    else if (isIn(kIn)) m_footControlRange == kInactiveRange ? go(kTestInactive, kRunConnectStop) : go(kIn, kWaitInactive);
}

int CManualSpeedSensor::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const bool resultStop = is(toMSSResultStop) || is(toMSSResultStopNozero);
    const bool notAtRest = is(toMSS_FC_Undefined) || is(toMSS_FC_Forward) || is(toMSS_FC_Kickback);
    switch (state) {
    case kInactive:
        if (is(toMSSStart)) return go(kInactive, kActive);
        break;
    case kActive:
        if (is(toMSSStop)) return go(kActive, kInactive);
        if (is(toMSSStart)) {
            sendAbort();
            return eventConsumed;
        }
        break;
    case kStart:
        if (is(toMSS_FC_Disconnect)) {
            sendStop();
            return go(kStart, kFootControlDisconnected);
        }
        if (is(toMSS_FC_Connect)) {
            sendStop();
            return go(kStart, kWaitStopConnect);
        }
        break;
    case kFootControlDisconnected:
        if (is(toMSS_FC_Connect)) {
            sendStop();
            return go(kFootControlDisconnected, kWaitStopConnect);
        }
        break;
    case kDisconnectedWaitStop:
        if (resultStop) return go(kDisconnectedWaitStop, kRunDisconnect);
        break;
    case kStop:
        if (is(toMSSButtonPress) && m_startEnabled) {
            (*m_states)[kStop].exitState();
            startKeyHold();
            (*m_states)[kButtonPressed].enterDefault();
            return eventConsumed;
        }
        if (is(toMSSKickbackButton)) {
            sendKickback(true);
            return go(kStop, kKickback);
        }
        break;
    case kButtonPressed:
        if (is(toMSSButtonRelease)) return go(kButtonPressed, kStop);
        if (isHoldTimeOut()) {
            (*m_states)[kButtonPressed].exitState();
            sendStart(MSSI::eStartSU);
            (*m_states)[kMoving].enterDefault();
            return eventConsumed;
        }
        break;
    case kMoving:
        if (resultStop) return go(kMoving, kStop);
        break;
    case kRun:
        if (is(toMSSButtonPress)) {
            sendStop();
            return go(kRun, kWaitStop);
        }
        if (is(toMSSSliderChange)) {
            sendChange();
            return go(kRun, kRun);
        }
        break;
    case kKickback:
        if (is(toMSSKickbackButtonRelease)) {
            sendKickback(false);
            return go(kKickback, kKickback);
        }
        if (is(toMSSResultStop)) return go(kKickback, kStop);
        break;
    case kFootControlConnected:
        if (is(toMSS_FC_Disconnect)) {
            sendStop();
            return go(kFootControlConnected, kFootControlDisconnected);
        }
        break;
    case kWaitNullpass:
        if (is(toMSS_FC_Inactive)) return go(kWaitNullpass, kWaitConnect);
        break;
    case kWaitConnect:
        if (is(OXF::OMTimeoutEventId) && m_pendingTimeout != nullptr && event == m_pendingTimeout) return go(kWaitConnect, kRunConnect);
        if (notAtRest) return go(kWaitConnect, kWaitNullpass);
        break;
    case kTestInactive:
        if (is(toMSS_FC_Inactive)) return go(kTestInactive, kRunConnectStop);
        if (is(toMSSKickbackButton)) {
            sendKickback(true);
            return go(kTestInactive, kRunConnectKickback);
        }
        break;
    case kWaitInactive:
        if (notAtRest) return go(kWaitInactive, kWaitInactive);
        break;
    case kRunConnectStop:
        if (is(toMSSButtonPress)) {
            if (m_buttonWithFootControl && m_startEnabled) {
                (*m_states)[kRunConnectStop].exitState();
                startKeyHold();
                (*m_states)[kRunConnectButtonPressed].enterDefault();
                return eventConsumed;
            }
            return go(kRunConnectStop, kButtonPressedNoFunction);
        }
        if (is(toMSS_FC_Forward) && m_startEnabled) {
            (*m_states)[kRunConnectStop].exitState();
            sendStart(MSSI::eStartFC);
            (*m_states)[kRunConnectMoving].enterDefault();
            return eventConsumed;
        }
        if (is(toMSSKickbackButton) && m_startEnabled) {
            sendKickback(true);
            return go(kRunConnectStop, kRunConnectKickback);
        }
        break;
    case kIdle:
        if (is(toMSS_FC_Kickback) && m_startEnabled) {
            (*m_states)[kIdle].exitState();
            startHold(kKickbackWaitMs);
            (*m_states)[kWaitKickback].enterDefault();
            return eventConsumed;
        }
        break;
    case kWaitKickback:
        if (is(toMSS_FC_Inactive)) {
            m_kickbackReleasedEarly = true;
            return eventConsumed;
        }
        if (isHoldTimeOut()) {
            if (m_kickBackKeyCode == 0) {
                (*m_states)[kWaitKickback].exitState();
                sendKickback(true);
                (*m_states)[kRunConnectKickback].enterDefault();
                return eventConsumed;
            }
            if (m_kickbackReleasedEarly) {
                (*m_states)[kWaitKickback].exitState();
                reportKickbackKey(true);
                reportKickbackKey(false);
                (*m_states)[kIdle].enterDefault();
                return eventConsumed;
            }
            return go(kWaitKickback, kSendKickKeyCode);
        }
        break;
    case kSendKickKeyCode:
        if (is(toMSS_FC_Inactive)) return go(kSendKickKeyCode, kIdle);
        break;
    case kRunConnectMoving:
        if (is(toMSSResultStop)) return go(kRunConnectMoving, kTestInactive);
        if (is(toMSSResultStopNozero)) return go(kRunConnectMoving, kRunConnectStop);
        break;
    case kMovingWaitStop:
        if (is(toMSSResultStopNozero)) return go(kMovingWaitStop, kTestInactive);
        break;
    case kWaitStopFC:
        if (is(toMSS_FC_Forward)) {
            (*m_states)[kWaitStopFC].exitState();
            sendChange();
            (*m_states)[kMovingRun].enterDefault();
            return eventConsumed;
        }
        break;
    case kMovingRun:
        if (is(toMSSButtonPress)) {
            sendStop();
            return go(kMovingRun, kMovingWaitStop);
        }
        if (is(toMSS_FC_Undefined) || is(toMSS_FC_Kickback) || is(toMSS_FC_Inactive)) return go(kMovingRun, kWaitStopFC);
        if (is(toMSS_FC_Forward) || is(toMSSSliderChange)) {
            sendChange();
            return go(kMovingRun, kMovingRun);
        }
        break;
    case kRunConnectKickback:
        if (is(toMSSKickbackButtonRelease) || is(toMSS_FC_Inactive)) {
            sendKickback(false);
            return go(kRunConnectKickback, kRunConnectKickback);
        }
        if (is(toMSSResultStop)) return go(kRunConnectKickback, kRunConnectStop);
        break;
    case kButtonPressedNoFunction:
        if (is(toMSSButtonRelease)) return go(kButtonPressedNoFunction, kRunConnectStop);
        break;
    case kRunConnectButtonPressed:
        if (is(toMSSButtonRelease)) return go(kRunConnectButtonPressed, kRunConnectStop);
        if (isHoldTimeOut()) {
            (*m_states)[kRunConnectButtonPressed].exitState();
            m_footControlValue = pedalMaximum();
            sendStart(MSSI::eStartSU);
            (*m_states)[kRunConnectMoving].enterDefault();
            return eventConsumed;
        }
        break;
    default: break;
    }
    return 0;
}

}  // namespace MSSKZ2
