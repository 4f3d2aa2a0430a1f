/*
 * Chooses the first mode by a chain of questions laid out as a statechart. The entry actions of
 * AutomaticUpdate and ProductionTest ask, the answers come back through callbacks that only queue
 * events, and the guards and actions then read the answer from the event being taken. Each choice
 * goes through requestMode to the mode controller, except that the autorun file is handed the
 * controller itself. The key states are kept until a final row ends them. Calls are expected in
 * the order initialize, onSystemInitialized, deinitialize.
 */
#include "machine/MAC/CStartupModeInvestigator.h"

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "framework/OXF/OMStatechart.h"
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

// The statechart as its rows.
struct CStartupModeInvestigator::CChart : OXF::OMChartOf<CStartupModeInvestigator, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {Working,           ROOT},
        {StartingUp,        Working},
        {AutomaticUpdate,   Working},
        {ProductionTest,    Working},
        {WelcomeScreen,     Working},
        {UICalibration,     Working},
        {StitchRegulator,   Working},
        {InvestigationDone, ROOT},
    };
    // The entry action of InvestigationDone clears the calibration flag whichever row leads there,
    // the de-initialisation included.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state            entry                    exit
        {AutomaticUpdate,   &S::askUpdateController, {}},
        {ProductionTest,    &S::askProductionTest,   {}},
        {WelcomeScreen,     &S::startWelcomeTimeout, &S::cancelWelcomeTimeout},
        {InvestigationDone, &S::endCalibrationWait,  {}},
    };
    // Rows with the same source and trigger are alternatives in order of preference, so the one
    // without a guard stands last. The service key stands before the calibration key and wins when
    // both read as pressed. AutomaticUpdate and ProductionTest have no time-out row: only an
    // answer or the de-initialisation leaves them.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source         trigger                          guard                        actions                                     target
        {Working,         evMACDeInit::eventId,            {},                          &S::endKeyStatesWithToken,                  InvestigationDone},
        {StartingUp,      evMACSystemManagerDone::eventId, {},                          {},                                         AutomaticUpdate},
        {AutomaticUpdate, evMACAutomaticUpdate::eventId,   &S::isUpdateDeclined,        {},                                         ProductionTest},
        {AutomaticUpdate, evMACAutomaticUpdate::eventId,   {},                          {&S::requestUpdateMode, &S::endKeyStates},  InvestigationDone},
        {ProductionTest,  evMACProductionTest::eventId,    &S::isTestPreferred,         {&S::requestTestMode, &S::endKeyStates},    InvestigationDone},
        {ProductionTest,  evMACProductionTest::eventId,    &S::isServiceKeyPressed,     {&S::requestServiceIdle, &S::endKeyStates}, InvestigationDone},
        {ProductionTest,  evMACProductionTest::eventId,    &S::isCalibrationKeyPressed, &S::requestCalibration,                     UICalibration},
        // The autorun file applies itself (and ends the key states) when it names a mode.
        {ProductionTest,  evMACProductionTest::eventId,    &S::appliesAutorun,          {},                                         InvestigationDone},
        {ProductionTest,  evMACProductionTest::eventId,    {},                          &S::showWelcome,                            WelcomeScreen},
        {WelcomeScreen,   &S::m_welcomeTimeout,            {},                          {},                                         StitchRegulator},
        {WelcomeScreen,   evMACEnterInitialMode::eventId,  {},                          {},                                         StitchRegulator},
        {UICalibration,   evMACEnterInitialMode::eventId,  {},                          {},                                         StitchRegulator},
        // The final choice, made in the transient state.
        {StitchRegulator, OXF::OMCompletion,               {},                          {&S::requestFinalChoice, &S::endKeyStates}, InvestigationDone},
    };
};

