/*
 * Turns the inputs of the run control into calls of the variant's raise operations and carries out
 * what the variants ask in return: moves, condition checks, scripts, LEDs and answers. A speed
 * sensor request is kept before it is raised, since answers carry its number and the speed formula
 * uses its value. The number of a move is kept likewise, so that the drive's results can be
 * matched to it. Where a result concerns both, the variant hears of it before the machine-state
 * observer, which then passes starts and stops on to the callbacks and the state message.
 */
#include "machine/USC/CUpperShaftControl.h"

#include <algorithm>

#include "machine/USC/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "serialisation/SERI/IFileContainer.h"
#include "serialisation/SERI/Serialize.h"

namespace USC {

namespace {

// Made by the first control and kept for the life of the process.
PARI::CPublicParamSetPacker* s_parameterSet = nullptr;

// Whether the archive holds the member ("archive|member"): the action scripts are optional.
bool hasScript(const std::string& path)
{
    // The part before the bar names the archive, the rest its entry:
    // "startupscripts.zip|_action_stopusc.xml" opens "startupscripts.zip" and looks for
    // "_action_stopusc.xml". A path without a bar counts as no script.
    const std::size_t bar = path.find('|');
    if (bar == std::string::npos) return false;
    MMU::CRcPtr<SERI::IFileContainer> container = SERI::IFileContainer::CFactory::getInstance().getContainer(path.substr(0, bar));
    if (container.isNull()) return false;
    MMU::CRcPtr<FSAI::IFileEnumerator> entries = container->enumerateEntries(path.substr(bar + 1));
    return !entries.isNull() && entries->moveNext();
}

}  // namespace

void CUpperShaftControl::deleteParameterSet()
{
    delete s_parameterSet;
    // Cleared so that isNeedleStopUp falls back to true from here on, and a control constructed
    // later would load the set again.
    s_parameterSet = nullptr;
}

// The kickback window.

CCheckKickbackPosition::~CCheckKickbackPosition()
{
    unregisterWindow("");
}

void CCheckKickbackPosition::watch(const std::string& window, CUpperShaftControl* control)
{
    // Control and name are stored before the registration, so a report delivered from within it
    // would already be matched and passed on.
    m_control = control;
    m_window = window;
    registerWindow(window, 0);
}

void CCheckKickbackPosition::unwatch()
{
    // The empty name marks "not watching": a second call does nothing and receive drops late
    // reports. m_inWindow keeps the last reported value, which isInWindow still returns
    // afterwards.
    if (!m_window.empty()) unregisterWindow(m_window);
    m_window.clear();
}

void CCheckKickbackPosition::receive(const UMSI::CMsgUMSPositionWindowReached& report)
{
    if (m_window.empty() || report.getWindowName() != m_window) return;
    m_inWindow = report.getInWindow();
    if (m_control != nullptr) m_control->onKickbackWindow(m_inWindow);
}

// The machine state.

void CMachineStateObserver::toRun()
{
    // Repeated run results for one run notify only once. Coming from a soft stop counts as a new
    // start and notifies again.
    if (m_state == kRun) return;
    m_state = kRun;
    m_control->notifyStarted();
}

void CMachineStateObserver::toSoftStop()
{
    // A soft stop counts only out of a run; in either stopped state it is ignored.
    if (m_state != kRun) return;
    m_state = kSoftStop;
    m_control->notifyStopped(true);
}

void CMachineStateObserver::toStop()
{
    // Left from a soft stop as well, so a run that first stops softly and then fully gives two
    // notifications, the first with soft true and the second with soft false.
    if (m_state == kStop) return;
    m_state = kStop;
    m_control->notifyStopped(false);
}

// The control.

CUpperShaftControl::CUpperShaftControl()
{
    if (s_parameterSet == nullptr) {
        s_parameterSet = new PARI::CPublicParamSetPacker(kParameterSet);
        s_parameterSet->load();
    }
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    // While this constructor runs, virtual calls on the object reach this class's own versions,
    // even when a variant is being built.
    if (persistence == nullptr || !persistence->readConfiguration(*this)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, kTypeName,
                  " could not be read; the defaults hold");
    }
    // Changes of these parameters arrive in receive and end in raiseChangeMaxSpeed. The needle
    // stop parameter is not among them; isNeedleStopUp reads it from the parameter set when it is
    // needed.
    for (std::int32_t id : {kSewMaxSpeed, kSewSpeedLimit, kQelSpeedLimit, kEbySpeedLimit, kPresserFootSpeedMax}) {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    }
    showBlockedLeds();
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(kFalseItem, false, false);
}

