/*
 * Moves the shaft into a requested window or runs it continuously, as a statechart fed by move
 * requests, window reports, start confirmations and exception stops. A received request waits in
 * m_new until a guard copies it to m_current, and evaluateCommand() then settles the target
 * window, the direction and the rotation count. The chart asks for the start, drives, and stops on
 * the window's report. applySpeed() and recomputeSpeed() cut the commanded speed down to the
 * limits valid at that moment. initialize() hands the stored exception speed on, so
 * readConfiguration() belongs before it.
 */
#include "machine/UMS/CPositionController.h"

#include <algorithm>
#include <cstdlib>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/CBlockingController.h"
#include "machine/UMS/CDrive.h"
#include "machine/UMS/CExceptionConsumer.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CMinTimeManager.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

namespace {

template <class... Items>
void positionTrace(std::int32_t level, const Items&... items)
{
    QEL_TRACE(positionControlChannel(), level, TCSI::Category::Default, items...);
}

template <class... Items>
void positionInfo(const Items&... items)
{
    positionTrace(TCSI::Level::Info, items...);
}

// A field beyond the signed range counts as the largest signed value.
std::int32_t toSigned(std::uint32_t value)
{
    return value > 2147483647u ? 2147483647 : static_cast<std::int32_t>(value);
}

}  // namespace

// The statechart as its rows.
struct CPositionController::CChart : OXF::OMChartOf<CPositionController, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWaitForCommand,                kRoot},
        {kWaitForImmediatelyBeforeStart, kRoot},
        {kWaitForMinTimeMgr,             kRoot},
        {kMoving,                        kRoot},
        {kWaitForWindowReached,          kMoving},
        {kException,                     kMoving},
    };
    // The exception consumer is active from the moment a command leaves kWaitForCommand until the
    // chart returns there. The blocking measurement runs only in kWaitForWindowReached, so a
    // change to kException ends it as well.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                entry                                                  exit
        {kWaitForCommand,       {&S::clearStarted, &S::deactivateExceptionConsumer},   &S::activateExceptionConsumer},
        {kWaitForWindowReached, {&S::watchShaft, &S::reportDriving},                   {&S::unwatchShaft, &S::reportStopped}},
    };
    static constexpr std::int16_t command = toUMSreceivedNewCommand;
    // Where a source and trigger appear twice, the row without a guard is the fallback for a guard
    // that returned false. The guards do real work: they copy the request, register windows and
    // send answers. The fallback's action therefore has to fit what the failed guard has already
    // done.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                        trigger             guard                           actions                                  target
        {kWaitForCommand,                command,            &S::startCommand,               &S::requestStart,                        kWaitForImmediatelyBeforeStart},
        {kWaitForCommand,                command,            {},                             {},                                      OXF::OMStay},
        {kWaitForImmediatelyBeforeStart, toConfirmStart,     {},                             &S::askMinTimeManager,                   kWaitForMinTimeMgr},
        {kWaitForImmediatelyBeforeStart, toDenyStart,        {},                             &S::stopDenied,                          kWaitForCommand},
        {kWaitForImmediatelyBeforeStart, command,            &S::takeNewCommand,             {},                                      OXF::OMStay},
        {kWaitForImmediatelyBeforeStart, command,            {},                             &S::stopMove,                            kWaitForCommand},
        {kWaitForMinTimeMgr,             toStartAccept,      {},                             {&S::applySpeed, &S::answerStarted},     kMoving},
        {kWaitForMinTimeMgr,             toStartRefuse,      {},                             &S::refuseStart,                         kWaitForCommand},
        {kWaitForMinTimeMgr,             command,            &S::takeNewCommand,             {},                                      OXF::OMStay},
        {kWaitForMinTimeMgr,             command,            {},                             {&S::stopMove, &S::cancelMinTimeStart},  kWaitForCommand},
        {kWaitForWindowReached,          toUMSwindowReached, {},                             &S::stopMove,                            kWaitForCommand},
        {kWaitForWindowReached,          command,            &S::takeNewCommandWhileMoving,  {},                                      OXF::OMStay},
        {kWaitForWindowReached,          command,            {},                             &S::stopMove,                            kWaitForCommand},
        {kWaitForWindowReached,          toExceptionStop,    {},                             &S::stopAfterException,                  kWaitForCommand},
        {kWaitForWindowReached,          toExceptionStart,   {},                             &S::driveExceptionSpeed,                 kException},
        // The exception stop goes on; a newer request only replaces the old one.
        {kException,                     command,            {},                             &S::replaceCommand,                      OXF::OMStay},
        {kException,                     toExceptionStop,    {},                             &S::stopAfterException,                  kWaitForCommand},
    };
};

