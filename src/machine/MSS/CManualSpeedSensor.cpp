/*
 * Turns the pedal, the start/stop keys, the kickback keys and the speed slider into numbered speed
 * requests and follows the results that come back. The observers' reports store the newest value
 * and raise a trigger; the chart picks the transition, and its actions compute the speed and send
 * the request. A result is checked against the serial of the last request before it moves the
 * chart on. createComponents must run first, then readConfiguration, then initialize, since the
 * later two use the observers without testing for them.
 */
#include "machine/MSS/CManualSpeedSensor.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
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

}  // namespace

// The statechart as its rows; stale hold time-outs never reach them (rootTakeEvent).
struct CManualSpeedSensor::CChart : OXF::OMChartOf<CManualSpeedSensor, CChart> {
    using Trigger = OXF::OMTrigger<S>;

    // Each row gives a state and the state around it. Being in an inner state means being in the
    // outer ones too, so a row on an outer state serves all of them: the loss of the pedal is
    // handled on kFootControlConnected alone, whether the chart waits in kIdle or runs in
    // kMovingRun.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kInactive,                kRoot},
        {kActive,                  kRoot},
        {kStart,                   kActive},
        {kWaitStopConnect,         kActive},
        {kFootControlDisconnected, kActive},
        {kDisconnectedWaitStop,    kFootControlDisconnected},
        {kRunDisconnect,           kFootControlDisconnected},
        {kStop,                    kRunDisconnect},
        {kMoving,                  kRunDisconnect},
        {kRun,                     kMoving},
        {kWaitStop,                kMoving},
        {kKickback,                kRunDisconnect},
        {kButtonPressed,           kRunDisconnect},
        {kFootControlConnected,    kActive},
        {kWaitNullpass,            kFootControlConnected},
        {kWaitConnect,             kFootControlConnected},
        {kRunConnect,              kFootControlConnected},
        {kRunConnectStop,          kRunConnect},
        {kIdle,                    kRunConnectStop},
        {kWaitKickback,            kRunConnectStop},
        {kSendKickKeyCode,         kRunConnectStop},
        {kTestInactive,            kRunConnect},
        {kIn,                      kTestInactive},
        {kWaitInactive,            kTestInactive},
        {kRunConnectMoving,        kRunConnect},
        {kMovingRun,               kRunConnectMoving},
        {kWaitStopFC,              kRunConnectMoving},
        {kMovingWaitStop,          kRunConnectMoving},
        {kRunConnectKickback,      kRunConnect},
        {kButtonPressedNoFunction, kRunConnect},
        {kRunConnectButtonPressed, kRunConnect},
    };
    // Work that must be undone has its counterpart on the exit, so it is undone whichever
    // transition leaves the state. The three states that wait for a hold stop it there. toMSSStop
    // on kActive therefore ends a running hold, the pedal polling and the observers without any
    // action in its own row.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                   entry                           exit
        {kActive,                  {},                             &S::stopObservers},
        {kStart,                   &S::startObservers,             {}},
        {kRunDisconnect,           &S::setPedalToMaximum,          {}},
        {kButtonPressed,           {},                             &S::stopHold},
        {kFootControlConnected,    &S::startPedal,                 &S::stopPedal},
        {kWaitConnect,             &S::startNullPassTimeout,       &S::cancelNullPassTimeout},
        {kWaitKickback,            &S::clearKickbackReleasedEarly, &S::stopHold},
        {kSendKickKeyCode,         &S::reportKickbackKeyPressed,   &S::reportKickbackKeyReleased},
        {kWaitStopFC,              &S::sendStop,                   {}},
        {kButtonPressedNoFunction, &S::showFootControlBox,         &S::closeFootControlBox},
        {kRunConnectButtonPressed, {},                             &S::stopHold},
    };
    // kMoving treats both stop results alike, kRunConnectMoving does not: after toMSSResultStop it
    // goes to kTestInactive, where the pedal must come to rest before it can start again, while
    // toMSSResultStopNozero leads straight to kRunConnectStop. kMovingWaitStop, entered by a key
    // press, has its own row that asks for the pedal's rest after toMSSResultStopNozero as well.
    static constexpr Trigger resultStop{toMSSResultStop, toMSSResultStopNozero};
    static constexpr Trigger notAtRest{toMSS_FC_Undefined, toMSS_FC_Forward, toMSS_FC_Kickback};
    // Leaving the forward range goes to kWaitStopFC, whose entry sends the stop. A pedal that
    // comes forward again before the stop result arrives resumes with a change request instead of
    // a new start.
    static constexpr Trigger leftForward{toMSS_FC_Undefined, toMSS_FC_Kickback, toMSS_FC_Inactive};
    static constexpr Trigger speedInput{toMSS_FC_Forward, toMSSSliderChange};
    static constexpr Trigger kickbackEnd{toMSSKickbackButtonRelease, toMSS_FC_Inactive};
    // Where rows share a source and a trigger, the guarded ones stand before the unguarded
    // fallback, and this order must be kept. When the hold in kWaitKickback ends,
    // hasNoKickbackKeyCode is asked first and leads to a kickback request; then
    // wasKickbackReleasedEarly reports the key's press and release together; otherwise
    // kSendKickKeyCode holds the key pressed until the pedal is at rest.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                  trigger                     guard                         actions                   target
        {kInactive,                toMSSStart,                 {},                           {},                       kActive},
        {kActive,                  toMSSStop,                  {},                           {},                       kInactive},
        {kActive,                  toMSSStart,                 {},                           &S::sendAbort,            OXF::OMStay},
        {kStart,                   toMSS_FC_Disconnect,        {},                           &S::sendStop,             kFootControlDisconnected},
        {kStart,                   toMSS_FC_Connect,           {},                           &S::sendStop,             kWaitStopConnect},
        {kWaitStopConnect,         OXF::OMCompletion,          {},                           {},                       kFootControlConnected},
        {kFootControlDisconnected, OXF::OMDefault,             &S::lastResultWasStart,       {},                       kDisconnectedWaitStop},
        {kFootControlDisconnected, OXF::OMDefault,             {},                           {},                       kRunDisconnect},
        {kFootControlDisconnected, toMSS_FC_Connect,           {},                           &S::sendStop,             kWaitStopConnect},
        {kDisconnectedWaitStop,    resultStop,                 {},                           {},                       kRunDisconnect},
        {kStop,                    toMSSButtonPress,           &S::isStartEnabled,           &S::startKeyHold,         kButtonPressed},
        {kStop,                    toMSSKickbackButton,        {},                           &S::sendKickbackStart,    kKickback},
        {kButtonPressed,           toMSSButtonRelease,         {},                           {},                       kStop},
        {kButtonPressed,           evMSSTimeOut::eventId,      {},                           &S::sendKeyStart,         kMoving},
        {kMoving,                  resultStop,                 {},                           {},                       kStop},
        {kRun,                     toMSSButtonPress,           {},                           &S::sendStop,             kWaitStop},
        {kRun,                     toMSSSliderChange,          {},                           &S::sendChange,           kRun},
        {kKickback,                toMSSKickbackButtonRelease, {},                           &S::sendKickbackEnd,      kKickback},
        {kKickback,                toMSSResultStop,            {},                           {},                       kStop},
        {kFootControlConnected,    toMSS_FC_Disconnect,        {},                           &S::sendStop,             kFootControlDisconnected},
        {kWaitNullpass,            toMSS_FC_Inactive,          {},                           {},                       kWaitConnect},
        {kWaitConnect,             &S::m_pendingTimeout,       {},                           {},                       kRunConnect},
        {kWaitConnect,             notAtRest,                  {},                           {},                       kWaitNullpass},
        {kTestInactive,            toMSS_FC_Inactive,          {},                           {},                       kRunConnectStop},
        {kTestInactive,            toMSSKickbackButton,        {},                           &S::sendKickbackStart,    kRunConnectKickback},
        {kIn,                      OXF::OMCompletion,          &S::isPedalAtRest,            {},                       kRunConnectStop},
        {kIn,                      OXF::OMCompletion,          {},                           {},                       kWaitInactive},
        {kWaitInactive,            notAtRest,                  {},                           {},                       kWaitInactive},
        {kRunConnectStop,          toMSSButtonPress,           &S::mayKeyRunWithFootControl, &S::startKeyHold,         kRunConnectButtonPressed},
        {kRunConnectStop,          toMSSButtonPress,           {},                           {},                       kButtonPressedNoFunction},
        {kRunConnectStop,          toMSS_FC_Forward,           &S::isStartEnabled,           &S::sendPedalStart,       kRunConnectMoving},
        {kRunConnectStop,          toMSSKickbackButton,        &S::isStartEnabled,           &S::sendKickbackStart,    kRunConnectKickback},
        {kIdle,                    toMSS_FC_Kickback,          &S::isStartEnabled,           &S::startKickbackWait,    kWaitKickback},
        {kWaitKickback,            toMSS_FC_Inactive,          {},                           &S::noteKickbackReleased, OXF::OMStay},
        {kWaitKickback,            evMSSTimeOut::eventId,      &S::hasNoKickbackKeyCode,     &S::sendKickbackStart,    kRunConnectKickback},
        {kWaitKickback,            evMSSTimeOut::eventId,      &S::wasKickbackReleasedEarly, {&S::reportKickbackKeyPressed, &S::reportKickbackKeyReleased}, kIdle},
        {kWaitKickback,            evMSSTimeOut::eventId,      {},                           {},                       kSendKickKeyCode},
        {kSendKickKeyCode,         toMSS_FC_Inactive,          {},                           {},                       kIdle},
        {kRunConnectMoving,        toMSSResultStop,            {},                           {},                       kTestInactive},
        {kRunConnectMoving,        toMSSResultStopNozero,      {},                           {},                       kRunConnectStop},
        {kMovingWaitStop,          toMSSResultStopNozero,      {},                           {},                       kTestInactive},
        {kWaitStopFC,              toMSS_FC_Forward,           {},                           &S::sendChange,           kMovingRun},
        {kMovingRun,               toMSSButtonPress,           {},                           &S::sendStop,             kMovingWaitStop},
        {kMovingRun,               leftForward,                {},                           {},                       kWaitStopFC},
        {kMovingRun,               speedInput,                 {},                           &S::sendChange,           kMovingRun},
        {kRunConnectKickback,      kickbackEnd,                {},                           &S::sendKickbackEnd,      kRunConnectKickback},
        {kRunConnectKickback,      toMSSResultStop,            {},                           {},                       kRunConnectStop},
        {kButtonPressedNoFunction, toMSSButtonRelease,         {},                           {},                       kRunConnectStop},
        {kRunConnectButtonPressed, toMSSButtonRelease,         {},                           {},                       kRunConnectStop},
        {kRunConnectButtonPressed, evMSSTimeOut::eventId,      {},                           {&S::setPedalToMaximum, &S::sendKeyStart}, kRunConnectMoving},
    };
};

