#include "machine/MAC/CModeController.h"

#include <atomic>
#include <string>

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/MAC/MACEvents.h"
#include "machine/MAC/TraceChannel.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/SYMEvents.h"
#include "system/SYMI/IChangeRunModeCB.h"

namespace MAC {

namespace {

using TCSI::Category::Default;

std::atomic<std::int32_t> s_lastStitchRegulatorSubMode{0};

constexpr std::int32_t kStitchRegulator = 6;
constexpr std::int32_t kFreeHand = 5;
constexpr std::int32_t kKmtSewing = 6;

const char* const kPendingLock = " is not allowed - pending CMsgAllowChangeRunMode(false)";
const char* const kInProgress = " is not possible while a mode-change is in progress";

CSystemMode modeOf(const CModeEventData& data)
{
    return CSystemMode{data.runMode, data.subMode};
}

}  // namespace

using ModeControllerLeaf = OXF::OMLeafStateOf<CModeController>;
using ModeControllerOr = OXF::OMOrStateOf<CModeController>;

class CModeController_ROOT final : public OXF::OMComponentStateOf<CModeController> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CModeController_working final : public ModeControllerOr { using ModeControllerOr::ModeControllerOr; };
class CModeController_setInitialMode final : public ModeControllerOr { using ModeControllerOr::ModeControllerOr; };
class CModeController_wait final : public ModeControllerLeaf { using ModeControllerLeaf::ModeControllerLeaf; };
class CModeController_chageToUICalibration final : public ModeControllerLeaf { using ModeControllerLeaf::ModeControllerLeaf; };
class CModeController_UICalibrationActive final : public ModeControllerLeaf { using ModeControllerLeaf::ModeControllerLeaf; };
class CModeController_InMode final : public ModeControllerLeaf { using ModeControllerLeaf::ModeControllerLeaf; };
class CModeController_OkForModeChange final : public ModeControllerLeaf { using ModeControllerLeaf::ModeControllerLeaf; };
class CModeController_ChangingMode final : public ModeControllerLeaf { using ModeControllerLeaf::ModeControllerLeaf; };
class CModeController_OkForTermination final : public ModeControllerLeaf { using ModeControllerLeaf::ModeControllerLeaf; };
class CModeController_Terminate final : public ModeControllerLeaf { using ModeControllerLeaf::ModeControllerLeaf; };

CModeController::CModeController(OXF::OMThread* thread) : OMReactive(thread)
{
    QEL_ASSERT(thread != nullptr);
    auto* root = new CModeController_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    auto* workingState = new CModeController_working(*this, working, root);
    m_states[working] = workingState;
    auto* initial = new CModeController_setInitialMode(*this, setInitialMode, workingState);
    m_states[setInitialMode] = initial;
    m_states[wait] = new CModeController_wait(*this, wait, initial, root);
    m_states[chageToUICalibration] = new CModeController_chageToUICalibration(*this, chageToUICalibration, initial, root);
    m_states[UICalibrationActive] = new CModeController_UICalibrationActive(*this, UICalibrationActive, initial, root);
    m_states[InMode] = new CModeController_InMode(*this, InMode, workingState, root);
    m_states[OkForModeChange] = new CModeController_OkForModeChange(*this, OkForModeChange, workingState, root);
    m_states[ChangingMode] = new CModeController_ChangingMode(*this, ChangingMode, workingState, root);
    m_states[OkForTermination] = new CModeController_OkForTermination(*this, OkForTermination, workingState, root);
    m_states[Terminate] = new CModeController_Terminate(*this, Terminate, root, root);
    setRootState(root);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kPresserFootInstalled, true);
}

CModeController::~CModeController()
{
    QEL_ASSERT(!m_started || isIn(Terminate));
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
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
    if (m_pendingDisallows > 0) {
        warn(std::string("Changing Runmode to previous ") + what + kPendingLock);
        refuse(kNoSystemMode);
        return;
    }
    sendOrFail(new Event);
}

void CModeController::terminate()
{
    sendOrFail(new SYM::evSYMTerminate);
}

void CModeController::changeSystemMode(std::int32_t runMode, std::int32_t subMode)
{
    CSystemMode mode{runMode, subMode};
    if (!checkEnterable(mode)) return;
    if (m_pendingDisallows > 0) {
        warn("Changing Runmode to " + mode.getName() + kPendingLock);
        refuse(mode);
        return;
    }
    if (mode.subMode == kFreeHand || mode.subMode == kKmtSewing) s_lastStitchRegulatorSubMode.store(mode.subMode);
    if (mode.runMode == kStitchRegulator && mode.subMode == 0) mode.subMode = s_lastStitchRegulatorSubMode.load();
    sendOrFail(new evMACEnterRunMode(mode.runMode, mode.subMode));
}