// The move receiver is built unsubscribed, so no request can arrive before the members and the
// chart exist.
CPositionController::CPositionController(OXF::OMThread* thread)
    : OMTableReactive(thread), UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver(NotSubscribed{}),
      m_blocking(std::make_unique<CBlockingController>(thread)), m_ussControl(std::make_unique<CUSSControl>()),
      m_parameters(std::make_unique<PARI::CPublicParamSetPacker>(kParameterSet))
{
    makeChart(CChart::table());
}

CPositionController::~CPositionController()
{
    UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver::unsubscribe();
    // The windows left from here on tell the minimum-time manager, which must not call back.
    if (m_minTimeManager != nullptr) m_minTimeManager->setPositionController(nullptr);
    // The target holds a registration on a window, which has to end while this object can still
    // take the window's reports.
    releaseTarget();
    m_exceptionConsumer.reset();
    m_blocking.reset();
    // Comes last, so that events raised while the parts above are torn down are dropped too.
    cancelEvents();
}

void CPositionController::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ExceptionSpeed", m_exceptionSpeed);
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "MinTimeAcc", m_minTimeAcc);
    SERI::stream(context, "StopAfterOneRotation", m_stopAfterOneRotation);
    SERI::stream(context, "BlockingController", *m_blocking);
    SERI::stream(context, "SpeedDistanceManager", m_speedDistance);
}

// Both sources are tried even if the first fails, so one call logs both problems; the result is
// true only when both succeeded.
bool CPositionController::readConfiguration()
{
    bool read = false;
    if (PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance()) read = persistence->readConfiguration(*this);
    if (!read) positionTrace(TCSI::Level::Error, kTypeName, " could not be read");
    const bool loaded = m_parameters->load();
    if (!loaded) positionTrace(TCSI::Level::Error, "The parameter set ", kParameterSet, " could not be loaded");
    return read && loaded;
}

void CPositionController::initialize(SYMI::CConfirmationTokenPtr token)
{
    m_exceptionConsumer = std::make_unique<CExceptionConsumer>(this, m_exceptionSpeed, OMReactive::getThread());
    m_exceptionConsumer->initialize(token);
    m_blocking->startBehavior();
    // Observing starts before the current limits are fetched at the end of this method, so a
    // change in between is not lost.
    observeLimit(kSpeedLimitName, true);
    observeLimit(kAccelerationLimitName, true);
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    m_speedInput = points != nullptr && points->existsIOPoint("diSpeed2")
                       ? IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("diSpeed2"))
                       : nullptr;
    const bool prepared = m_speedInput != nullptr && m_speedInput->startup();
    // An unusable speed input fails the token but does not leave the method, so the limits below
    // are still set.
    if (!prepared || !m_speedInput->enable()) {
        positionTrace(TCSI::Level::Error, "diSpeed2 missing or not usable");
        token->fail();
    }
    m_speedLimit = CCVI::CMsgCCVLimit::getLimitRounded(kSpeedLimitName, true);
    m_accelerationLimit = CCVI::CMsgCCVLimit::getLimitRounded(kAccelerationLimitName, true);
}

void CPositionController::onFatalError()
{
    exceptionStop();
    if (m_ussControl) m_ussControl->release();
}