// The result receiver is built unsubscribed, so no result can reach the chart before initialize
// has started it.
CManualSpeedSensor::CManualSpeedSensor(OXF::OMThread* thread)
    : OMTableReactive(thread), MSSI::CMsgMSSResult::CMsgMSSResultReceiver(NotSubscribed{}),
      m_parameterSet(std::make_unique<PARI::CPublicParamSetPacker>(kParameterSet))
{
    makeChart(CChart::table());
}

// The sources of events are shut before the queue is cleared: the subscription, the timer and the
// time-out end first, then the observers go. cancelEvents comes last so that it also catches what
// was raised while they were being taken down.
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

// The observers get this object to report to; the toggle does not, as onVirtualFunction drives it
// through press and release. The number pairs 32, 33 and 30, 31 must match the cases there, or a
// key's function would fall into the default branch and do nothing.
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

// readConfiguration passes this object to the persistence manager, which reaches the members
// through this method; code that needs the configured values must come after that read.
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

// Carries on after a failure, so one call logs the several problems it may find and still hands
// the observers their inputs and rates. It succeeds only if all six partial results are true.
bool CManualSpeedSensor::readConfiguration()
{
    const bool loaded = m_parameterSet->load();
    if (!loaded) error("The parameter set ", kParameterSet, " could not be loaded");
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    // A null persistence manager counts as a failed read, here and for the object's own values
    // below.
    const bool observer = persistence != nullptr && persistence->readConfiguration(*m_footControl);
    if (!observer) error(CFootControlSensorObserver::kTypeName, " could not be read");
    const bool own = persistence != nullptr && persistence->readConfiguration(*this);
    if (!own) error(kTypeName, " could not be read");
    bool valid = m_footControl->isConfigurationValid();
    // Zero is a valid wait, which startHold handles without the timer; only values above the
    // longest one-shot are refused, so 655350 passes and 655351 does not. m_waitInactiveMs runs on
    // a framework time-out instead and is capped in startNullPassTimeout.
    for (const auto& [name, ms] : {std::pair<const char*, std::uint32_t>{"WaitButtonStartMs", m_waitButtonStartMs},
                                   {"WaitButtonStartEmbMs", m_waitButtonStartEmbMs},
                                   {"WaitToggleStopMs", m_waitToggleStopMs}}) {
        if (ms > kMaxTimerMs) {
            error(kTypeName, ": ", name, " ", ms, " lies above ", kMaxTimerMs);
            valid = false;
        }
    }
    // Unlike the waits above, a polling period of zero is refused.
    if (m_pollingRateMs == 0 || m_pollingRateMs > kMaxTimerMs) {
        error(kTypeName, ": PollingRateMs ", m_pollingRateMs, " lies outside 1 to ", kMaxTimerMs);
        valid = false;
    }
    // The two points come from the read of this object above, so this step must follow it. Each
    // result is stored before they are combined; joining the calls with && would leave the pedal
    // without its input when the connection's fails.
    const bool connection = m_connect->setInput(m_fcConnectPoint);
    const bool pedal = m_footControl->setInput(m_footControlPoint);
    m_connect->setPollingRate(m_pollingRateMs);
    m_footControl->setPollingRate(m_pollingRateMs);
    m_slider->setPollingRate(m_pollingRateMs);
    // The limit keeps even a refused, larger value within the range of the signed cast.
    m_toggle->setWaitToggleStopMs(static_cast<std::int32_t>(std::min(m_waitToggleStopMs, kMaxTimerMs)));
    return loaded && observer && own && valid && connection && pedal;
}

