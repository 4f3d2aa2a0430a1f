#include "machine/UMS/CPositionController.h"

#include <cstdlib>

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/UMS/CDrive.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"
#include "machine/UMS/UMSEvents.h"

namespace UMS {

namespace {

template <class... Items>
void info(const Items&... items)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, items...);
}

}  // namespace

struct CPositionController::CStates {
    explicit CStates(CPositionController& owner)
        : root(owner, kRoot), waitForCommand(owner, kWaitForCommand, &root, &root), moving(owner, kMoving, &root),
          waitForWindowReached(owner, kWaitForWindowReached, &moving, &root)
    {
    }
    OXF::OMComponentStateOf<CPositionController> root;
    OXF::OMLeafStateOf<CPositionController> waitForCommand;
    OXF::OMOrStateOf<CPositionController> moving;
    OXF::OMLeafStateOf<CPositionController> waitForWindowReached;
};

CPositionController::CPositionController(OXF::OMThread* thread)
    : OMReactive(thread), UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver(NotSubscribed{}),
      m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CPositionController::~CPositionController()
{
    UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver::unsubscribe();
    cancelEvents();
}

void CPositionController::initialize(SYMI::CConfirmationTokenPtr) {}

bool CPositionController::startBehavior()
{
    QEL_ASSERT(OMReactive::getThread() != OXF::OMMainThread::instance(false));
    return OMReactive::startBehavior();
}

void CPositionController::onFatalError()
{
    if (m_states->moving.isIn()) leaveMoving(true);
}

bool CPositionController::isIn(State state) const
{
    switch (state) {
    case kRoot: return true;
    case kWaitForCommand: return m_states->waitForCommand.isIn();
    case kMoving: return m_states->moving.isIn();
    case kWaitForWindowReached: return m_states->waitForWindowReached.isIn();
    }
    return false;
}

// A Speed beyond the signed range is taken as the fastest speed, never as a reverse one.
void CPositionController::receive(const UMSI::CMsgUMSMoveToWindow& message)
{
    m_new.direction = message.getDirection();
    m_new.id = static_cast<std::int32_t>(message.getSession());
    m_new.ramp = 0;
    m_new.speed = message.getSpeed() > static_cast<std::uint32_t>(kContinuous) ? kContinuous
                                                                             : static_cast<std::int32_t>(message.getSpeed());
    m_new.rotations = message.getRotations() > static_cast<std::uint32_t>(kContinuous)
                          ? kContinuous
                          : static_cast<std::int32_t>(message.getRotations());
    m_new.softStop = message.getSoftStop();
    m_new.windowName = message.getWindowName();
    dispatchNow(*this, toUMSreceivedNewCommand);
}

void CPositionController::onWindow(const std::string& windowName, bool inWindow, std::int32_t, std::int32_t,
                                   UMSI::CWindow2ReceiverList*)
{
    if (m_target == nullptr || windowName != m_target->getWindowName()) return;
    if (inWindow) {
        info("InWindow rotationsleft: ", m_current.rotations);
        if (m_current.rotations < 0) {
            info("stop because rotations-1");
            dispatchNow(*this, toUMSwindowReached);
        } else if (m_current.rotations == 0) {
            dispatchNow(*this, toUMSwindowReached);
        }
        return;
    }
    info("OutWindow rotationsleft: ", m_current.rotations);
    if (m_current.rotations > 0 && --m_current.rotations == 0) applySpeed();
}

CPositionController::Evaluation CPositionController::evaluateCommand()
{
    CCommand& command = m_current;
    if (command.windowName == kStop) {
        if (command.direction == 0) command.direction = 1;
        return kNoMove;
    }
    if (command.windowName.empty()) {
        command.ramp = command.rotations;
        command.rotations = kContinuous;
        command.softStop = false;
        if (command.direction == 0) command.direction = 1;
        return kMove;
    }
    releaseTarget();
    m_target = registerWindow(command.windowName, true, false);
    if (m_target == nullptr) return kUnknownWindow;
    command.ramp = 0;
    if (command.direction != 0) {
        if (command.rotations != 0) {
            --command.rotations;
            return kMove;
        }
        command.rotations = -1;
        return m_target->isInWindow() ? kNoMove : kMove;
    }
    if (m_target->isInWindow()) return kNoMove;
    command.direction = computeDirection();
    return kMove;
}