// Leaves m_current alone, because the running move still needs its own id, rotation count and
// target until a guard has answered and replaced it.
void CPositionController::receive(const UMSI::CMsgUMSMoveToWindow& message)
{
    m_new.direction = message.getDirection();
    m_new.id = static_cast<std::int32_t>(message.getSession());
    m_new.ramp = 0;
    m_new.speed = toSigned(message.getSpeed());
    m_new.rotations = toSigned(message.getRotations());
    m_new.softStop = message.getSoftStop();
    m_new.windowName = message.getWindowName();
    raise(toUMSreceivedNewCommand);
}

// Only maximum limits matter here. A new speed limit reaches a running shaft at once, while a new
// acceleration limit is used the next time a ramp is worked out.
void CPositionController::receive(const CCVI::CMsgCCVLimit& message)
{
    if (!message.getMax()) return;
    if (message.getLimitName() == kSpeedLimitName) {
        m_speedLimit = message.getValueRounded();
        recomputeSpeed();
    } else if (message.getLimitName() == kAccelerationLimitName) {
        m_accelerationLimit = message.getValueRounded();
    }
}

void CPositionController::onWindow(const std::string& windowName, bool inWindow, std::int32_t, std::int32_t,
                                   UMSI::CWindow2ReceiverList*)
{
    if (m_target == nullptr || windowName != m_target->getWindowName()) return;
    if (inWindow) {
        positionInfo("InWindow rotationsleft: ", m_current.rotations);
        // A count of -1 stops at this entry without a speed test. A count of 0 stops only if the
        // shaft is slow enough and still inside, and a positive count lets it pass.
        if (m_current.rotations < 0) {
            positionInfo("stop because rotations-1");
            raise(toUMSwindowReached);
        } else if (m_current.rotations == 0) {
            // A shaft that has already left the window by now cannot stop in it on this pass.
            if (testPositionSpeed() && isShaftInTarget()) {
                raise(toUMSwindowReached);
            } else {
                // Too fast to stop on this pass: the speed is set again and the shaft makes
                // another turn. With m_stopAfterOneRotation the next entry then stops it whatever
                // its speed.
                applySpeed();
                if (m_stopAfterOneRotation) m_current.rotations = -1;
            }
        }
        return;
    }
    positionInfo("OutWindow rotationsleft: ", m_current.rotations);
    // Turns are counted on leaving the window. When the count reaches 0 the final approach begins,
    // and the speed is set again because limitByTable() takes effect only at 0.
    if (m_current.rotations > 0 && --m_current.rotations == 0) {
        m_blocking->notifyLastRotation();
        applySpeed();
    }
}

// Works on m_current in place and keeps its result in m_evaluation, which stopAndAnswer() reads
// later. The previous target must have been released before, as the assertion demands. kNoMove can
// leave a registered target behind, which the caller has to release or go on using.
CPositionController::Evaluation CPositionController::evaluateCommand()
{
    CCommand& command = m_current;
    if (command.windowName == kStop) {
        if (command.direction == 0) command.direction = 1;
        return m_evaluation = kNoMove;
    }
    if (command.windowName.empty()) {
        // In a continuous run the Rotations field carries the ramp, so it is saved before
        // kContinuous overwrites it.
        command.ramp = command.rotations;
        command.rotations = kContinuous;
        command.softStop = false;
        if (command.direction == 0) command.direction = 1;
        return m_evaluation = kMove;
    }
    QEL_ASSERT(m_target == nullptr);
    m_target = registerWindow(command.windowName, true, false);
    if (m_target == nullptr) return m_evaluation = kNoWindow;
    command.ramp = 0;
    if (command.direction != 0) {
        // Starting outside the window with Rotations 3, the count becomes 2, two exits bring it to
        // 0, and the third entry may stop the shaft.
        if (command.rotations != 0) {
            --command.rotations;
            return m_evaluation = kMove;
        }
        // Rotations 0 with a fixed direction means the next entry: -1 makes onWindow() stop there
        // without a speed test and keeps limitByTable() from slowing the approach.
        command.rotations = -1;
        return m_evaluation = m_target->isInWindow() ? kNoMove : kMove;
    }
    if (m_target->isInWindow()) return m_evaluation = kNoMove;
    command.direction = computeDirection();
    return m_evaluation = kMove;
}

