/*
 * Checks mode requests, posts them as events and lets a table-driven statechart carry them out.
 * The state and the guards decide only when an event is taken, so a request that passed the first
 * check can still be refused. Once a change is accepted, m_current already holds the target, while
 * m_beforeChange keeps the mode to fall back to if the start block is denied. The answer to that
 * block returns as an event as well, matched by the serial in m_awaitedDisable. initialize() has
 * to start the statechart before requests can take effect.
 */
#include "machine/MAC/CModeController.h"

#include <atomic>
#include <string>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/MAC/MACEvents.h"
#include "machine/MAC/TraceChannel.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/SYMEvents.h"
#include "system/SYMI/IChangeRunModeCB.h"

namespace MAC {

namespace {

using TCSI::Category::Default;

// Shared by all controllers and reachable through static methods; being atomic, it can be read and
// reset from any thread. 0 means that no sub-mode has been chosen yet.
std::atomic<std::int32_t> s_lastStitchRegulatorSubMode{0};

// This is a run mode, the next two are sub-modes. The 6 occurs in both numberings, so 6/6 is run
// mode 6 with sub-mode 6, and the constants must not be swapped.
constexpr std::int32_t kStitchRegulator = 6;
constexpr std::int32_t kFreeHand = 5;
constexpr std::int32_t kKmtSewing = 6;

// Both texts start with a space because they are appended to a mode's name, as in "Changing
// Runmode to previous Mode is not allowed - ...".
const char* const kPendingLock = " is not allowed - pending CMsgAllowChangeRunMode(false)";
const char* const kInProgress = " is not possible while a mode-change is in progress";

// The triggers of the statechart.
constexpr std::int16_t kRequest = evMACEnterRunMode::eventId;
constexpr std::int16_t kInitialRequest = evMACEnterInitialRunMode::eventId;
constexpr std::int16_t kBackRunMode = evMACEnterPreviousRunMode::eventId;
constexpr std::int16_t kBack = evMACEnterPreviousMode::eventId;
// The only trigger that leads from ChangingMode to InMode; without it a change stays in progress
// and further mode requests are refused.
constexpr std::int16_t kSystemDone = evMACSystemManagerDone::eventId;
constexpr std::int16_t kTerminate = SYM::evSYMTerminate::eventId;
// The two outcomes of blocking a motor start. Both OkForModeChange and OkForTermination wait for
// one of them.
constexpr std::int16_t kRestricted = evMACRestrictionSet::eventId;
constexpr std::int16_t kNotRestricted = evMACRestrictionNotSet::eventId;

CSystemMode modeOf(const CModeEventData& data)
{
    return CSystemMode{data.runMode, data.subMode};
}

}  // namespace

// The statechart as its rows.
struct CModeController::CChart : OXF::OMChartOf<CModeController, CChart> {
    // Each row gives a state and its parent, in the order of the enum State. The parent matters
    // for the transitions: the rows of setInitialMode also serve wait, chageToUICalibration and
    // UICalibrationActive.
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {working,              ROOT},
        {setInitialMode,       working},
        {wait,                 setInitialMode},
        {chageToUICalibration, setInitialMode},
        {UICalibrationActive,  setInitialMode},
        {InMode,               working},
        {OkForModeChange,      working},
        {ChangingMode,         working},
        {OkForTermination,     working},
        {Terminate,            ROOT},
    };
    // InMode is entered after a completed change, a cancelled change and a refused termination, so
    // its entry is the one place that lifts the start block for all three. The presser-foot rule
    // comes last because it may request the next change.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state               entry                                                                       exit
        {chageToUICalibration, &S::switchMode,                                                             {}},
        {InMode,               {&S::liftStartRestriction, &S::clearBackRequest, &S::applyPresserFootRule}, &S::restrictStartUnlessEnding},
        {ChangingMode,         &S::switchMode,                                                             {}},
        {Terminate,            {&S::liftStartRestriction, &S::endSystemUnlessEnding},                      {}},
    };
    // For one source and trigger the guarded rows stand before the unguarded one, which takes what
    // the guards leave. In InMode with mode 0/0, a request for 0/0 is only announced again, a
    // request for 1/0 pushes 0/0 and goes on to OkForModeChange, and a request that meets a lock
    // is refused.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                         trigger                                  guard                       actions                                                target
        {wait,                            kInitialRequest,                         &S::isCalibrationRequest,   &S::takeRequestedMode,                                 chageToUICalibration},
        {chageToUICalibration,            kSystemDone,                             {},                         {},                                                    UICalibrationActive},
        {setInitialMode,                  kInitialRequest,                         {},                         &S::takeRequestedMode,                                 ChangingMode},
        {setInitialMode,                  kRequest,                                {},                         &S::refuseRequestedMode,                               OXF::OMStay},
        {setInitialMode,                  {kBackRunMode, kBack},                   {},                         &S::refuseNoMode,                                      OXF::OMStay},
        {InMode,                          kTerminate,                              {},                         {},                                                    OkForTermination},
        {InMode,                          kInitialRequest,                         {},                         &S::takeRequestedMode,                                 OkForModeChange},
        {InMode,                          kBackRunMode,                            &S::hasNoPreviousMode,      {},                                                    OXF::OMStay},
        {InMode,                          kBackRunMode,                            {},                         &S::takePreviousRunMode,                               OkForModeChange},
        {InMode,                          kBack,                                   &S::hasNoPreviousMode,      {&S::warnNoPreviousMode, &S::refuseNoMode},            OXF::OMStay},
        {InMode,                          kBack,                                   {},                         &S::takePreviousMode,                                  OkForModeChange},
        {InMode,                          kRequest,                                &S::isCurrentModeRequested, &S::announceRequestedMode,                             OXF::OMStay},
        {InMode,                          kRequest,                                &S::isChangeAllowed,        &S::pushAndTakeRequestedMode,                          OkForModeChange},
        {InMode,                          kRequest,                                {},                         &S::refuseNotAllowed,                                  OXF::OMStay},
        // A change in progress refuses every further request, in the words of its state.
        {{OkForModeChange, ChangingMode}, kRequest,                                {},                         {&S::warnRunModeInProgress, &S::refuseRequestedMode},  OXF::OMStay},
        {{OkForModeChange, ChangingMode}, kBackRunMode,                            {},                         {&S::warnPreviousRunModeInProgress, &S::refuseNoMode}, OXF::OMStay},
        {{OkForModeChange, ChangingMode}, kBack,                                   {},                         {&S::warnPreviousModeInProgress, &S::refuseNoMode},    OXF::OMStay},
        {OkForModeChange,                 kRestricted,                             {},                         {},                                                    ChangingMode},
        {OkForModeChange,                 kNotRestricted,                          {},                         &S::cancelChange,                                      InMode},
        {ChangingMode,                    kSystemDone,                             {},                         &S::announceCurrentMode,                               InMode},
        {OkForTermination,                kRestricted,                             {},                         {},                                                    Terminate},
        {OkForTermination,                kNotRestricted,                          {},                         &S::warnCannotTerminate,                               InMode},
        // Every request waits for the end.
        {OkForTermination,                {kRequest, kInitialRequest, kBack},      {},                         {},                                                    OXF::OMStay},
        {OkForTermination,                {kBackRunMode, kTerminate, kSystemDone}, {},                         {},                                                    OXF::OMStay},
    };
};