std::int32_t CPositionController::computeDirection()
{
    std::int32_t position = 0;
    if (!getManager()->getPosition(position)) position = 0;
    const std::int32_t forward = std::abs(static_cast<std::int32_t>(m_target->getStart()) - position);
    const std::int32_t backward = std::abs(position - static_cast<std::int32_t>(m_target->getStop()));
    const std::int32_t direction = backward < forward ? -1 : 1;
    info("ActualPosition: ", position, " Start: ", m_target->getStart(), " Stop: ", m_target->getStop());
    info("DistanceForth: ", forward, " DistanceBack: ", backward, " Direction: ", direction);
    return direction;
}

void CPositionController::applySpeed()
{
    m_directionSign = m_current.direction == -1 ? -1 : 1;
    const std::int32_t speed = m_current.speed;
    getManager()->setSpeed(static_cast<std::uint32_t>(speed));
    if (m_drive != nullptr) m_drive->onSetSpeed(speed * m_directionSign, static_cast<std::uint32_t>(m_current.ramp));
}

void CPositionController::releaseTarget()
{
    if (m_target != nullptr) registerOnWindow(m_target, false, false);
    m_target = nullptr;
}

void CPositionController::answer(const CCommand& command, std::int32_t state, std::int32_t reason)
{
    UMSI::CMsgUMSResult::CMsgUMSResultSender::send(command.id, state, static_cast<std::uint32_t>(command.rotations), reason);
}

void CPositionController::answerEnded()
{
    answer(m_current, 0, m_current.softStop ? 5 : 0);
}

void CPositionController::stopMove()
{
    m_current.speed = 0;
    applySpeed();
    releaseTarget();
    answerEnded();
}

void CPositionController::abortForNewCommand()
{
    releaseTarget();
    answer(m_current, -1, 3);
}

bool CPositionController::startCommand()
{
    m_current = m_new;
    const Evaluation evaluation = evaluateCommand();
    if (evaluation == kMove) {
        applySpeed();
        answer(m_current, 1, 0);
        return true;
    }
    releaseTarget();
    if (evaluation == kUnknownWindow) {
        answer(m_current, -1, kUnknownWindowReason);
    } else {
        answerEnded();
    }
    return false;
}

CPositionController::Evaluation CPositionController::takeNewCommandWhileMoving()
{
    abortForNewCommand();
    m_current = m_new;
    const Evaluation evaluation = evaluateCommand();
    if (evaluation == kMove) {
        applySpeed();
        answer(m_current, 1, 0);
    } else if (evaluation == kUnknownWindow) {
        answer(m_current, -1, kUnknownWindowReason);
    } else {
        info("Command InWindow!");
    }
    return evaluation;
}

void CPositionController::leaveMoving(bool answerEnd)
{
    m_states->moving.exitState();
    if (answerEnd) {
        stopMove();
    } else {
        m_current.speed = 0;
        applySpeed();
        releaseTarget();
    }
    m_states->waitForCommand.enterDefault();
}

void CPositionController::entryAction(int state)
{
    if (state == kWaitForWindowReached) UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender::send(std::int32_t(1));
}

void CPositionController::exitAction(int state)
{
    if (state == kWaitForWindowReached) UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender::send(std::int32_t(0));
}

int CPositionController::defaultTransition(int state)
{
    if (state == kMoving) return m_states->waitForWindowReached.enterDefault();
    return m_states->waitForCommand.enterDefault();
}

int CPositionController::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (state == kWaitForCommand && event->isTypeOf(toUMSreceivedNewCommand)) {
        if (startCommand()) {
            m_states->waitForCommand.exitState();
            m_states->moving.enterDefault();
        }
        return eventConsumed;
    }
    if (state == kWaitForWindowReached && event->isTypeOf(toUMSwindowReached)) {
        leaveMoving(true);
        return eventConsumed;
    }
    if (state == kWaitForWindowReached && event->isTypeOf(toUMSreceivedNewCommand)) {
        const Evaluation evaluation = takeNewCommandWhileMoving();
        if (evaluation != kMove) leaveMoving(evaluation == kNoMove);
        return eventConsumed;
    }
    return 0;
}

}  // namespace UMS