// Compares the way to the window's start with the way to its stop. For a window from 300 to 350,
// position 100 gives 200 against 250 and so 1, while position 400 gives 100 against 50 and so -1.
// A tie goes forward, and an unreadable position counts as 0.
std::int32_t CPositionController::computeDirection()
{
    std::int32_t position = 0;
    if (!getManager()->getPosition(position)) position = 0;
    const auto start = static_cast<std::int32_t>(m_target->getStart());
    const auto stop = static_cast<std::int32_t>(m_target->getStop());
    const std::int32_t forward = std::abs(start - position);
    const std::int32_t backward = std::abs(position - stop);
    const std::int32_t direction = backward < forward ? -1 : 1;
    positionInfo("ActualPosition: ", position, " Start: ", start, " Stop: ", stop);
    positionInfo("DistanceForth: ", forward, " DistanceBack: ", backward, " Direction: ", direction);
    return direction;
}

// The window's size limits the speed only at rotation count 0, the approach that may end in a
// stop; positive counts and -1 pass unchanged.
std::int32_t CPositionController::limitByTable(std::int32_t speed) const
{
    if (m_target == nullptr || m_current.rotations != 0) return speed;
    return std::min(speed, m_speedDistance.getMaxSpeed(m_target->getSize()));
}

// Replaces the ramp only when the drive has to speed up and the acceleration limit lies below the
// threshold. With such a limit of 500, ramps of 1 and 800 both become 500, while 300 stays. A
// negative ramp becomes 0.
std::int32_t CPositionController::rampFor(std::int32_t speed, std::int32_t ramp) const
{
    const bool accelerating = m_drive != nullptr && static_cast<std::int64_t>(m_drive->getSpeed()) < speed;
    if (accelerating && m_accelerationLimit < kAccelerationThreshold && (ramp <= 1 || ramp > m_accelerationLimit)) {
        ramp = m_accelerationLimit;
    }
    return std::max(ramp, 0);
}

// A limit below 0 holds the shaft; it never turns the direction round.
void CPositionController::applySpeed()
{
    // Keeps the speed from before limiting, so that recomputeSpeed() can raise the shaft again
    // once a limit is lifted.
    m_commandedSpeed = m_current.speed;
    m_directionSign = m_current.direction == -1 ? -1 : 1;
    std::int32_t speed = std::min({m_current.speed, m_windowControlMaxSpeed, m_speedLimit});
    speed = limitByTable(speed);
    if (m_exceptionConsumer && m_exceptionConsumer->isStopping()) speed = std::min(speed, toSigned(m_exceptionSpeed));
    speed = std::max(speed, 0);
    if (getManager() != nullptr) getManager()->setSpeed(static_cast<std::uint32_t>(speed));
    const std::int32_t ramp = rampFor(speed, m_current.ramp);
    if (m_drive != nullptr) m_drive->onSetSpeed(speed * m_directionSign, static_cast<std::uint32_t>(ramp));
}

void CPositionController::recomputeSpeed()
{
    // After a stop the commanded speed is 0, and a changed limit must not set the shaft moving
    // again.
    if (m_commandedSpeed == 0) return;
    std::int32_t speed = limitByTable(m_commandedSpeed);
    if (m_exceptionConsumer && m_exceptionConsumer->isStopping()) speed = std::min(speed, toSigned(m_exceptionSpeed));
    speed = std::max(std::min({speed, m_windowControlMaxSpeed, m_speedLimit}), 0);
    const bool accelerating = m_drive != nullptr && static_cast<std::int64_t>(m_drive->getSpeed()) < speed;
    // Speeding up uses the configured MinTimeAcc instead of the command's own ramp. Slowing down
    // uses ramp 0 when the brake was asked for, otherwise 1.
    const std::int32_t ramp = accelerating ? rampFor(speed, toSigned(m_minTimeAcc)) : (m_useBrake ? 0 : 1);
    if (m_drive != nullptr) m_drive->onSetSpeed(speed * m_directionSign, static_cast<std::uint32_t>(ramp));
    if (getManager() != nullptr) getManager()->setSpeed(static_cast<std::uint32_t>(speed));
}