// A start-up mode that cannot be entered would leave the machine without any mode: Sewing is
// taken instead.
void CModeController::requestInitialMode(std::int32_t runMode, std::int32_t subMode)
{
    CSystemMode mode{runMode, subMode};
    if (!checkEnterable(mode)) mode = CSystemMode{0, 0};
    if (m_pendingDisallows > 0) {
        warn("Start-up mode " + mode.getName() + " is taken although " + std::to_string(m_pendingDisallows) +
             " lock(s) of mode changes are pending");
    }
    sendOrFail(new evMACEnterInitialRunMode(mode.runMode, mode.subMode));
}

void CModeController::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    SYM::CSystemMGR::instance().registerModeMaster(m_modeMaster);
    m_started = startBehavior();
    if (!m_started) token->fail();
}

void CModeController::onSystemEnding()
{
    if (!m_started || isIn(Terminate)) return;
    m_systemEnding = true;
    m_states[working]->exitState();
    m_states[Terminate]->enterDefault();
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
    allowChangeRunMode(!message.getLock());
}

void CModeController::receive(const MACI::CMsgMACUnlockAndChangeToPreviousSystemMode&)
{
    allowChangeRunMode(true);
    changeToPreviousMode();
}

// Only the answer to this controller's own disable counts; the drive answers every party's.
void CModeController::receive(const UMSI::CMsgUMSDisableStartResult& message)
{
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
    if (m_started && isIn(InMode)) applyPresserFootRule();
}

// Helpers.

bool CModeController::checkEnterable(const CSystemMode& mode)
{
    if (mode.isEnterable()) return true;
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Error, Default, "Mode change to run mode ", mode.runMode,
              ", sub-mode ", mode.subMode, " is refused: the system has no such mode");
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
    m_beforeChange = m_current;
    if (UMSI::CMsgUMSDisableStart::getReceiverCount() > 0) {
        m_awaitedDisable = UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender::send(true);
    } else {
        sendOrFail(new evMACRestrictionSet);
    }
}

void CModeController::liftStartRestriction()
{
    m_awaitedDisable = 0;
    UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender::send(false);
}

void CModeController::switchMode()
{
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Info, Default, "Switching to mode '", m_current.getName(), "'");
    SYM::CSystemMGR::instance().receiveEvChangeRunMode(static_cast<SYMI::ERunModes>(m_current.runMode),
                                                       static_cast<SYMI::ESYMISubModes>(m_current.subMode), m_modeMaster);
}

void CModeController::applyPresserFootRule()
{
    if (m_pendingDisallows > 0) return;
    const MMU::CRcPtrConst<PARI::CParameter> foot = PARI::CMsgPARParameterChanged::getLastParameter(kPresserFootInstalled);
    if (!PARI::CParameter::hasValueConst(foot, PARI::CParameter::Temp, true)) return;
    const bool installed = foot->getValue(PARI::CParameter::Temp, true)->getBool();
    if (installed && (m_current.runMode == 0 || m_current.runMode == 1)) {
        changeSystemMode(kStitchRegulator, kKmtSewing);
    } else if (!installed && m_current.runMode == kStitchRegulator) {
        changeToSewing();
    }
}

// Entries are taken off until one leaves the current run mode; the last one taken is entered.
void CModeController::takePreviousRunMode()
{
    CSystemMode taken = m_previous.pop();
    while (taken.runMode == m_current.runMode && !m_previous.empty()) taken = m_previous.pop();
    m_current = taken;
    m_backRequest = true;
}

// The statechart.

bool CModeController::isIn(State state) const
{
    return m_states[state]->isIn();
}

bool CModeController::isEvent(std::int16_t id) const
{
    return getCurrentEvent()->isTypeOf(id);
}

template <class Action>
int CModeController::transition(State from, Action action, State to)
{
    m_states[from]->exitState();
    action();
    m_states[to]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

int CModeController::stay() const
{
    return OXF::IOxfReactive::eventConsumed;
}

void CModeController::entryAction(int state)
{
    switch (state) {
    case InMode:
        liftStartRestriction();
        m_backRequest = false;
        applyPresserFootRule();
        break;
    case ChangingMode:
    case chageToUICalibration: switchMode(); break;
    case Terminate:
        liftStartRestriction();
        if (!m_systemEnding) SYM::CSystemMGR::instance().terminate();
        break;
    default: break;
    }
}

// Leaving for the end of the system needs no start restriction.
void CModeController::exitAction(int state)
{
    if (state == InMode && !m_systemEnding) restrictStart();
}

int CModeController::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[working]->enterDefault();
    case working: return m_states[setInitialMode]->enterDefault();
    case setInitialMode: return m_states[wait]->enterDefault();
    default: return 0;
    }
}