CModeController::CModeController(OXF::OMThread* thread) : OMReactive(thread)
{
    QEL_ASSERT(thread != nullptr);
    makeChart(CChart::table());
    // Subscribed before initialize() starts the statechart, which is why receive() tests m_started
    // before it applies the foot rule.
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kPresserFootInstalled, true);
}

CModeController::~CModeController()
{
    // Terminate is reached through terminate() once the start block is set, or through
    // onSystemEnding(). After a failed start m_started is still false, so the check passes then as
    // well.
    QEL_ASSERT(!m_started || isIn(Terminate));
}

std::int32_t CModeController::getLastStitchRegulatorSubMode()
{
    return s_lastStitchRegulatorSubMode.load();
}

void CModeController::resetLastStitchRegulatorSubMode()
{
    s_lastStitchRegulatorSubMode.store(0);
}

// Requests.

void CModeController::allowChangeRunMode(bool allow)
{
    // Locks are counted, not switched: after two calls with false, one call with true leaves the
    // count at 1 and changes stay locked. A surplus true must not take the count below 0, or the
    // next false would not lock.
    if (!allow) {
        ++m_pendingDisallows;
    } else if (m_pendingDisallows > 0) {
        --m_pendingDisallows;
    } else {
        warn("Unlocking mode changes without a pending lock is ignored");
    }
}

void CModeController::changeToPreviousMode()
{
    requestBack<evMACEnterPreviousMode>("Mode");
}

void CModeController::changeToPreviousRunMode()
{
    requestBack<evMACEnterPreviousRunMode>("RunMode");
}