// The distance to the window's far edge in the direction of travel; a shaft already past the
// wrap of a window over 0 counts from its place in the window.
bool CPositionController::testPositionSpeed()
{
    if (m_target == nullptr || getManager() == nullptr) return true;
    const std::uint32_t size = getManager()->getEncoderSize();
    std::uint32_t start = m_target->getStart();
    std::uint32_t stop = m_target->getStop();
    std::int32_t speed = kContinuous;
    if (m_speedInput != nullptr && !m_speedInput->getValue(speed)) speed = kContinuous;
    std::int32_t value = 0;
    getManager()->getPosition(value);
    auto position = static_cast<std::uint32_t>(value);
    const std::int32_t direction = getManager()->getDirection();
    const bool wraps = start > stop;
    // Unrolls a window over 0 so that stop is the larger value: with size 1000, a window from 900
    // to 100 becomes 900 to 1100. Going forward, position 950 then has 150 left, and position 50
    // counts as 1050 with 50 left.
    if (wraps) stop += size;
    std::uint32_t distance = 0;
    // A window covering the whole circle, such as 0 to 999 at size 1000, has no edge to reach, so
    // a full turn is taken as the distance.
    if (stop - start == size - 1) {
        distance = size;
    } else if (direction == -1) {
        if (start > position) position += size;
        distance = position - start;
    } else {
        if (wraps && position < start) position += size;
        // The shaft is already past the far edge, so the window's next pass counts: with size
        // 1000, a window from 200 to 300 and position 350, stop becomes 1300 and the distance 950.
        if (stop < position) {
            start += size;
            stop += size;
        }
        distance = stop - position;
    }
    if (distance > size) positionTrace(TCSI::Level::Error, "distance calculation wrong!!!");
    const auto limit = static_cast<std::uint32_t>(m_speedDistance.getMaxSpeed(distance));
    // Allows a tenth above the table's speed, in whole numbers: a limit of 200 accepts up to 220,
    // a limit of 5 only 5.
    const bool slowEnough = static_cast<std::uint32_t>(speed) <= limit + limit / 10;
    positionInfo("testPositionSpeed: start=", start, " stop=", stop, " Position =", position, " dir =", direction);
    positionInfo("testPositionSpeed: distance=", distance, " Speed=", speed, " ret=", slowEnough);
    return slowEnough;
}

// An unreadable position counts as inside, which leaves the decision to the speed test alone. Both
// edges belong to the window, and a window from 900 to 100 contains 950 and 50 but not 500.
bool CPositionController::isShaftInTarget()
{
    std::int32_t value = 0;
    if (m_target == nullptr || getManager() == nullptr || !getManager()->getPosition(value)) return true;
    const auto position = static_cast<std::uint32_t>(value);
    const std::uint32_t start = m_target->getStart();
    const std::uint32_t stop = m_target->getStop();
    return start <= stop ? position >= start && position <= stop : position >= start || position <= stop;
}

// The parameter can tighten the window limit, and one that is missing or not numeric is ignored.
// The commanded speed itself is kept: a move at 500 stands under limit 0 and runs on at 300 once
// the limit becomes 300.
void CPositionController::setMaxSpeedFromWindowControl(std::int32_t speed, bool useBrake)
{
    positionInfo("set Max Speed from WindowControl to ", speed);
    auto limit = static_cast<std::uint32_t>(speed);
    const MMU::CRcPtr<PARI::CParameter> parameter = m_parameters->getParameter(kSpeedLimitParameter);
    const PARI::CVariant* value = parameter.get() != nullptr ? parameter->getValue(PARI::CParameter::Temp, true) : nullptr;
    if (value != nullptr && (value->isLong() || value->isBool() || value->isFloat())) {
        limit = std::min(limit, static_cast<std::uint32_t>(value->getLong()));
    }
    m_windowControlMaxSpeed = static_cast<std::int32_t>(limit);
    m_useBrake = useBrake;
    recomputeSpeed();
}