CUpperShaftControl::~CUpperShaftControl()
{
    // The receivers leave first, because the variant's part is already destroyed here and the
    // members go next.
    unsubscribeReceivers();
    // Sent only if this control disabled the start itself, so that its lock does not outlive it.
    if (m_startDisabled) UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender::send(false);
    showBlockedLeds();
    answerTerminated();
    ignoreRunConditions();
    m_kickbackCheck.reset();
    m_observer.reset();
    terminate(m_stopScript);
    terminate(m_startScript);
    terminate(m_kickbackScript);
    terminate(m_resumeScript);
}

void CUpperShaftControl::unsubscribeReceivers()
{
    // Each base has its own leave, so every call must name its receiver. A new receiver base needs
    // its line here too.
    MSSI::CMsgMSSSet::CMsgMSSSetReceiver::leave();
    UMSI::CMsgUMSResult::CMsgUMSResultReceiver::leave();
    CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultReceiver::leave();
    MSSI::CMsgMSSToggleStopPosition::CMsgMSSToggleStopPositionReceiver::leave();
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::leave();
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver::leave();
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    MSGI::CMsgTimer::CMsgTimerReceiver::leave();
}

void CUpperShaftControl::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "MinMSSSpeed", m_minMSSSpeed);
    SERI::stream(context, "PosSpeed", m_posSpeed);
    SERI::stream(context, "FadingSpeed", m_fadingSpeed);
    SERI::stream(context, "WaitStartMs", m_waitStartMs);
    SERI::stream(context, "StopImmediateAtConditionFailed", m_stopImmediateAtConditionFailed);
}

// The interface.

void CUpperShaftControl::disableStart()
{
    m_startDisabled = true;
    UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender::send(true);
    showBlockedLeds();
}

void CUpperShaftControl::enableStart()
{
    m_startDisabled = false;
    UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender::send(false);
    showReadyLeds();
}

void CUpperShaftControl::clearStartedCallback(USCI::IUpperShaftControlCB* callback)
{
    // Compared first, so that a command whose callback has been replaced meanwhile cannot remove
    // its successor's.
    if (m_started == callback) m_started = nullptr;
}

void CUpperShaftControl::clearStoppedCallback(USCI::IUpperShaftControlCB* callback)
{
    if (m_stopped == callback) m_stopped = nullptr;
}

void CUpperShaftControl::setMaxSpeed(std::uint32_t rpm)
{
    // The request is kept unclipped beside the effective maximum: 800 requested under a limit of
    // 600 takes effect as 600, and the 800 remains available for when the limit rises.
    m_requestedMaxSpeed = rpm;
    applyMaxSpeed(rpm);
}

// The speed model.

std::uint32_t CUpperShaftControl::getMSSSpeed()
{
    const std::uint32_t limit = getSpeedLimit();
    if (limit <= m_minMSSSpeed) return limit;
    // Multiplied before dividing, to keep the precision of the integer arithmetic. With a limit of
    // 1005, a minimum of 5 and a demand of 50 this gives 1000 * 50 / 100 + 5 = 505; a demand of 0
    // gives the minimum, 100 the limit.
    return (limit - m_minMSSSpeed) * m_mssValue / 100u + m_minMSSSpeed;
}

void CUpperShaftControl::applyMaxSpeed(std::uint32_t max)
{
    const std::uint32_t old = m_effectiveMaxSpeed;
    std::uint32_t speed = getMSSSpeed();
    const std::uint32_t limit = getSpeedLimit();
    // Stored before the raise below, as runAtSpeed caps the new speed with it.
    m_effectiveMaxSpeed = std::min(max, limit);
    speed = std::min(speed, m_effectiveMaxSpeed);
    // A change is raised only if it matters to the speed. With 600 commanded, a new maximum of 400
    // forces a slowdown. If the maximum rises from 400 to 800, a sensor speed of 700 was held back
    // before and is raised, while one of 300 is not.
    if (m_commandedSpeed > m_effectiveMaxSpeed || speed > old) raiseChangeMaxSpeed();
}