// The chart is started before the results are subscribed to, because a start message that came
// earlier would find no active state to take it.
void CManualSpeedSensor::initialize(SYMI::CConfirmationTokenPtr token)
{
    m_connect->initialize(token);
    m_footControl->initialize(token);
    m_slider->initialize(token);
    // The call stands outside the assertion so that the start does not depend on the assertion's
    // expression being evaluated.
    const bool started = startBehavior();
    QEL_ASSERT(started);
    MSSI::CMsgMSSResult::CMsgMSSResultReceiver::subscribe();
    m_toggle->startBehavior();
    m_slider->setParameterSet(m_parameterSet.get());
}

// The tests allow a call before createComponents has run; the observers that exist all receive the
// same token.
void CManualSpeedSensor::deInit(SYMI::CConfirmationTokenPtr token)
{
    if (m_connect) m_connect->deInit(token);
    if (m_footControl) m_footControl->deInit(token);
    if (m_slider) m_slider->deInit(token);
}

// The observers' reports.

void CManualSpeedSensor::onFootControlConnected(bool connected)
{
    raise(connected ? toMSS_FC_Connect : toMSS_FC_Disconnect);
    // Without a pedal the value stands at its maximum, so the slider alone scales the speed. With
    // one it starts at the minimum, which keeps the speed low until the sensor reports a position.
    m_footControlValue = connected ? pedalMinimum() : pedalMaximum();
}