int CModeController::takeEventIn(int state)
{
    switch (state) {
    case wait:
        if (isEvent(evMACEnterInitialRunMode::eventId)) {
            const CSystemMode mode = modeOf(*static_cast<const evMACEnterInitialRunMode*>(getCurrentEvent()));
            if (mode.runMode == 5) return transition(wait, [&] { m_current = mode; }, chageToUICalibration);
        }
        return 0;
    case chageToUICalibration:
        if (isEvent(evMACSystemManagerDone::eventId)) return transition(chageToUICalibration, [] {}, UICalibrationActive);
        return 0;
    case setInitialMode: return takeInSetInitialMode();
    case InMode: return takeInInMode();
    case OkForModeChange:
    case ChangingMode: return takeInChange(static_cast<State>(state));
    case OkForTermination: return takeInOkForTermination();
    default: return 0;
    }
}

int CModeController::takeInSetInitialMode()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (isEvent(evMACEnterInitialRunMode::eventId)) {
        const CSystemMode mode = modeOf(*static_cast<const evMACEnterInitialRunMode*>(event));
        return transition(setInitialMode, [&] { m_current = mode; }, ChangingMode);
    }
    if (isEvent(evMACEnterRunMode::eventId)) {
        refuse(modeOf(*static_cast<const evMACEnterRunMode*>(event)));
        return stay();
    }
    if (isEvent(evMACEnterPreviousRunMode::eventId) || isEvent(evMACEnterPreviousMode::eventId)) {
        refuse(kNoSystemMode);
        return stay();
    }
    return 0;
}

int CModeController::takeInInMode()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (isEvent(SYM::evSYMTerminate::eventId)) return transition(InMode, [] {}, OkForTermination);
    if (isEvent(evMACEnterInitialRunMode::eventId)) {
        const CSystemMode mode = modeOf(*static_cast<const evMACEnterInitialRunMode*>(event));
        return transition(InMode, [&] { m_current = mode; }, OkForModeChange);
    }
    if (isEvent(evMACEnterPreviousRunMode::eventId)) {
        if (m_previous.empty()) return stay();
        return transition(InMode, [&] { takePreviousRunMode(); }, OkForModeChange);
    }
    if (isEvent(evMACEnterPreviousMode::eventId)) {
        if (m_previous.empty()) {
            warn("Can't switch to previous mode (we are still in the first mode yet)");
            refuse(kNoSystemMode);
            return stay();
        }
        return transition(
            InMode,
            [&] {
                m_current = m_previous.pop();
                m_backRequest = true;
            },
            OkForModeChange);
    }
    if (isEvent(evMACEnterRunMode::eventId)) {
        const CSystemMode mode = modeOf(*static_cast<const evMACEnterRunMode*>(event));
        if (mode == m_current) {
            announce(mode);
            return stay();
        }
        if (m_pendingDisallows == 0 && m_whiteList.isAllowed(m_current.runMode, mode.runMode)) {
            return transition(
                InMode,
                [&] {
                    m_previous.push(m_current);
                    m_current = mode;
                },
                OkForModeChange);
        }
        QEL_TRACE(MAC::traceChannel(), TCSI::Level::Error, Default, "Mode change from '", m_current.getName(), "' to '",
                  mode.getName(), "' is not allowed!");
        refuse(mode);
        return stay();
    }
    return 0;
}

// The two states of a change in progress refuse every further request with their own words.
int CModeController::takeInChange(State state)
{
    const bool preparing = state == OkForModeChange;
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (isEvent(evMACEnterRunMode::eventId)) {
        const CSystemMode mode = modeOf(*static_cast<const evMACEnterRunMode*>(event));
        warn("Mode Change to " + mode.getName() + kInProgress);
        refuse(mode);
        return stay();
    }
    if (isEvent(evMACEnterPreviousRunMode::eventId)) {
        warn(std::string(preparing ? "Mode Change to previous run mode" : "Change Mode to previous RunMode") + kInProgress);
        refuse(kNoSystemMode);
        return stay();
    }
    if (isEvent(evMACEnterPreviousMode::eventId)) {
        warn(std::string(preparing ? "Mode Change to previous mode" : "Change Mode to previous Mode") + kInProgress);
        refuse(kNoSystemMode);
        return stay();
    }
    if (preparing && isEvent(evMACRestrictionSet::eventId)) return transition(OkForModeChange, [] {}, ChangingMode);
    if (preparing && isEvent(evMACRestrictionNotSet::eventId)) {
        return transition(
            OkForModeChange,
            [&] {
                warn("Can't switch mode (main motor is running)");
                refuse(m_current);
                if (m_backRequest) m_previous.push(m_current);
                m_current = m_beforeChange;
            },
            InMode);
    }
    if (!preparing && isEvent(evMACSystemManagerDone::eventId)) {
        return transition(ChangingMode, [&] { announce(m_current); }, InMode);
    }
    return 0;
}

int CModeController::takeInOkForTermination()
{
    if (isEvent(evMACRestrictionSet::eventId)) return transition(working, [] {}, Terminate);
    if (isEvent(evMACRestrictionNotSet::eventId)) {
        return transition(OkForTermination, [&] { warn("Can't terminate (main motor is running)"); }, InMode);
    }
    // Every request waits for the end.
    return stay();
}

}  // namespace MAC
