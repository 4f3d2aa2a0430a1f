#include "machine/MAC/CStartupModeInvestigator.h"

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/MAC/CMACAutorunner.h"
#include "machine/MAC/CModeController.h"
#include "machine/MAC/CStartupKeyState.h"
#include "machine/MAC/MACEvents.h"
#include "machine/MAC/TraceChannel.h"
#include "machine/VFM/CKeyCodeHandler.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "system/SYM/CSystemMGR.h"

namespace MAC {

namespace {

constexpr std::int32_t kAttachEmbroideryModule = 5;
constexpr CSystemMode kServiceIdle{2, 1};
constexpr CSystemMode kUICalibration{5, 0};

}  // namespace

using StartupModeInvestigatorLeaf = OXF::OMLeafStateOf<CStartupModeInvestigator>;

class CStartupModeInvestigator_ROOT final : public OXF::OMComponentStateOf<CStartupModeInvestigator> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CStartupModeInvestigator_Working final : public OXF::OMOrStateOf<CStartupModeInvestigator> {
    using OMOrStateOf::OMOrStateOf;
};
class CStartupModeInvestigator_StartingUp final : public StartupModeInvestigatorLeaf { using StartupModeInvestigatorLeaf::StartupModeInvestigatorLeaf; };
class CStartupModeInvestigator_AutomaticUpdate final : public StartupModeInvestigatorLeaf { using StartupModeInvestigatorLeaf::StartupModeInvestigatorLeaf; };
class CStartupModeInvestigator_ProductionTest final : public StartupModeInvestigatorLeaf { using StartupModeInvestigatorLeaf::StartupModeInvestigatorLeaf; };
class CStartupModeInvestigator_WelcomeScreen final : public StartupModeInvestigatorLeaf { using StartupModeInvestigatorLeaf::StartupModeInvestigatorLeaf; };
class CStartupModeInvestigator_UICalibration final : public StartupModeInvestigatorLeaf { using StartupModeInvestigatorLeaf::StartupModeInvestigatorLeaf; };
class CStartupModeInvestigator_StitchRegulator final : public StartupModeInvestigatorLeaf { using StartupModeInvestigatorLeaf::StartupModeInvestigatorLeaf; };
class CStartupModeInvestigator_InvestigationDone final : public StartupModeInvestigatorLeaf { using StartupModeInvestigatorLeaf::StartupModeInvestigatorLeaf; };

CStartupModeInvestigator::CStartupModeInvestigator(CModeController* controller, PARI::CPublicParamSetPacker* parameters,
                                                   OXF::OMThread* thread)
    : OMReactive(thread), m_controller(controller), m_parameters(parameters)
{
    QEL_ASSERT(thread != nullptr && controller != nullptr);
    m_handler = std::make_unique<VFM::CKeyCodeHandler>(thread);
    auto* root = new CStartupModeInvestigator_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    auto* working = new CStartupModeInvestigator_Working(*this, Working, root);
    m_states[Working] = working;
    m_states[StartingUp] = new CStartupModeInvestigator_StartingUp(*this, StartingUp, working, root);
    m_states[AutomaticUpdate] = new CStartupModeInvestigator_AutomaticUpdate(*this, AutomaticUpdate, working, root);
    m_states[ProductionTest] = new CStartupModeInvestigator_ProductionTest(*this, ProductionTest, working, root);
    m_states[WelcomeScreen] = new CStartupModeInvestigator_WelcomeScreen(*this, WelcomeScreen, working, root);
    m_states[UICalibration] = new CStartupModeInvestigator_UICalibration(*this, UICalibration, working, root);
    m_states[StitchRegulator] = new CStartupModeInvestigator_StitchRegulator(*this, StitchRegulator, working, root);
    m_states[InvestigationDone] = new CStartupModeInvestigator_InvestigationDone(*this, InvestigationDone, root, root);
    setRootState(root);
    m_serviceKey = std::make_unique<CStartupKeyState>(CStartupKeyState::kServiceKey, m_handler.get(), thread);
    m_calibrationKey = std::make_unique<CStartupKeyState>(CStartupKeyState::kCalibrationKey, m_handler.get(), thread);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(CModeController::kPresserFootInstalled, true);
}

// The key states leave the handler before it goes.
CStartupModeInvestigator::~CStartupModeInvestigator()
{
    QEL_ASSERT(!m_started || isIn(InvestigationDone));
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribeAll(false);
    cancelTimeout(m_welcomeTimeout);
    m_serviceKey.reset();
    m_calibrationKey.reset();
    m_handler.reset();
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

bool CStartupModeInvestigator::resolveRelations()
{
    SRCI::ISRCMGR::getInstance();
    MSBI::IMsgBusMGR::getInstance();
    const bool service = m_serviceKey->resolveRelations();
    const bool calibration = m_calibrationKey->resolveRelations();
    return service && calibration;
}

void CStartupModeInvestigator::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    m_started = startBehavior();
    if (!m_started || !m_handler->startBehavior()) {
        token->fail();
        return;
    }
    m_serviceKey->initialize(token);
    m_calibrationKey->initialize(token);
}

void CStartupModeInvestigator::onSystemInitialized()
{
    sendOrFail(new evMACSystemManagerDone);
}

void CStartupModeInvestigator::enterInitialMode()
{
    sendOrFail(new evMACEnterInitialMode);
}

void CStartupModeInvestigator::deinitialize(const SYMI::CConfirmationTokenPtr& token)
{
    deinitializeKeyStates(token);
    sendOrFail(new evMACDeInit(token));
}

void CStartupModeInvestigator::setPreferredMode(std::int32_t preferred, std::int32_t subMode, std::int32_t runMode)
{
    sendOrFail(new evMACProductionTest(preferred != 0, subMode, runMode));
}

void CStartupModeInvestigator::onPreferredMode(bool preferred, std::int32_t subMode, std::int32_t runMode)
{
    sendOrFail(new evMACAutomaticUpdate(preferred, subMode, runMode));
}

void CStartupModeInvestigator::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull()) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    m_sensorFootInstalled = value != nullptr && value->isScalar() && value->getBool();
}