// Value and range are stored before the trigger is raised, so that an action it sets off computes
// the speed from the new position. They are stored even for a range that has no trigger.
void CManualSpeedSensor::onFootControlSensor(std::uint32_t value, std::int32_t range)
{
    m_footControlValue = value;
    m_footControlRange = range;
    const char* name = range == kInactiveRange  ? "Inactive"
                       : range == kKickbackRange ? "Kickback"
                       : range == kForward       ? "Forward"
                       : range == kUndefined     ? "Undefined"
                                                 : nullptr;
    // A null name marks a range outside the four known ones. Without this return the last branch
    // below would report it as undefined, which counts as a pedal not at rest.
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
    // Until the chart runs there is no state to take the trigger, but the value is kept and enters
    // the first speed that is computed.
    if (chart().root().isIn()) raise(toMSSSliderChange);
}

void CManualSpeedSensor::onVirtualFunction(std::int32_t function)
{
    switch (function) {
    case 32: raise(toMSSButtonPress); break;
    case 33: raise(toMSSButtonRelease); break;
    // One key function gives the chart a whole kickback, press and release, so from kStop it sends
    // the start and then the end without waiting for function 31. That one, the real release of
    // the key, concerns the toggle only.
    case 30:
        raise(toMSSKickbackButton);
        m_toggle->press();
        raise(toMSSKickbackButtonRelease);
        break;
    case 31: m_toggle->release(); break;
    default: break;
    }
}