CStartupModeInvestigator::CStartupModeInvestigator(CModeController* controller, PARI::CPublicParamSetPacker* parameters,
                                                   OXF::OMThread* thread)
    : OMReactive(thread), m_controller(controller), m_parameters(parameters)
{
    QEL_ASSERT(thread != nullptr && controller != nullptr);
    // The key states take the handler's raw pointer and check that it is not null, so the handler
    // is made before them.
    m_handler = std::make_unique<VFM::CKeyCodeHandler>(thread);
    makeChart(CChart::table());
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
}

bool CStartupModeInvestigator::resolveRelations()
{
    SRCI::ISRCMGR::getInstance();
    MSBI::IMsgBusMGR::getInstance();
    // Both calls are made before the results are joined, so the second key resolves its relations
    // even if the first returns false.
    const bool service = m_serviceKey->resolveRelations();
    const bool calibration = m_calibrationKey->resolveRelations();
    return service && calibration;
}

void CStartupModeInvestigator::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    m_started = startBehavior();
    // The handler has to run before the key states register their functions with it. If either
    // start fails, the key states are not started at all.
    if (!m_started || !m_handler->startBehavior()) {
        token->fail();
        return;
    }
    m_serviceKey->initialize(token);
    m_calibrationKey->initialize(token);
}

void CStartupModeInvestigator::onSystemInitialized()
{
    // Only StartingUp has a row for this event, so a repeated call later does not restart the
    // investigation.
    sendOrFail(new evMACSystemManagerDone);
}

void CStartupModeInvestigator::enterInitialMode()
{
    // Only WelcomeScreen and UICalibration have a row for this event; a request that arrives
    // earlier is not remembered.
    sendOrFail(new evMACEnterInitialMode);
}

void CStartupModeInvestigator::deinitialize(const SYMI::CConfirmationTokenPtr& token)
{
    // The key states are ended here directly because the chart has no row for evMACDeInit once it
    // is in InvestigationDone. While it is still in Working, its row ends them a second time,
    // which they ignore.
    deinitializeKeyStates(token);
    sendOrFail(new evMACDeInit(token));
}

void CStartupModeInvestigator::setPreferredMode(std::int32_t preferred, std::int32_t subMode, std::int32_t runMode)
{
    // Any non-zero value counts as preferred. The sub mode comes before the run mode here, the
    // reverse of CSystemMode, so take care when passing the values on.
    sendOrFail(new evMACProductionTest(preferred != 0, subMode, runMode));
}

void CStartupModeInvestigator::onPreferredMode(bool preferred, std::int32_t subMode, std::int32_t runMode)
{
    sendOrFail(new evMACAutomaticUpdate(preferred, subMode, runMode));
}

void CStartupModeInvestigator::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    // A message without a parameter keeps the last known state, whereas a missing or non-scalar
    // value counts as not installed. The parameter's number is not tested, since the constructor
    // subscribes to that one only.
    if (parameter.isNull()) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    m_sensorFootInstalled = value != nullptr && value->isScalar() && value->getBool();
}

CSystemMode CStartupModeInvestigator::finalChoice() const
{
    // The order decides: with the sensor foot installed and an embroidery module attached, the
    // result is {6, 6}, not {1, 0}. The values are read at the moment of the call, so a foot
    // reported during the welcome screen still counts.
    if (m_sensorFootInstalled) return CSystemMode{6, 6};
    // The attach condition is asked only when the package is registered.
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
    // With no controller to ask, the investigator gives itself the answer "not preferred";
    // otherwise the chart would wait in AutomaticUpdate. The answer is queued, so it is handled
    // after this entry action has finished.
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
    // The same substitute answer as for the update controller; it leads on to the keys, the
    // autorun file and the welcome screen.
    setPreferredMode(0, 0, 0);
}

std::string CStartupModeInvestigator::welcomeText() const
{
    // A missing parameter set, a missing parameter or a value that is not a string all give an
    // empty text; the welcome message is sent all the same.
    if (m_parameters == nullptr) return {};
    const MMU::CRcPtr<PARI::CParameter> parameter = m_parameters->getParameter(kWelcomeText);
    if (parameter.isNull()) return {};
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isString() ? value->getString() : std::string();
}

