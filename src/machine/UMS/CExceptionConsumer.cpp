/*
 * Turns exceptions into a start and a later stop of the position controller's exception run.
 * onException has the controller start the run and moves an active statechart from kInit to
 * kWaitPosition, where the consumer is registered on the stop window. The controller is then
 * stopped by onWindow, or directly when the shaft is already in the window. Entry to kInActive
 * asks for a check of the condition set, whose answer comes back through receive into
 * m_conditionSetOk.
 */
#include "machine/UMS/CExceptionConsumer.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CPositionController.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"
#include "system/EXMI/IException.h"

namespace UMS {

// The statechart as its rows.
struct CExceptionConsumer::CChart : OXF::OMChartOf<CExceptionConsumer, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kInActive,     kRoot},
        {kActive,       kRoot},
        {kInit,         kActive},
        {kWaitPosition, kActive},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state        entry                   exit
        {kInActive,     &S::checkConditionSet,  {}},
        {kWaitPosition, &S::startWaiting,       &S::stopWaiting},
    };
    // toStartException has no row in kInActive, so an exception changes no state there, though
    // onException still calls the controller. A further one in kWaitPosition stops the controller
    // if the shaft is in the window and otherwise leaves the wait as it is.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source       trigger           guard                     actions             target
        {kInActive,     toActivate,       {},                       {},                 kActive},
        {kActive,       toDeactivate,     {},                       {},                 kInActive},
        {kInit,         toStartException, {},                       {},                 kWaitPosition},
        {kWaitPosition, toStartException, &S::isShaftInStopWindow,  &S::stopController, OXF::OMStay},
        {kWaitPosition, toResetException, {},                       {},                 kInit},
    };
};

CExceptionConsumer::CExceptionConsumer(CPositionController* controller, std::uint32_t exceptionSpeed, OXF::OMThread* thread)
    : OMTableReactive(thread), CExceptionHandler(thread), m_exceptionSpeed(exceptionSpeed), m_controller(controller)
{
    makeChart(CChart::table());
    CWindowEncoderManager* windows = CWindowEncoderManager::getInstance(thread);
    QEL_ASSERT(windows != nullptr);
    setManager(windows);
    m_window = windows->getWindow(kStopWindow);
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    // The speed input is optional: without it onWindow takes the exception speed as the current
    // speed and stops at the first pass.
    if (points != nullptr && points->existsIOPoint("diSpeed2")) {
        m_speedInput = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("diSpeed2"));
        if (m_speedInput != nullptr && m_speedInput->startup()) m_speedInput->enable();
    }
}

CExceptionConsumer::~CExceptionConsumer()
{
    // The exception handler and the window are cut off first and the events cancelled last, so
    // that these sources cannot queue a new one after the cancel.
    if (isRegistered()) setRegistered(false);
    endHandling();
    if (m_window != nullptr) m_window->unregisterAll(this);
    cancelEvents();
}

void CExceptionConsumer::initialize(SYMI::CConfirmationTokenPtr token)
{
    setRegistered(true);
    // A failure is reported through the token and does not end the method: both base behaviours
    // are started all the same.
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
    // A blocked drive cannot be expected to reach the stop window, so neither the window nor the
    // speed is asked here.
    stopController();
}

void CExceptionConsumer::onWindow(const std::string&, bool, std::int32_t, std::int32_t, UMSI::CWindow2ReceiverList*)
{
    // Preset to the exception speed, so that a missing input passes the test below. With an
    // exception speed of 100 rpm a reading of 150 stops the controller, while 151 lets this pass
    // go by and waits for the next one.
    std::int32_t value = static_cast<std::int32_t>(m_exceptionSpeed);
    if (m_speedInput != nullptr) m_speedInput->getValue(value);
    if (static_cast<std::uint32_t>(value) <= m_exceptionSpeed + kSpeedMargin) stopController();
}

void CExceptionConsumer::receive(const CCVI::CMsgCCVConditionSetResult& result)
{
    // Answers for other condition sets are ignored. Until the first answer for this one the flag
    // keeps its initial true.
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

// Stops at once when the shaft is in the stop window already.
void CExceptionConsumer::startWaiting()
{
    m_stopping = true;
    registerOnWindow(m_window, true, false);
    if (isShaftInStopWindow()) stopController();
}

void CExceptionConsumer::stopWaiting()
{
    // Runs on both ways out of kWaitPosition: toResetException, and toDeactivate on the parent
    // state.
    m_stopping = false;
    registerOnWindow(m_window, false, false);
}

}  // namespace UMS