// Two kinds of message arrive here. States -1, 0, 1, 2 and 8 answer a request and are checked
// against its serial; the others are orders, which take effect whatever their id.
void CManualSpeedSensor::receive(const MSSI::CMsgMSSResult& result)
{
    const std::int32_t state = result.getState();
    if (state == -1 || state == 0 || state == 1 || state == 2 || state == 8) {
        // With 12 as the last serial, ids up to 12 pass, while 13 belongs to a request this object
        // did not record and is dropped. A dropped result leaves m_lastResultState as it was.
        if (result.getId() > m_lastRequestSerial) return;
        m_lastResultState = state;
        // States 1 and 2 both count as a start.
        raise(state == -1 ? toMSSResultAbort : state == 0 ? toMSSResultStop : state == 8 ? toMSSResultStopNozero : toMSSResultStart);
        return;
    }
    m_lastResultState = state;
    switch (state) {
    // If the chart is already in kActive, this makes it send an abort request and stay in its
    // present state.
    case 4: raise(toMSSStart); break;
    case 5:
        m_buttonWithFootControl = false;
        raise(toMSSStop);
        break;
    // Starts the chart as 4 does, but sets the flag first so that it is in place when the trigger
    // is handled. The flag then stays until a 5 clears it; a 4 does not touch it.
    case 7:
        m_buttonWithFootControl = true;
        raise(toMSSStart);
        break;
    // 9 and 10 raise no trigger, so they change no state by themselves. The flag does not outlast
    // an activation: startObservers sets it back to true.
    case 9: m_startEnabled = false; break;
    case 10: m_startEnabled = true; break;
    default: break;
    }
}

// The speed and the requests.

std::uint32_t CManualSpeedSensor::pedalMaximum() const
{
    // Zero while there is no pedal observer; computeSpeed then finds a divisor of zero and gives
    // speed 0.
    return m_footControl ? m_footControl->getMaximum() : 0u;
}

std::uint32_t CManualSpeedSensor::pedalMinimum() const
{
    return m_footControl ? m_footControl->getMinimum() : 0u;
}