void CStartupModeInvestigator::showWelcome()
{
    const std::string text = welcomeText();
    // Runs as the action of the transition, before the entry action of WelcomeScreen, so
    // startWelcomeTimeout already finds the new duration. The comparison is exact: "DEBUG" gives
    // 10000 ms, "debug" gives 800 ms.
    m_welcomeMs = text == "DEBUG" ? kDebugWelcomeMs : kWelcomeMs;
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Welcome screen for ", m_welcomeMs, " ms");
    if (MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance()) {
        // Without a bus no message goes out, but the time-out still takes the chart on.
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

void CStartupModeInvestigator::startWelcomeTimeout()
{
    // The time-out row of the chart is triggered through this member, so the pointer has to be
    // kept here.
    m_welcomeTimeout = scheduleTimeout(m_welcomeMs, nullptr);
}

void CStartupModeInvestigator::cancelWelcomeTimeout()
{
    // Runs on every exit from WelcomeScreen, so a time-out does not stay pending when the display
    // asks to go on early.
    cancelTimeout(m_welcomeTimeout);
}

void CStartupModeInvestigator::endKeyStates()
{
    deinitializeKeyStates({});
}

void CStartupModeInvestigator::endKeyStatesWithToken()
{
    deinitializeKeyStates(OXF::takenEvent<evMACDeInit>(*this).token);
}

void CStartupModeInvestigator::requestUpdateMode()
{
    // Reads the event being taken, so this may run only from a row triggered by
    // evMACAutomaticUpdate. The same holds for the other actions and guards that use takenEvent,
    // each with its own event type.
    const auto& answer = OXF::takenEvent<evMACAutomaticUpdate>(*this);
    requestMode(CSystemMode{answer.runMode, answer.subMode});
}

void CStartupModeInvestigator::requestTestMode()
{
    const auto& answer = OXF::takenEvent<evMACProductionTest>(*this);
    requestMode(CSystemMode{answer.runMode, answer.subMode});
}

void CStartupModeInvestigator::requestServiceIdle()
{
    requestMode(kServiceIdle);
}

void CStartupModeInvestigator::requestCalibration()
{
    // On this path the controller gets two requests: the calibration mode here and the final
    // choice after the display asks to go on. The key states also stay registered until then.
    requestMode(kUICalibration);
    m_touchCalibrationPending = true;
}

bool CStartupModeInvestigator::isUpdateDeclined() const
{
    return !OXF::takenEvent<evMACAutomaticUpdate>(*this).preferred;
}

bool CStartupModeInvestigator::isTestPreferred() const
{
    return OXF::takenEvent<evMACProductionTest>(*this).preferred;
}

bool CStartupModeInvestigator::isServiceKeyPressed() const
{
    // Read from the keyboard when the production test's answer is handled, so the key must be held
    // at that moment; an earlier press recorded by the key state does not count.
    return m_serviceKey->isPressed();
}

bool CStartupModeInvestigator::isCalibrationKeyPressed() const
{
    return m_calibrationKey->isPressed();
}

bool CStartupModeInvestigator::appliesAutorun()
{
    // A guard with an effect: when it returns true the file has already been applied, so its row
    // needs no action. It must stay behind the rows for the test and the keys, or the file would
    // be applied before they had their say.
    return CMACAutorunner::apply(*m_controller, [this] { deinitializeKeyStates({}); });
}

bool CStartupModeInvestigator::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_welcomeTimeout) return OMReactive::onTimeoutDestroyed(timeout);
    // Forgets the destroyed time-out, so that a later cancelTimeout does not get a stale pointer.
    // Other time-outs go to the base class.
    m_welcomeTimeout = nullptr;
    return true;
}

}  // namespace MAC