template <class Event>
void CModeController::requestBack(const char* what)
{
    // The target is known only when the stack is popped in the statechart, so the refusal carries
    // kNoSystemMode instead of a mode.
    if (m_pendingDisallows > 0) {
        warn(std::string("Changing Runmode to previous ") + what + kPendingLock);
        refuse(kNoSystemMode);
        return;
    }
    sendOrFail(new Event);
}

void CModeController::terminate()
{
    // Locks of mode changes are not consulted here. From InMode the event leads to
    // OkForTermination, where the start block decides whether the system may end.
    sendOrFail(new SYM::evSYMTerminate);
}

void CModeController::changeSystemMode(std::int32_t runMode, std::int32_t subMode)
{
    CSystemMode mode{runMode, subMode};
    // The range check comes before the lock check, so a mode that does not exist is reported as
    // such even while changes are locked. checkEnterable() has already sent the refusal.
    if (!checkEnterable(mode)) return;
    if (m_pendingDisallows > 0) {
        warn("Changing Runmode to " + mode.getName() + kPendingLock);
        refuse(mode);
        return;
    }
    if (mode.subMode == kFreeHand || mode.subMode == kKmtSewing) s_lastStitchRegulatorSubMode.store(mode.subMode);
    if (mode.runMode == kStitchRegulator && mode.subMode == 0) {
        // Without the sensor foot the presser-foot rule would leave the stitch regulator for
        // Sewing at once: the way back goes there directly, and the stitch regulation is not
        // asked to regulate with a foot it reported absent.
        if (isFootKnownAbsent()) {
            mode = CSystemMode{0, 0};
        } else {
            // With 5 as the last sub-mode, a request for 6/0 becomes 6/5. If none was chosen yet
            // it stays 6/0, and applyPresserFootRule() moves it on to 6/6 when the foot is
            // installed.
            mode.subMode = s_lastStitchRegulatorSubMode.load();
        }
    }
    // Only posted here: a change may be in progress or a lock may be set by the time the event is
    // taken, so isChangeAllowed() looks at the locks again.
    sendOrFail(new evMACEnterRunMode(mode.runMode, mode.subMode));
}

bool CModeController::isFootKnownAbsent()
{
    const MMU::CRcPtrConst<PARI::CParameter> foot = PARI::CMsgPARParameterChanged::getLastParameter(kPresserFootInstalled);
    // True needs a published value that is false. While nothing has been published the foot counts
    // as unknown, not absent, and a request for 6/0 keeps its last sub-mode.
    return PARI::CParameter::hasValueConst(foot, PARI::CParameter::Temp, true) && !foot->getValue(PARI::CParameter::Temp, true)->getBool();
}

// A start-up mode that cannot be entered would leave the machine without any mode: Sewing is
// taken instead. A stitch-regulator sub-mode chosen at the start is the last one as much as a
// requested one, so that the stitch regulator without sub-mode comes back to it.
void CModeController::requestInitialMode(std::int32_t runMode, std::int32_t subMode)
{
    CSystemMode mode{runMode, subMode};
    // For 7/0 checkEnterable() sends the not-set message for 7/0, and the start then goes on with
    // 0/0.
    if (!checkEnterable(mode)) mode = CSystemMode{0, 0};
    if (mode.subMode == kFreeHand || mode.subMode == kKmtSewing) s_lastStitchRegulatorSubMode.store(mode.subMode);
    // A lock only gives a Warning here. Refusing would leave the statechart in setInitialMode,
    // where ordinary and back requests are refused too.
    if (m_pendingDisallows > 0) {
        warn("Start-up mode " + mode.getName() + " is taken although " + std::to_string(m_pendingDisallows) +
             " lock(s) of mode changes are pending");
    }
    sendOrFail(new evMACEnterInitialRunMode(mode.runMode, mode.subMode));
}

void CModeController::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    // The value of m_modeMaster at this moment is registered, so setModeMaster() has to come
    // before this step.
    SYM::CSystemMGR::instance().registerModeMaster(m_modeMaster);
    m_started = startBehavior();
    if (!m_started) token->fail();
}

void CModeController::onSystemEnding()
{
    if (!m_started || isIn(Terminate)) return;
    // Must be set before the two calls below: leaving InMode would otherwise block the motor
    // start, and entering Terminate would ask the system manager to terminate again. A second call
    // returns above because Terminate is already active.
    m_systemEnding = true;
    chart().state(working).exitState();
    chart().state(Terminate).enterDefault();
}

// Messages.

void CModeController::receive(const MACI::CMsgMACChangeSystemMode& message)
{
    changeSystemMode(message.getRunMode(), message.getSubMode());
}