// May be called again without a target. Clearing the pointer also makes onWindow() ignore late
// reports of the old window.
void CPositionController::releaseTarget()
{
    if (m_target != nullptr) registerOnWindow(m_target, false, false);
    m_target = nullptr;
}

// The count goes out as it stands; the field is unsigned, so -1 is sent as 4294967295.
void CPositionController::answer(const CCommand& command, std::int32_t state, std::int32_t reason)
{
    UMSI::CMsgUMSResult::CMsgUMSResultSender::send(command.id, state, static_cast<std::uint32_t>(command.rotations), reason);
}

void CPositionController::stopMove()
{
    stopAndAnswer(0, m_current.softStop ? kSoftStop : kNoReason);
}

void CPositionController::stopDenied()
{
    stopAndAnswer(-1, kStartDenied);
}

// Sets the drive to 0 first, then lets the window go, and only then answers and releases
// m_ussControl.
void CPositionController::stopAndAnswer(std::int32_t state, std::int32_t reason)
{
    m_current.speed = 0;
    applySpeed();
    releaseTarget();
    // takeNewCommand() and takeNewCommandWhileMoving() have already answered an unknown window
    // before their fallback row gets here, and a second answer for the same id must not follow.
    // For kNoMove they leave the answer to this line.
    if (m_evaluation != kNoWindow) answer(m_current, state, reason);
    m_ussControl->release();
}

// Answers whatever m_evaluation holds, unlike stopAndAnswer(), because a request taken over by
// replaceCommand() has never been evaluated.
void CPositionController::stopAfterException()
{
    m_current.speed = 0;
    applySpeed();
    m_current.softStop = false;
    m_ussControl->activate(false);
    releaseTarget();
    answer(m_current, -1, kExceptionStop);
    m_ussControl->release();
}

// applySpeed() has not yet run for this command, so there is no speed to take back.
void CPositionController::refuseStart()
{
    releaseTarget();
    answer(m_current, -1, kStartRefused);
    m_ussControl->release();
}

// Must run before m_new is copied: the answer needs the old command's id, and evaluateCommand()
// asserts that no target is registered.
void CPositionController::abortForNewCommand()
{
    releaseTarget();
    answer(m_current, -1, kReplaced);
}

// Goes straight to the drive with ramp 0, past the window and speed limits, and keeps the
// direction of the last applySpeed(). The commanded speed is replaced too, so a later
// recomputeSpeed() starts from the exception speed and not from the old request.
void CPositionController::driveExceptionSpeed()
{
    m_commandedSpeed = toSigned(m_exceptionSpeed);
    m_current.speed = m_commandedSpeed;
    if (getManager() != nullptr) getManager()->setSpeed(m_exceptionSpeed);
    if (m_drive != nullptr) m_drive->onSetSpeed(m_commandedSpeed * m_directionSign, 0);
}

// An unknown window is answered -1/7 and moves nothing.
bool CPositionController::startCommand()
{
    m_current = m_new;
    m_evaluation = kNoMove;
    bool started = false;
    // The checks run in a fixed order: start lock, command, m_ussControl, condition set. A command
    // that fails one of them is answered here and has its target released, since the fallback row
    // has no action that would do it.
    if (m_disableStart.checkStart()) {
        answer(m_current, -1, kStartRefused);
    } else if (const Evaluation evaluation = evaluateCommand(); evaluation != kMove) {
        releaseTarget();
        m_ussControl->activate(m_current.softStop);
        m_ussControl->release();
        if (evaluation == kNoWindow) answer(m_current, -1, kUnknownWindow);
        else answer(m_current, 0, m_current.softStop ? kSoftStop : kNoReason);
    } else if (!m_ussControl->activate(m_current.softStop)) {
        releaseTarget();
        answer(m_current, -1, kSecurityRefused);
    } else if (m_exceptionConsumer && !m_exceptionConsumer->isConditionSetOk()) {
        m_blocking->raiseBlocked();
        releaseTarget();
        answer(m_current, -1, kExceptionStop);
        m_current.softStop = false;
        m_ussControl->release();
        // Asked again, so that the answer follows the set once its items are fulfilled.
        m_exceptionConsumer->checkConditionSet();
    } else {
        started = true;
    }
    // kWaitForCommand clears this mark on entry, but after a failed start the chart stays in that
    // state, so it is cleared here.
    if (!started) m_disableStart.clearStarted();
    return started;
}