CSystemMode CStartupModeInvestigator::finalChoice() const
{
    if (m_sensorFootInstalled) return CSystemMode{6, 6};
    if (SYM::CSystemMGR::isRegistered("EBY") &&
        CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kAttachEmbroideryModule)) {
        return CSystemMode{1, 0};
    }
    return CSystemMode{0, 0};
}

// Asking.

void CStartupModeInvestigator::askUpdateController()
{
    if (AUCI::IAutomaticUpdateControllerMGR* manager = AUCI::IAutomaticUpdateControllerMGR::findInstance()) {
        if (AUCI::IAutomaticUpdateController* controller = manager->getAutomaticUpdateController()) {
            controller->getPreferredMode(this);
            return;
        }
    }
    onPreferredMode(false, 0, 0);
}

void CStartupModeInvestigator::askProductionTest()
{
    if (SRCI::ISRCMGR* manager = SRCI::ISRCMGR::findInstance()) {
        if (SRCI::IProductionTestController* controller = manager->getProductionTestController()) {
            controller->requestPreferredMode(this);
            return;
        }
    }
    setPreferredMode(0, 0, 0);
}

std::string CStartupModeInvestigator::welcomeText() const
{
    if (m_parameters == nullptr) return {};
    const MMU::CRcPtr<PARI::CParameter> parameter = m_parameters->getParameter(kWelcomeText);
    if (parameter.isNull()) return {};
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isString() ? value->getString() : std::string();
}

void CStartupModeInvestigator::showWelcome()
{
    const std::string text = welcomeText();
    m_welcomeMs = text == "DEBUG" ? kDebugWelcomeMs : kWelcomeMs;
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Welcome screen for ", m_welcomeMs, " ms");
    if (MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance()) {
        if (MSBI::IMsgBus* bus = manager->getMsgBus()) bus->send(new MSBI::CMsgSystemInitialized(text));
    }
}

void CStartupModeInvestigator::requestMode(const CSystemMode& mode)
{
    m_controller->requestInitialMode(mode.runMode, mode.subMode);
}

void CStartupModeInvestigator::deinitializeKeyStates(const SYMI::CConfirmationTokenPtr& token)
{
    m_serviceKey->deinitialize(token);
    m_calibrationKey->deinitialize(token);
}