void CModeController::receive(const MACI::CMsgMACChangeToPreviousSystemMode&)
{
    changeToPreviousMode();
}

void CModeController::receive(const MACI::CMsgMACLockSystemMode& message)
{
    // The message says "lock", the method takes "allow", hence the negation: Lock = true adds a
    // lock.
    allowChangeRunMode(!message.getLock());
}

void CModeController::receive(const MACI::CMsgMACUnlockAndChangeToPreviousSystemMode&)
{
    // Unlocking comes first, or the sender's own lock would refuse the way back. With two locks
    // pending one remains, and the request is still refused.
    allowChangeRunMode(true);
    changeToPreviousMode();
}

// Only the answer to this controller's own disable counts; the drive answers every party's.
void CModeController::receive(const UMSI::CMsgUMSDisableStartResult& message)
{
    // 0 means that no answer is awaited. The serial is cleared before the event is posted, so a
    // repeated answer with the same id has no effect; an unknown state leaves it in place, and a
    // later valid answer still counts.
    if (m_awaitedDisable == 0 || static_cast<std::uint32_t>(message.getId()) != m_awaitedDisable) return;
    switch (message.getState()) {
    case 0:
        m_awaitedDisable = 0;
        sendOrFail(new evMACRestrictionSet);
        break;
    case 1:
        m_awaitedDisable = 0;
        sendOrFail(new evMACRestrictionNotSet);
        break;
    default: warn("CMsgUMSDisableStartResult with the unknown State " + std::to_string(message.getState()) + " is ignored");
    }
}

void CModeController::receive(const PARI::CMsgPARParameterChanged& message)
{
    if (message.getParameterId() != kPresserFootInstalled) return;
    if (!PARI::CParameter::hasValueConst(message.getParameter(), PARI::CParameter::Temp, true)) return;
    // In other states nothing is lost, because entering InMode applies the rule with the last
    // published value.
    if (m_started && isIn(InMode)) applyPresserFootRule();
}

// Helpers.

bool CModeController::checkEnterable(const CSystemMode& mode)
{
    if (mode.isEnterable()) return true;
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Error, Default, "Mode change to run mode ", mode.runMode,
              ", sub-mode ", mode.subMode, " is refused: the system has no such mode");
    // The refusal is sent here, so a caller that gets false must not send another one.
    refuse(mode);
    return false;
}

void CModeController::refuse(const CSystemMode& mode)
{
    MACI::CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetSender::send(mode.runMode, mode.subMode);
}

void CModeController::announce(const CSystemMode& mode)
{
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender::send(mode.runMode, mode.subMode);
}

void CModeController::warn(const std::string& text) const
{
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Warning, Default, text);
}

void CModeController::restrictStart()
{
    // Has to run while m_current is still the mode being left, before the transition's action
    // replaces it with the target; cancelChange() restores this copy.
    m_beforeChange = m_current;
    // Without a receiver nobody would answer the disable, and the statechart would wait in
    // OkForModeChange or OkForTermination for good. The block then counts as set at once.
    if (UMSI::CMsgUMSDisableStart::getReceiverCount() > 0) {
        m_awaitedDisable = UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender::send(true);
    } else {
        sendOrFail(new evMACRestrictionSet);
    }
}

void CModeController::liftStartRestriction()
{
    // An answer to the earlier disable that arrives from now on is stale; with 0 here receive()
    // ignores it.
    m_awaitedDisable = 0;
    UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender::send(false);
}

void CModeController::switchMode()
{
    // m_current is already the target here: the transition's action, or the one that left InMode,
    // has set it.
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Info, Default, "Switching to mode '", m_current.getName(), "'");
    SYM::CSystemMGR::instance().receiveEvChangeRunMode(static_cast<SYMI::ERunModes>(m_current.runMode),
                                                       static_cast<SYMI::ESYMISubModes>(m_current.subMode), m_modeMaster);
}

void CModeController::applyPresserFootRule()
{
    // Asking while locked would make changeSystemMode() send a refusal for a change that nobody
    // requested.
    if (m_pendingDisallows > 0) return;
    const MMU::CRcPtrConst<PARI::CParameter> foot = PARI::CMsgPARParameterChanged::getLastParameter(kPresserFootInstalled);
    if (!PARI::CParameter::hasValueConst(foot, PARI::CParameter::Temp, true)) return;
    const bool installed = foot->getValue(PARI::CParameter::Temp, true)->getBool();
    // The stitch regulator without sub-mode (none chosen yet) has no run control: with the
    // foot it sews regulated, as from Sewing.
    const bool withoutSubMode = m_current.runMode == kStitchRegulator && m_current.subMode == 0;
    // Foot installed: 0/0, 1/0 and 6/0 go to 6/6, while 6/5 stays. Foot absent: run mode 6 goes to
    // 0/0. Other run modes are left alone. Neither result meets a condition again, so the rule
    // comes to rest when InMode is entered with the new mode.
    if (installed && (m_current.runMode == 0 || m_current.runMode == 1 || withoutSubMode)) {
        changeSystemMode(kStitchRegulator, kKmtSewing);
    } else if (!installed && m_current.runMode == kStitchRegulator) {
        changeToSewing();
    }
}