bool CUpperShaftControl::lastValue(std::int32_t id, std::uint32_t& value)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (!PARI::CParameter::hasValueConst(parameter, PARI::CParameter::Temp, true)) return false;
    const PARI::CVariant* variant = parameter->getValue(PARI::CParameter::Temp, true);
    if (variant == nullptr || !variant->isScalar()) return false;
    const std::int32_t number = variant->getLong();
    // A negative parameter becomes 0 rather than a huge unsigned speed. On every false return
    // above, the caller's value stays untouched.
    value = number < 0 ? 0u : static_cast<std::uint32_t>(number);
    return true;
}

bool CUpperShaftControl::isNeedleStopUp() const
{
    if (s_parameterSet == nullptr) return true;
    const MMU::CRcPtr<PARI::CParameter> parameter = s_parameterSet->getParameter(kNeedleStopIsUp);
    if (!PARI::CParameter::hasValue(parameter, PARI::CParameter::Temp, true)) return true;
    const PARI::CVariant* variant = parameter->getValue(PARI::CParameter::Temp, true);
    return variant == nullptr || !variant->isScalar() || variant->getBool();
}

// The moves.

void CUpperShaftControl::move(const std::string& window, bool softStop, std::int32_t direction, std::uint32_t rotations,
                              std::uint32_t speed)
{
    // receive compares the drive's results with this number, so each call makes the results of the
    // previous move count as outdated.
    m_moveNumber = static_cast<std::int32_t>(sendMove(window, softStop, direction, rotations, speed));
}

std::uint32_t CUpperShaftControl::sendMove(const std::string& window, bool softStop, std::int32_t direction,
                                           std::uint32_t rotations, std::uint32_t speed)
{
    return UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender::send(window, softStop, direction, rotations, speed);
}

void CUpperShaftControl::toggleParameter(std::int32_t id)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (!PARI::CParameter::hasValueConst(last, PARI::CParameter::Temp, true)) return;
    // The last delivered parameter is const, so the inverse is set on a clone. It is only a
    // request: a second call before the change has been delivered reads the same old value and
    // asks for the same result again.
    MMU::CRcPtr<PARI::CParameter> request(last->clone());
    request->setTempBool(!last->getValue(PARI::CParameter::Temp, true)->getBool());
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(request);
}

void CUpperShaftControl::runAtSpeed(std::uint32_t rotations)
{
    // Capped again because the effective maximum, set by setMaxSpeed for example, can lie below
    // the sensor's speed. applyMaxSpeed later compares against the value stored here.
    m_commandedSpeed = std::min(getMSSSpeed(), m_effectiveMaxSpeed);
    move("", false, 1, rotations, m_commandedSpeed);
}

void CUpperShaftControl::positionToNeedleStop(bool chooseWindow)
{
    // Without the choice the window kept from earlier is used, such as the one that
    // stopInBigWindow or setNeedleStopWindow left.
    if (chooseWindow) m_needleStopWindow = isNeedleStopUp() ? kNeedleStopTop : kNeedleStopBottom;
    m_commandedSpeed = m_posSpeed;
    move(m_needleStopWindow, false, 1, 1, m_posSpeed);
}

void CUpperShaftControl::stopInBigWindow()
{
    // Not the target of this move but of the positioning after it: positionToNeedleStop(false)
    // then goes to the top.
    m_needleStopWindow = kNeedleStopTop;
    m_commandedSpeed = m_posSpeed;
    // Stopped as a soft stop, so that the drive's answer leads on to the slow positioning.
    move(kBigWindow, true, 0, 0, m_posSpeed);
}

void CUpperShaftControl::moveToNeedleUpSlow()
{
    m_commandedSpeed = m_posSpeed;
    move(kNeedleStopTop, false, 0, 0, kSlowSpeed);
}

void CUpperShaftControl::moveToKickbackNeedleStop()
{
    // Rests on the last report received. A variant without a kickback check counts as outside the
    // window and goes to the bottom stop.
    const bool in = m_kickbackCheck != nullptr && m_kickbackCheck->isInWindow();
    move(in ? kNeedleStopTop : kNeedleStopBottom, false, 1, 0, m_posSpeed);
}

// Answers, LEDs, condition sets.