// The statechart.

bool CStartupModeInvestigator::isIn(State state) const
{
    return m_states[state]->isIn();
}

void CStartupModeInvestigator::entryAction(int state)
{
    switch (state) {
    case AutomaticUpdate: askUpdateController(); break;
    case ProductionTest: askProductionTest(); break;
    case WelcomeScreen: m_welcomeTimeout = scheduleTimeout(m_welcomeMs, nullptr); break;
    case InvestigationDone: m_touchCalibrationPending = false; break;
    default: break;
    }
}

void CStartupModeInvestigator::exitAction(int state)
{
    if (state == WelcomeScreen) cancelTimeout(m_welcomeTimeout);
}

int CStartupModeInvestigator::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[Working]->enterDefault();
    case Working: return m_states[StartingUp]->enterDefault();
    default: return 0;
    }
}

template <class Action>
int CStartupModeInvestigator::transition(State from, Action action, State to)
{
    m_states[from]->exitState();
    action();
    m_states[to]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

// The final choice runs in the transient state, which is left at once.
int CStartupModeInvestigator::chooseAndFinish(State from)
{
    m_states[from]->exitState();
    m_states[StitchRegulator]->enterDefault();
    return transition(
        Working,
        [&] {
            requestMode(finalChoice());
            deinitializeKeyStates({});
        },
        InvestigationDone);
}

int CStartupModeInvestigator::takeInProductionTest()
{
    const auto& answer = *static_cast<const evMACProductionTest*>(getCurrentEvent());
    const auto done = [this](const CSystemMode& mode) {
        return transition(
            Working,
            [&] {
                requestMode(mode);
                deinitializeKeyStates({});
            },
            InvestigationDone);
    };
    if (answer.preferred) return done(CSystemMode{answer.runMode, answer.subMode});
    if (m_serviceKey->isPressed()) return done(kServiceIdle);
    if (m_calibrationKey->isPressed()) {
        return transition(
            ProductionTest,
            [&] {
                requestMode(kUICalibration);
                m_touchCalibrationPending = true;
            },
            UICalibration);
    }
    if (CMACAutorunner::apply(*m_controller, [this] { deinitializeKeyStates({}); })) {
        return transition(Working, [] {}, InvestigationDone);
    }
    return transition(ProductionTest, [&] { showWelcome(); }, WelcomeScreen);
}

int CStartupModeInvestigator::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    switch (state) {
    case Working:
        if (event->isTypeOf(evMACDeInit::eventId)) {
            const SYMI::CConfirmationTokenPtr token = static_cast<const evMACDeInit*>(event)->token;
            return transition(Working, [&] { deinitializeKeyStates(token); }, InvestigationDone);
        }
        return 0;
    case StartingUp:
        if (event->isTypeOf(evMACSystemManagerDone::eventId)) return transition(StartingUp, [] {}, AutomaticUpdate);
        return 0;
    case AutomaticUpdate:
        if (event->isTypeOf(evMACAutomaticUpdate::eventId)) {
            const auto& answer = *static_cast<const evMACAutomaticUpdate*>(event);
            if (!answer.preferred) return transition(AutomaticUpdate, [] {}, ProductionTest);
            return transition(
                Working,
                [&] {
                    requestMode(CSystemMode{answer.runMode, answer.subMode});
                    deinitializeKeyStates({});
                },
                InvestigationDone);
        }
        return 0;
    case ProductionTest:
        if (event->isTypeOf(evMACProductionTest::eventId)) return takeInProductionTest();
        return 0;
    case WelcomeScreen:
        if ((event->isTypeOf(OXF::OMTimeoutEventId) && event == m_welcomeTimeout) ||
            event->isTypeOf(evMACEnterInitialMode::eventId)) {
            return chooseAndFinish(WelcomeScreen);
        }
        return 0;
    case UICalibration:
        if (event->isTypeOf(evMACEnterInitialMode::eventId)) return chooseAndFinish(UICalibration);
        return 0;
    default: return 0;
    }
}

bool CStartupModeInvestigator::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_welcomeTimeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_welcomeTimeout = nullptr;
    return true;
}

}  // namespace MAC