// Entries are taken off until one leaves the current run mode; the last one taken is entered.
void CModeController::takePreviousRunMode()
{
    // The row guarded by hasNoPreviousMode() stands before this action's row, so the stack holds
    // at least one entry. From 2/3 with 2/1 on top of 0/0, 2/1 is dropped and 0/0 is entered.
    CSystemMode taken = m_previous.pop();
    while (taken.runMode == m_current.runMode && !m_previous.empty()) taken = m_previous.pop();
    m_current = taken;
    m_backRequest = true;
}

// The statechart.

CSystemMode CModeController::requestedMode() const
{
    // Valid only while one of the two request events is being handled. An action or guard of a row
    // with another trigger must not call it, since the last line takes the event for an
    // evMACEnterRunMode.
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evMACEnterInitialRunMode::eventId)) return modeOf(OXF::takenEvent<evMACEnterInitialRunMode>(*this));
    return modeOf(OXF::takenEvent<evMACEnterRunMode>(*this));
}

void CModeController::pushAndTakeRequestedMode()
{
    // Pushed before m_current is overwritten, so that the way back leads to the mode being left.
    // Start-up requests use takeRequestedMode() instead and leave no entry.
    m_previous.push(m_current);
    m_current = requestedMode();
}

void CModeController::takePreviousMode()
{
    m_current = m_previous.pop();
    // Tells cancelChange() that the target came from the stack and has to go back there if the
    // motor start cannot be blocked.
    m_backRequest = true;
}

void CModeController::refuseNotAllowed()
{
    // As isAllowed() admits every change, this is reached when a lock was set after
    // changeSystemMode() had posted the request.
    const CSystemMode mode = requestedMode();
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Error, Default, "Mode change from '", m_current.getName(), "' to '",
              mode.getName(), "' is not allowed!");
    refuse(mode);
}

void CModeController::warnNoPreviousMode()
{
    warn("Can't switch to previous mode (we are still in the first mode yet)");
}

void CModeController::warnRunModeInProgress()
{
    warn("Mode Change to " + requestedMode().getName() + kInProgress);
}

void CModeController::warnPreviousRunModeInProgress()
{
    // One row serves both OkForModeChange and ChangingMode, so the wording is chosen here by the
    // active state.
    warn(std::string(isIn(OkForModeChange) ? "Mode Change to previous run mode" : "Change Mode to previous RunMode") + kInProgress);
}

void CModeController::warnPreviousModeInProgress()
{
    warn(std::string(isIn(OkForModeChange) ? "Mode Change to previous mode" : "Change Mode to previous Mode") + kInProgress);
}

void CModeController::warnCannotTerminate()
{
    warn("Can't terminate (main motor is running)");
}

// The change is called off: the mode before it is the current one again.
void CModeController::cancelChange()
{
    warn("Can't switch mode (main motor is running)");
    // m_current is still the refused target here, so the message and the push must come before it
    // is restored. Going back from 1/0 to 0/0 with the motor running reports 0/0 as not set, puts
    // 0/0 back on the stack and leaves 1/0 current. The following entry into InMode clears
    // m_backRequest.
    refuse(m_current);
    if (m_backRequest) m_previous.push(m_current);
    m_current = m_beforeChange;
}

// Leaving for the end of the system needs no start restriction.
void CModeController::restrictStartUnlessEnding()
{
    if (!m_systemEnding) restrictStart();
}

void CModeController::endSystemUnlessEnding()
{
    // After terminate() the system manager still has to be told; after onSystemEnding() the system
    // is already ending.
    if (!m_systemEnding) SYM::CSystemMGR::instance().terminate();
}

bool CModeController::isChangeAllowed() const
{
    // The lock count is read again because it may have changed between posting the request and
    // taking the event.
    return m_pendingDisallows == 0 && m_whiteList.isAllowed(m_current.runMode, requestedMode().runMode);
}

}  // namespace MAC