void CUpperShaftControl::answer(std::int32_t state)
{
    // Carries the number of the request kept last, so an answer must be sent before a newer
    // request is taken in if it is meant for the older one.
    MSSI::CMsgMSSResult::CMsgMSSResultSender::send(m_mssRequest, state);
}

void CUpperShaftControl::answerReady()
{
    answer(MSSI::eActivate);
}

void CUpperShaftControl::showLeds(std::int32_t a, bool onA, std::int32_t b, bool onB, std::int32_t c, bool onC)
{
    // Sent in the order of the arguments: showReadyLeds passes LED 4 last, so it is switched on
    // after 3 and 5 have been switched off.
    KICI::CMsgKICActivateLED::CMsgKICActivateLEDSender::send(a, onA);
    KICI::CMsgKICActivateLED::CMsgKICActivateLEDSender::send(b, onB);
    KICI::CMsgKICActivateLED::CMsgKICActivateLEDSender::send(c, onC);
}

void CUpperShaftControl::checkStartConditions()
{
    // Set before sending, so that a result delivered during the send is already taken as the
    // answer to this check.
    m_checkPending = true;
    CCVI::CMsgCCVCheckConditionSet::CMsgCCVCheckConditionSetSender::send(m_startSet, false);
}

void CUpperShaftControl::checkKickbackConditions()
{
    m_checkPending = true;
    CCVI::CMsgCCVCheckConditionSet::CMsgCCVCheckConditionSetSender::send(m_kickbackSet, false);
}

void CUpperShaftControl::assertRunConditions()
{
    // Leaves m_checkPending alone: with no check waiting, receive reports only a failure of the
    // run set and ignores its success.
    CCVI::CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetSender::send(m_runSet, false);
}

void CUpperShaftControl::assertKickbackConditions()
{
    CCVI::CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetSender::send(m_kickbackSet, false);
}

void CUpperShaftControl::ignoreRunConditions()
{
    CCVI::CMsgCCVIgnoreConditionSet::CMsgCCVIgnoreConditionSetSender::send(m_runSet);
}

void CUpperShaftControl::ignoreKickbackConditions()
{
    CCVI::CMsgCCVIgnoreConditionSet::CMsgCCVIgnoreConditionSetSender::send(m_kickbackSet);
}

void CUpperShaftControl::unsubscribeConditionResults()
{
    CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultReceiver::leave();
}

// Scripts.

void CUpperShaftControl::load(CMDI::CCmdExecuter*& slot, const char* path)
{
    // A missing or unloadable script leaves the slot as it was, and with an empty slot run returns
    // false.
    if (!hasScript(path)) return;
    auto* executer = new CMDI::CCmdExecuter;
    if (executer->loadScript(path)) {
        slot = executer;
    } else {
        executer->terminate();
    }
}

bool CUpperShaftControl::run(CMDI::CCmdExecuter* executer)
{
    // False means that no script was started and no executer callback will follow, so the caller
    // has to go on by itself. After true the outcome arrives as raiseScriptOk or
    // raiseScriptFailed.
    if (executer == nullptr) return false;
    executer->execute(this, false);
    return true;
}

void CUpperShaftControl::abortStartScript()
{
    if (m_startScript != nullptr) m_startScript->setSessionVariable("$abort", 1);
}

void CUpperShaftControl::terminate(CMDI::CCmdExecuter*& slot)
{
    // Executers are given up through terminate, not delete; clearing the slot makes a second call
    // harmless.
    if (slot != nullptr) slot->terminate();
    slot = nullptr;
}

// Notifications.

void CUpperShaftControl::notifyStarted()
{
    if (m_started != nullptr) m_started->machineStarted();
    USCI::CMsgUSCState::CMsgUSCStateSender::send(true, false);
}

void CUpperShaftControl::notifyStopped(bool soft)
{
    if (m_stopped != nullptr) m_stopped->machineStopped(soft);
    USCI::CMsgUSCState::CMsgUSCStateSender::send(false, soft);
}

void CUpperShaftControl::watchKickbackWindow()
{
    // The check exists only if the variant's constructor created it; otherwise watching does
    // nothing.
    if (m_kickbackCheck) m_kickbackCheck->watch(kKickbackWindow, this);
}

void CUpperShaftControl::unwatchKickbackWindow()
{
    if (m_kickbackCheck) m_kickbackCheck->unwatch();
}