// Used while the start is still pending: the new command slips into the place of the old one, and
// the confirmation already asked for then serves it. No speed is set, because the shaft is not yet
// released.
bool CPositionController::takeNewCommand()
{
    abortForNewCommand();
    m_current = m_new;
    const Evaluation evaluation = evaluateCommand();
    if (evaluation == kMove) {
        m_ussControl->activate(m_current.softStop);
        return true;
    }
    if (evaluation == kNoWindow) answer(m_current, -1, kUnknownWindow);
    m_ussControl->release();
    return false;
}

bool CPositionController::takeNewCommandWhileMoving()
{
    abortForNewCommand();
    m_current = m_new;
    const Evaluation evaluation = evaluateCommand();
    bool moving = false;
    if (evaluation == kMove) {
        // No further exit will bring such a count down to 0 in onWindow(), so the last rotation is
        // announced here.
        if (m_current.rotations <= 0) m_blocking->notifyLastRotation();
        applySpeed();
        answer(m_current, 1, kNoReason);
        moving = true;
    } else if (evaluation == kNoWindow) {
        answer(m_current, -1, kUnknownWindow);
    } else {
        positionInfo("Command InWindow!");
        // Only a stop request comes here without a target, and it always ends the move. With a
        // target, the shaft is already in the window and the speed decides.
        if (m_target != nullptr) {
            if (testPositionSpeed()) {
                positionInfo("StopDrive!");
                releaseTarget();
            } else {
                // Too fast to stop inside the window, so the command is reported as started and
                // the shaft keeps turning until a later entry.
                answer(m_current, 1, kNoReason);
                applySpeed();
                positionInfo("Dont Stop Drive!");
                moving = true;
            }
        }
    }
    // The running move was activated with the old request's soft stop, so the new value is passed
    // on even if the release follows at once.
    m_ussControl->activate(m_current.softStop);
    if (!moving) {
        positionInfo("StopDrive! here");
        m_ussControl->release();
    }
    return moving;
}

// The new request is neither evaluated nor driven; it is kept so that stopAfterException() answers
// it by its own id once the stop is done.
void CPositionController::replaceCommand()
{
    abortForNewCommand();
    m_current = m_new;
}

void CPositionController::requestStart()
{
    m_beforeStart.requestStart();
}

// Without a minimum-time manager the start is let through at once.
void CPositionController::askMinTimeManager()
{
    if (m_minTimeManager != nullptr) m_minTimeManager->wantStart();
    else startAccept();
}

// Withdraws a start the manager may still be delaying, so that its late acceptance is not taken
// for the next command's.
void CPositionController::cancelMinTimeStart()
{
    if (m_minTimeManager != nullptr) m_minTimeManager->cancelStart();
}

void CPositionController::answerStarted()
{
    answer(m_current, 1, kNoReason);
}

void CPositionController::clearStarted()
{
    m_disableStart.clearStarted();
}

void CPositionController::activateExceptionConsumer()
{
    if (m_exceptionConsumer) m_exceptionConsumer->activate();
}

void CPositionController::deactivateExceptionConsumer()
{
    if (m_exceptionConsumer) m_exceptionConsumer->deactivate();
}

void CPositionController::watchShaft()
{
    m_blocking->startMeasure();
    // onWindow() announces the last rotation only when the count drops to 0, which never happens
    // for a move that begins at 0 or -1, so it is announced here.
    if (m_current.rotations <= 1) m_blocking->notifyLastRotation();
}

void CPositionController::unwatchShaft()
{
    m_blocking->stopMeasure();
}

void CPositionController::reportDriving()
{
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender::send(std::int32_t(1));
}

void CPositionController::reportStopped()
{
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender::send(std::int32_t(0));
}

}  // namespace UMS
