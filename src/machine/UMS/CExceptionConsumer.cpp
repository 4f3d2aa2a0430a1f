#include "machine/UMS/CExceptionConsumer.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CPositionController.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"
#include "system/EXMI/IException.h"

namespace UMS {

struct CExceptionConsumer::CStates {
    explicit CStates(CExceptionConsumer& owner)
        : root(owner, kRoot), inActive(owner, kInActive, &root, &root), active(owner, kActive, &root),
          init(owner, kInit, &active, &root), waitPosition(owner, kWaitPosition, &active, &root)
    {
    }
    OXF::OMComponentStateOf<CExceptionConsumer> root;
    OXF::OMLeafStateOf<CExceptionConsumer> inActive;
    OXF::OMOrStateOf<CExceptionConsumer> active;
    OXF::OMLeafStateOf<CExceptionConsumer> init;
    OXF::OMLeafStateOf<CExceptionConsumer> waitPosition;
};

CExceptionConsumer::CExceptionConsumer(CPositionController* controller, std::uint32_t exceptionSpeed, OXF::OMThread* thread)
    : CStepReactive(thread), CExceptionHandler(thread), m_exceptionSpeed(exceptionSpeed), m_controller(controller),
      m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
    CWindowEncoderManager* windows = CWindowEncoderManager::getInstance(thread);
    QEL_ASSERT(windows != nullptr);
    setManager(windows);
    m_window = windows->getWindow(kStopWindow);
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points != nullptr && points->existsIOPoint("diSpeed2")) {
        m_speedInput = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("diSpeed2"));
        if (m_speedInput != nullptr && m_speedInput->startup()) m_speedInput->enable();
    }
}

CExceptionConsumer::~CExceptionConsumer()
{
    if (isRegistered()) setRegistered(false);
    endHandling();
    if (m_window != nullptr) m_window->unregisterAll(this);
    cancelEvents();
}

void CExceptionConsumer::initialize(SYMI::CConfirmationTokenPtr token)
{
    setRegistered(true);
    if (!isRegistered()) token->fail();
    if (m_window == nullptr) {
        QEL_TRACE(exceptionConsumerChannel(), TCSI::Level::Error, TCSI::Category::Default, "No window ", kStopWindow,
                  ": no exception stop");
        token->fail();
    }
    CExceptionHandler::startBehavior();
    CStepReactive::startBehavior();
}

void CExceptionConsumer::activate()
{
    raise(toActivate);
}

void CExceptionConsumer::deactivate()
{
    raise(toDeactivate);
}

void CExceptionConsumer::checkConditionSet()
{
    CCVI::CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetSender::send(std::string(kConditionSet), false);
}

void CExceptionConsumer::onException(EXMI::IException& exception)
{
    QEL_ASSERT(isOnOwnThread());
    const std::int32_t severity = exception.getSeverity();
    if (severity < EXMI::Error || severity > EXMI::Fatal) return;
    raise(toStartException);
    if (m_controller != nullptr) m_controller->exceptionStart();
}

void CExceptionConsumer::onQEL_MainDriveBlocked(EXMI::CQEL_MainDriveBlocked&)
{
    stopController();
}

void CExceptionConsumer::onWindow(const std::string&, bool, std::int32_t, std::int32_t, UMSI::CWindow2ReceiverList*)
{
    std::int32_t value = static_cast<std::int32_t>(m_exceptionSpeed);
    if (m_speedInput != nullptr) m_speedInput->getValue(value);
    if (static_cast<std::uint32_t>(value) <= m_exceptionSpeed + kSpeedMargin) stopController();
}

void CExceptionConsumer::receive(const CCVI::CMsgCCVConditionSetResult& result)
{
    if (result.getConditionName() == kConditionSet) m_conditionSetOk = result.getOk();
}

void CExceptionConsumer::stopController()
{
    if (m_controller != nullptr) m_controller->exceptionStop();
}

bool CExceptionConsumer::isShaftInStopWindow() const
{
    return m_window != nullptr && m_window->isInWindow();
}

bool CExceptionConsumer::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root, &m_states->inActive, &m_states->active, &m_states->init,
                                    &m_states->waitPosition};
    return states[state]->isIn();
}

void CExceptionConsumer::entryAction(int state)
{
    switch (state) {
    case kInActive: checkConditionSet(); break;
    case kWaitPosition:
        m_stopping = true;
        registerOnWindow(m_window, true, false);
        if (isShaftInStopWindow()) stopController();
        break;
    default: break;
    }
}

void CExceptionConsumer::exitAction(int state)
{
    if (state != kWaitPosition) return;
    m_stopping = false;
    registerOnWindow(m_window, false, false);
}

int CExceptionConsumer::defaultTransition(int state)
{
    if (state == kActive) return m_states->init.enterDefault();
    return m_states->inActive.enterDefault();
}

int CExceptionConsumer::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    CStates& s = *m_states;
    switch (state) {
    case kInActive:
        if (is(toActivate)) {
            s.inActive.exitState();
            s.active.enterDefault();
            return eventConsumed;
        }
        break;
    case kActive:
        if (is(toDeactivate)) {
            s.active.exitState();
            s.inActive.enterDefault();
            return eventConsumed;
        }
        break;
    case kInit:
        if (is(toStartException)) {
            s.init.exitState();
            s.waitPosition.enterDefault();
            return eventConsumed;
        }
        break;
    case kWaitPosition:
        if (is(toStartException) && isShaftInStopWindow()) {
            stopController();
            return eventConsumed;
        }
        if (is(toResetException)) {
            s.waitPosition.exitState();
            s.init.enterDefault();
            return eventConsumed;
        }
        break;
    default: break;
    }
    return 0;
}

}  // namespace UMS