bool CUpperShaftControl::isLastMSSRequest(std::int32_t state, std::uint32_t value)
{
    return MSSI::CMsgMSSSet::getLastState() == state && MSSI::CMsgMSSSet::getLastValue() == value;
}

// Inputs.

void CUpperShaftControl::keepRequest(const MSSI::CMsgMSSSet& request)
{
    m_mssRequest = static_cast<std::int32_t>(request.getSession());
    m_mssState = request.getState();
    m_mssValue = request.getValue();
}

void CUpperShaftControl::receive(const MSSI::CMsgMSSSet& request)
{
    // Must come before the switch: the raise operations may answer at once with this number or
    // compute a speed from this value.
    keepRequest(request);
    switch (m_mssState) {
    case MSSI::eAbort: raiseMSSAbort(); break;
    case MSSI::eStop: raiseMSSStop(); break;
    case MSSI::eStartFC:
    case MSSI::eStartSU: raiseMSSStart(); break;
    case MSSI::eChange: raiseMSSChange(); break;
    // One state serves both ends of the kickback: a value other than 0 begins it, 0 ends it.
    case MSSI::eKickback: m_mssValue != 0 ? raiseMSSKickback() : raiseMSSKickbackEnd(); break;
    case MSSI::eStopNozero: raiseMSSStopNozero(); break;
    default:
        // Not a request of the protocol: noted and dropped.
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CMsgMSSSet State ", m_mssState,
                  " is no request; dropped");
        break;
    }
}

void CUpperShaftControl::receive(const UMSI::CMsgUMSResult& result)
{
    const std::int32_t id = result.getId();
    const std::int32_t state = result.getState();
    const std::int32_t reason = result.getReason();
    if (id == m_moveNumber) {
        if (state == -1) {
            // Lost control is the one result of the own move that the observer is not told, so its
            // state stays as it was.
            if (reason == 3) {
                raiseUMSControlLost();
            } else {
                raiseUMSResultStop();
                if (m_observer) m_observer->toStop();
            }
        } else if (state == 0) {
            if (reason == 5) {
                raiseUMSResultSoftStop();
                if (m_observer) m_observer->toSoftStop();
            } else {
                raiseUMSResultStop();
                if (m_observer) m_observer->toStop();
            }
        } else if (state == 1) {
            if (m_observer) m_observer->toRun();
        }
    }
    // A full stop of a later move also counts as a stop. With move number 7 kept, a result for 8
    // with state 0 and reason 2 is raised, while its soft stop (reason 5) is not; results for 6
    // are ignored altogether.
    if (id > m_moveNumber && state == 0 && reason != 5) {
        raiseUMSResultStop();
        if (m_observer) m_observer->toStop();
    }
}

void CUpperShaftControl::receive(const CCVI::CMsgCCVConditionSetResult& result)
{
    const std::string& name = result.getConditionName();
    // A start or kickback set of the run set's name is told apart by the check that waits.
    const bool checked = name == m_startSet || name == m_kickbackSet;
    // By default the start and run sets are both "USC_Default". While a check waits, a result of
    // that name answers the check, good or bad; otherwise it belongs to the asserted run set and
    // only a failure counts. A kickback set with a name of its own takes this branch in either
    // case.
    if (checked && (m_checkPending || name != m_runSet)) {
        // Cleared before the raise, since the variant may start the next check from within it and
        // that check's flag would otherwise be lost.
        m_checkPending = false;
        result.getOk() ? raiseConditionsOk() : raiseConditionsFailed();
    } else if (name == m_runSet && !result.getOk()) {
        raiseConditionsFailed();
    }
}

void CUpperShaftControl::receive(const PARI::CMsgPARParameterChanged& change)
{
    switch (change.getParameterId()) {
    case kSewMaxSpeed:
    case kSewSpeedLimit:
    case kQelSpeedLimit:
    case kEbySpeedLimit:
    case kPresserFootSpeedMax: raiseChangeMaxSpeed(); break;
    default: break;
    }
}

void CUpperShaftControl::receive(const MACI::CMsgMACSystemModeChanged& mode)
{
    // Going from one submode to another calls onEnterSubmode again without a leave between, so
    // variants must accept repeated entries.
    mode.getSubMode() != 0 ? onEnterSubmode() : onLeaveSubmode();
}

}  // namespace USC