// Scales slider and pedal together to a figure of about 0 to 100. With a pedal range of 0 to 1000
// and a slider range of 0 to 100, slider 50 and pedal 500 give 50 * 500 * 100 / 100000 = 25.
// Minimums above zero shrink the divisor, so full travel can exceed 100: with ranges 100 to 1000
// and 10 to 100 it is 10000000 / 99000 = 101.
void CManualSpeedSensor::computeSpeed()
{
    const std::int64_t sliderMax = m_slider ? m_slider->getMaximum() : 100;
    const std::int64_t sliderMin = m_slider ? m_slider->getMinimum() : 0;
    const std::int64_t divisor = static_cast<std::int64_t>(pedalMaximum()) * sliderMax - static_cast<std::int64_t>(pedalMinimum()) * sliderMin;
    // The cast comes first so that the whole product is formed in 64 bits: slider 1000 and pedal
    // 65535 already give 6553500000, which does not fit 32.
    const std::int64_t product = static_cast<std::int64_t>(m_sliderValue) * m_footControlValue * 100;
    // The division drops the fraction. A divisor of zero or less gives speed 0 instead of being
    // divided by, and a quotient too large for 32 bits is held at the largest value instead of
    // wrapping.
    m_speed = divisor > 0 ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(product / divisor, 0, 4294967295LL)) : 0u;
}

// Only the newest serial is kept, as the upper bound that receive checks results against. It is
// stored signed to compare with the result's id, and zero is not a valid serial.
void CManualSpeedSensor::keepSerial(std::uint32_t serial)
{
    QEL_ASSERT(serial != 0);
    m_lastRequestSerial = static_cast<std::int32_t>(serial);
}

// Clearing the speed matters for what follows: when the pedal returns forward in kWaitStopFC,
// sendChange compares with 0 and so sends any speed above it.
void CManualSpeedSensor::sendStop()
{
    m_speed = 0;
    keepSerial(MSSI::CMsgMSSSet::CMsgMSSSetSender::send(std::int32_t{MSSI::eStop}, 0u));
}

// Sends even if the speed is unchanged or 0, unlike sendChange, because the start itself is the
// message.
void CManualSpeedSensor::sendStart(std::int32_t code)
{
    computeSpeed();
    keepSerial(MSSI::CMsgMSSSet::CMsgMSSSetSender::send(code, m_speed));
}

// Sends only if the whole-number speed differs, so small movements cause no traffic. In
// computeSpeed's first example, moving the pedal from 500 to 505 gives 25.25, cut to 25, and
// nothing is sent.
void CManualSpeedSensor::sendChange()
{
    const std::uint32_t old = m_speed;
    computeSpeed();
    if (m_speed != old) keepSerial(MSSI::CMsgMSSSet::CMsgMSSSetSender::send(std::int32_t{MSSI::eChange}, m_speed));
}

// The speed field carries a switch here, 1 for the start and 0 for the end, and not a computed
// speed.
void CManualSpeedSensor::sendKickback(bool start)
{
    m_speed = start ? 1u : 0u;
    keepSerial(MSSI::CMsgMSSSet::CMsgMSSSetSender::send(std::int32_t{MSSI::eKickback}, m_speed));
}

// The serial is deliberately not recorded: a result whose id is above the last recorded request is
// dropped by receive, so the abort's own answer does not move the chart. The speed is left as it
// is.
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
    // Ends any earlier hold and takes a new number, which the time-out of this hold will carry.
    stopHold();
    // A wait of zero skips the timer but still goes through the event queue, so the chart sees the
    // same time-out event as after a real wait.
    if (ms == 0) {
        const bool queued = OMReactive::send(new evMSSTimeOut(m_hold));
        QEL_ASSERT(queued);
        return;
    }
    startOnce(std::min(ms, kMaxTimerMs));
}

// The run mode is read once, at the key press, so a change of mode during the hold does not alter
// its length.
void CManualSpeedSensor::startKeyHold()
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    startHold(runMode == kEmbroideryRunMode ? m_waitButtonStartEmbMs : m_waitButtonStartMs);
}

// Stopping the timer is not enough, as its time-out may already be queued. If hold 5 has queued
// its event and the key is released, the number becomes 6 and rootTakeEvent drops the 5. Without
// the step, a quick second press could take the old event and start before its own wait is over.
void CManualSpeedSensor::stopHold()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    ++m_hold;
}

// The timer's message is turned into an event with the current hold number, so the chart handles
// it in order with the other triggers.
void CManualSpeedSensor::receive(const MSGI::CMsgTimer&)
{
    const bool queued = OMReactive::send(new evMSSTimeOut(m_hold));
    QEL_ASSERT(queued);
}

// A time-out of an earlier hold is dropped before the states see it.
int CManualSpeedSensor::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    // The type is tested first, since only a time-out event may be cast to read its hold number.
    if (event->isTypeOf(evMSSTimeOut::eventId) && static_cast<const evMSSTimeOut*>(event)->hold != m_hold) return eventNotConsumed;
    return CStepReactive::rootTakeEvent();
}

// Forgets the pointer once the framework destroys the time-out, so that a later
// cancelNullPassTimeout or the destructor does not pass on a dangling one. False tells that the
// time-out was not this one.
bool CManualSpeedSensor::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_pendingTimeout) return false;
    m_pendingTimeout = nullptr;
    return true;
}

// The statechart.

void CManualSpeedSensor::startObservers()
{
    // Each activation begins with starting allowed, even if a 9 had forbidden it before.
    m_startEnabled = true;
    m_startStopKeys->activate();
    m_slider->start();
    // The chart stays in kStart until this observer reports whether a pedal is connected; that
    // report chooses the branch.
    m_connect->start();
    m_kickbackKeys->activate();
}

// The pedal is not stopped here, because the exit of kFootControlConnected does that.
void CManualSpeedSensor::stopObservers()
{
    m_startStopKeys->deactivate();
    m_slider->stop();
    m_connect->stop();
    m_kickbackKeys->deactivate();
}

// Polling runs only while the chart is in kFootControlConnected, so without a pedal no position
// overwrites the maximum that stands in for it.
void CManualSpeedSensor::startPedal()
{
    m_footControl->start();
}

void CManualSpeedSensor::stopPedal()
{
    m_footControl->stop();
}

// Makes the slider alone decide the speed: with ranges 0 to 1000 and 0 to 100, slider 60 gives 60.
// A key start with a connected pedal needs this before sendKeyStart, as the resting pedal would
// otherwise pull the speed down.
void CManualSpeedSensor::setPedalToMaximum()
{
    m_footControlValue = pedalMaximum();
}

// The pedal must stay at rest for this whole time before kRunConnect is entered, so a pedal held
// down while being connected cannot start the motor. The cap keeps a large configured value from
// turning negative in the signed cast.
void CManualSpeedSensor::startNullPassTimeout()
{
    m_pendingTimeout = scheduleTimeout(static_cast<std::int32_t>(std::min<std::uint32_t>(m_waitInactiveMs, 2147483647u)), nullptr);
}

// Runs on every exit from kWaitConnect, so a pedal that moves too early has to complete a full new
// wait.
void CManualSpeedSensor::cancelNullPassTimeout()
{
    cancelTimeout(m_pendingTimeout);
}

// The id of the box is kept because closeFootControlBox needs it on leaving the state, which the
// key's release or any outer transition can cause.
void CManualSpeedSensor::showFootControlBox()
{
    m_messageBoxId = static_cast<std::int32_t>(
        UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(std::int32_t{0}, std::string(kFootControlBox)));
}

void CManualSpeedSensor::closeFootControlBox()
{
    UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseSender::send(m_messageBoxId);
}

}  // namespace MSSKZ2
