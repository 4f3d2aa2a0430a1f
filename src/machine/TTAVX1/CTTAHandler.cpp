/*
 * Drives the thread-tension stepper: requests for a tension, a position or a tension state become
 * step targets, which are queued as commands on a runner. The runner reports back through
 * onCmdDone() and onCmdFailed(), where the position is updated, the state is published and the
 * second half of a hysteresis move is started. readConfiguration() must have succeeded first, as
 * it sets the strategies and time tables that the moves use, and moveToPosition() and directMove()
 * queue nothing until a calibration has been queued. The last tension, offset and target are
 * remembered, so they can be applied again after a no-tension phase or a calibration.
 */
#include "machine/TTAVX1/CTTAHandler.h"

#include <algorithm>
#include <cmath>

#include "io/IOPI/CStepperRampStrategyCheck.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IStepper.h"
#include "io/UHD/StepperCmdExecutors.h"
#include "io/UHD/StepperCmds.h"
#include "machine/TTAVX1/CTension2StepperFactory.h"
#include "machine/TTAVX1/CTraceTension.h"
#include "machine/TTAVX1/ITension2StepperPosition.h"
#include "machine/TTAVX1/Parameters.h"
#include "machine/TTAVX1/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

namespace {

void warn(const char* text, double value)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, text, value);
}

}  // namespace

// m_strategies holds the reference to the strategy tree; m_strategyRoot is a typed pointer to the
// same object and therefore relies on m_strategies being initialised before it.
CTTAHandler::CTTAHandler()
    : m_strategies(new IOPI::CStepperRampStrategyRoot),
      m_strategyRoot(static_cast<IOPI::CStepperRampStrategyRoot*>(m_strategies.get())),
      m_parameterSet(std::make_unique<PARI::CPublicParamSetPacker>(kParameterSet))
{
    m_parameterSet->addCallback(this);
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    // Without the stepper m_moveExecutor stays null, which is what isUsable() tests. The handler
    // is still built and subscribed, but queues no moves.
    if (points != nullptr && points->existsIOPoint(kStepperName) &&
        IOPI::IStepper::fromIOPoint(points->getIOPoint(kStepperName)) != nullptr) {
        m_moveExecutor = std::make_unique<UHD::CStepperCmdExecutorMove>(kStepperName, false);
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "No stepper ", kStepperName,
                  ": the thread tension cannot move");
    }
    m_scriptExecutor = std::make_unique<UHD::CStepperCmdExecutorScript>();
    // The runner shares the thread of the parameter receiver. Message handlers and runner
    // callbacks both change m_position, m_moving and the pending flag without a lock.
    m_runner = std::make_unique<UHD::CStepperCmdRunner>(PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::getThread());
    m_runner->setRunnerCB(this);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(ParamId::UseDynamicTension, true);
    subscribeMessages();
}

CTTAHandler::~CTTAHandler()
{
    // The runner goes first, since its commands hold pointers to the executors, the time tables
    // and m_position. The trace object was given the mapping, so it goes before the mapping is
    // deleted.
    m_runner.reset();
    m_traceTension.reset();
    delete m_mapping;
}

void CTTAHandler::subscribeMessages()
{
    m_setTension.subscribe();
    m_setNoTension.subscribe();
    m_resetNoTension.subscribe();
    m_moveToPosition.subscribe();
    m_moveToRegulatorPosition.subscribe();
    m_moveToTension.subscribe();
    m_calibrate.subscribe();
    m_strategy.subscribe();
    m_values.subscribe();
}

void CTTAHandler::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "StepOffsetThreadTensionAdjustment", m_settings.stepOffsetThreadTensionAdjustment);
    SERI::stream(context, "DefaultNoTensionPosition", m_settings.defaultNoTensionPosition);
    SERI::stream(context, "DeviceUnitRange", m_range);
    SERI::stream(context, "CalibrationSteps", m_settings.calibrationSteps);
    SERI::stream(context, "StepPositionAfterCalibration", m_settings.stepPositionAfterCalibration);
    SERI::stream(context, "CalibrateByScript", m_settings.calibrateByScript);
    SERI::stream(context, "HysteresisOffset", m_settings.hysteresisOffset);
    SERI::stream(context, "Tension2StepperPosition", m_mapping, CTension2StepperFactory::getInstance());
    SERI::stream(context, "StepperRampStrategies", *m_strategyRoot);
}

// Takes ownership: the mapping held so far is deleted here, the new one by the next call or the
// destructor.
void CTTAHandler::setMapping(ITension2StepperPosition* mapping)
{
    delete m_mapping;
    m_mapping = mapping;
}

bool CTTAHandler::isUsable() const
{
    return m_moveExecutor != nullptr;
}

// Loads the settings and then the parameter set, and accepts them only if strategies, mapping and
// stepper are all usable. The checks go on after a failure, so that one run traces every problem
// it finds.
bool CTTAHandler::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    // Emptied before loading, so that strategies of an earlier read do not remain beside the new
    // ones.
    m_strategyRoot->clearChildren();
    const bool loaded = persistence != nullptr && persistence->loadObject(*this) && m_parameterSet->load();
    bool result = false;
    if (loaded) {
        // "Default" stands in for a missing "Static" or "Dynamic", but not for "Calibrate". A
        // dynamic strategy that is still null does not fail the check; selectStrategy() then keeps
        // the current one.
        m_staticStrategy = m_strategyRoot->findStrategy("Static");
        if (m_staticStrategy.isNull()) m_staticStrategy = m_strategyRoot->findStrategy("Default");
        m_dynamicStrategy = m_strategyRoot->findStrategy("Dynamic");
        if (m_dynamicStrategy.isNull()) m_dynamicStrategy = m_strategyRoot->findStrategy("Default");
        m_calibrateStrategy = m_strategyRoot->findStrategy("Calibrate");
        m_current = m_staticStrategy;
        result = !m_current.isNull() && !m_calibrateStrategy.isNull();
        if (!result) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "StepperRampStrategies need \"Static\" (or \"Default\") and \"Calibrate\"");
        }
        const std::string problem = checkStrategyTree(*m_strategyRoot);
        if (!problem.empty()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "StepperRampStrategies refused: ",
                      problem);
            result = false;
        }
        if (m_mapping == nullptr) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "No Tension2StepperPosition");
            result = false;
        } else if (const char* error = m_mapping->getConfigurationError()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Tension2StepperPosition refused: ",
                      error);
            result = false;
        }
        result = result && isUsable();
    }
    if (result) {
        // The time tables depend on the strategies and on the width of the range, so they are
        // calculated only once both are accepted.
        m_dynamicTimes.calculate(m_dynamicStrategy, m_range.getWidth());
        m_staticTimes.calculate(m_staticStrategy, m_range.getWidth());
        m_namedTimes = IOPI::CStepperRampTraversingTimeCalculator();
        // The static table is set first because selectStrategy() changes nothing while
        // UseDynamicTension is unknown.
        m_currentTimes = &m_staticTimes;
        selectStrategy();
        // Publishes the range without a position, as no calibration has established one at this
        // point.
        sendState(false);
    }
    m_traceTension = std::make_unique<CTraceTension>(m_mapping, m_range);
    return result;
}

// Sets strategy and time table as a pair, so that traversing times belong to the ramp in use. An
// unknown parameter leaves both as they are.
void CTTAHandler::selectStrategy()
{
    const auto dynamic = lastBool(ParamId::UseDynamicTension);
    if (!dynamic) return;
    if (*dynamic) {
        if (!m_dynamicStrategy.isNull()) {
            m_current = m_dynamicStrategy;
            m_currentTimes = &m_dynamicTimes;
        }
    } else if (!m_staticStrategy.isNull()) {
        m_current = m_staticStrategy;
        m_currentTimes = &m_staticTimes;
    }
}

void CTTAHandler::startCalibration(SYMI::CConfirmationTokenPtr token)
{
    // Stored before the call, because calibrate() itself fails the token when there is no stepper.
    m_calibrateToken = token;
    calibrate();
}

// Drops the queued commands and queues a two-step calibration. Either the stepper is calibrated
// and then moved to the remembered target, or it is moved to the calibration position and a script
// does the rest.
void CTTAHandler::calibrate()
{
    if (!isUsable()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Calibration refused: no stepper");
        if (!m_calibrateToken.isNull()) m_calibrateToken->fail();
        m_calibrateToken = nullptr;
        return;
    }
    m_runner->clearCmds();
    m_position = m_settings.stepPositionAfterCalibration;
    UHD::IStepperCmd* first = nullptr;
    UHD::IStepperCmd* second = nullptr;
    if (!m_settings.calibrateByScript) {
        first = new UHD::CStepperCmdCalibrate(nullptr, m_moveExecutor.get(), m_calibrateStrategy,
                                              m_settings.stepPositionAfterCalibration, m_settings.calibrationSteps,
                                              &m_position);
        // m_target may come from a request made before calibration: moveToPosition() stores it
        // even when it refuses to move, and it is made up for here.
        m_range.clamp(m_target);
        second = new UHD::CStepperCmdMove(nullptr, m_moveExecutor.get(), m_current, m_target, &m_position);
    } else {
        first = new UHD::CStepperCmdMove(nullptr, m_moveExecutor.get(), m_calibrateStrategy, m_position, &m_position);
        second = new UHD::CStepperCmdScript(nullptr, m_scriptExecutor.get(), kCalibrationScript, &m_position);
    }
    // Both steps go in as one composite command, so they enter the queue together.
    m_runner->addCmd(new UHD::CStepperCmdComposite(nullptr, first, second, m_runner->getThread()));
    // Set on queueing, not on completion: from here on further moves are accepted and queued.
    m_calibrated = true;
}

// Moves to the clamped target; false means not calibrated, with the target kept for calibrate().
// With hysteresis a downward move overshoots first, so that the target is approached from below.
// At position 100, target 60 and offset 20, the first move goes to 40; onCmdDone() then calls this
// again without hysteresis and 60 is reached upwards.
bool CTTAHandler::moveToPosition(std::int32_t target, bool hysteresis)
{
    m_target = target;
    if (!m_calibrated) return false;
    m_range.clamp(m_target);
    if (m_target < m_position && hysteresis) {
        // Subtracted in 64 bits and saturated, so that an extreme offset cannot overflow; the
        // clamp then keeps the overshoot within the range.
        std::int32_t intermediate = ITension2StepperPosition::saturate(std::int64_t(m_target) - m_settings.hysteresisOffset);
        m_range.clamp(intermediate);
        m_secondMovePending = true;
        m_moving = true;
        queueMove(intermediate);
    } else if (m_target == m_position) {
        // No command is queued here, so no onCmdDone() would follow; the state is sent at once to
        // give the requester its answer.
        sendState();
    } else {
        m_secondMovePending = false;
        m_moving = true;
        queueMove(m_target);
    }
    return true;
}

// A move without hysteresis for requests that name a position or tension themselves. If nothing
// can be moved, or the target is already reached, the state is still sent, since senders such as
// CRegulation listen for it.
void CTTAHandler::directMove(std::int32_t target)
{
    m_target = target;
    m_range.clamp(m_target);
    if (m_target == m_position || !m_calibrated || !isUsable()) {
        sendState();
        return;
    }
    queueMove(m_target);
}

void CTTAHandler::queueMove(std::int32_t target)
{
    if (!isUsable()) return;
    m_runner->addCmd(new UHD::CStepperCmdMove(nullptr, m_moveExecutor.get(), m_current, target, &m_position, m_currentTimes));
}

void CTTAHandler::sendState(bool withPosition)
{
    const AXIS::Steps position = withPosition ? AXIS::Steps(m_position) : AXIS::Steps();
    TTAI::CMsgTTAStepperStateChanged::CMsgTTAStepperStateChangedSender::send(position, m_range.getMin(), m_range.getMax(), m_tensionState);
}

bool CTTAHandler::stepsOf(double value, std::int32_t& steps, const char* request)
{
    if (m_mapping != nullptr && m_mapping->prepare() && m_mapping->getSteps(value, steps)) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, request,
              " refused: the tension mapping cannot convert ", value);
    return false;
}

// Takes the position over from the finished command and publishes it, also between the two halves
// of a hysteresis move. m_moving is cleared before the second half is queued, because
// moveToPosition() sets it again.
void CTTAHandler::onCmdDone(UHD::IStepperCmd* command)
{
    m_calibrateToken = nullptr;
    m_position = command->getPosition();
    m_moving = false;
    sendState();
    // In these states the stepper stands at a fixed position, so neither a pending second move nor
    // the tension trace applies.
    if (m_noTension || m_state10) return;
    if (m_secondMovePending) {
        moveToPosition(m_target, false);
        return;
    }
    double tension = 0.0;
    // The offset steps are taken off again to trace the tension without its offset: position 130
    // with 30 offset steps is looked up as 100.
    if (m_mapping != nullptr && m_mapping->prepare() &&
        m_mapping->getTension(ITension2StepperPosition::saturate(std::int64_t(m_position) - m_offsetSteps), tension)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Position ", m_position, " Tension ",
                  tension / 10.0);
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "The tension mapping cannot convert position ",
                  m_position);
    }
}

void CTTAHandler::onCmdFailed(UHD::IStepperCmd*)
{
    m_moving = false;
    // The second half of a hysteresis move is given up, since it was to start from where the
    // failed one ended.
    m_secondMovePending = false;
    if (!m_calibrateToken.isNull()) {
        // The member is emptied before fail() is called, so a calibration started from within that
        // call keeps its own token.
        SYMI::CConfirmationTokenPtr token = m_calibrateToken;
        m_calibrateToken = nullptr;
        token->fail();
    }
}

bool CTTAHandler::setTension(double tension, double offset)
{
    // Read before applyTension(), which may set m_moving itself. The result is true only if the
    // tension was accepted and no such move was under way.
    const bool wasIdle = !m_moving;
    m_tension = tension;
    m_tensionOffset = offset;
    return applyTension() && wasIdle;
}

// Moves to where the remembered tension and the current state belong. The no-tension state comes
// before state 10, and both before the tension itself, which stays stored for later. True means
// the request could be converted, even if the stepper is not calibrated yet.
bool CTTAHandler::applyTension()
{
    // The minimum is applied on each use and not stored: 1.0 with a minimum of 1.5 gives 1.5, and
    // a later, lower minimum takes effect at the next call. An unknown minimum counts as 0.
    const double value = std::max(lastNumber(ParamId::MinTension).value_or(0.0), m_tension);
    if (m_mapping == nullptr || !m_mapping->prepare()) return false;
    if (m_noTension) {
        moveToPosition(m_settings.defaultNoTensionPosition, false);
    } else if (m_state10) {
        std::int32_t steps = 0;
        if (!stepsOf(10.0, steps, "Tension state 10")) return false;
        moveToPosition(steps, false);
    } else if (!setTensionWithOffset(value, m_tensionOffset)) {
        warn("Tension refused, the mapping cannot convert ", value);
        return false;
    }
    return true;
}

// The mapping is prepared by the caller.
bool CTTAHandler::setTensionWithOffset(double tension, double offset)
{
    std::int32_t steps = 0;
    std::int32_t offsetSteps = 0;
    if (!m_mapping->getSteps(tension * 10.0, steps) || !m_mapping->getRelativeSteps(offset * 10.0, offsetSteps)) {
        return false;
    }
    // Kept only after both conversions succeeded, so that onCmdDone() subtracts an offset that was
    // really applied. 200 steps with an offset of 15 lead to position 215.
    m_offsetSteps = offsetSteps;
    moveToPosition(ITension2StepperPosition::saturate(std::int64_t(steps) + offsetSteps), m_settings.hysteresisOffset != 0);
    return true;
}

std::int32_t CTTAHandler::getTraversingTime(double tensionDifference)
{
    std::int32_t steps = 0;
    // A difference that cannot be converted counts as 0 steps instead of failing the query.
    if (m_mapping == nullptr || !m_mapping->getRelativeStepsNorm(tensionDifference * 10.0, steps)) steps = 0;
    // std::clamp needs a lower bound not above the upper one; the inner maximum ensures this even
    // for a range whose minimum exceeds its maximum.
    steps = std::clamp(steps, m_range.getMin(), std::max(m_range.getMin(), m_range.getMax()));
    return m_currentTimes->getTime(steps);
}

// Raises a ThreadTension request to the minimum tension: 1.2 with a minimum of 2.0 becomes 2.0.
// Other parameters, and requests without a number, pass unchanged.
MMU::CRcPtr<PARI::CParameter> CTTAHandler::filterChangeRequest(const MMU::CRcPtr<PARI::CParameter>& request)
{
    if (PARI::CParameter::getIdOf(request) != ParamId::ThreadTension) return request;
    const auto requested = numberOf(request.get());
    if (!requested) return request;
    const double minimum = lastNumber(ParamId::MinTension).value_or(0.0);
    const float value = static_cast<float>(std::max(*requested, minimum));
    const PARI::CVariant* min = request->getMin();
    const PARI::CVariant* max = request->getMax();
    // A new parameter replaces the request, which stays as it was; the limits are cloned so that
    // the two do not share them.
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(ParamId::ThreadTension, new PARI::CVariant(value),
                                                              min != nullptr ? min->clone() : nullptr,
                                                              max != nullptr ? max->clone() : nullptr));
}

void CTTAHandler::receive(const PARI::CMsgPARParameterChanged&)
{
    // The message is not read, because selectStrategy() fetches the last value itself. A known
    // value also ends the use of a strategy chosen through onStrategy().
    selectStrategy();
}

void CTTAHandler::onSetTension(const TTAI::CMsgTTASetTension& message)
{
    const std::int32_t code = message.getThreadTension();
    if (code != -1 && code != 0 && code != 10) {
        warn("CMsgTTASetTension refused: no tension state ", code);
        return;
    }
    // A second move still pending belongs to the earlier target and must not follow the new state.
    m_secondMovePending = false;
    m_tensionState = code;
    if (code == -1) {
        m_noTension = false;
        m_state10 = false;
        // Returns to the tension last given to setTension(), even if that came during the
        // no-tension state.
        applyTension();
    } else if (code == 0) {
        m_noTension = true;
        moveToPosition(m_settings.defaultNoTensionPosition, false);
    } else {
        m_state10 = true;
        std::int32_t steps = 0;
        // 10.0 is passed without scaling, as it is already in the mapping's unit.
        if (stepsOf(10.0, steps, "CMsgTTASetTension 10")) moveToPosition(steps, false);
    }
}

void CTTAHandler::onSetNoTension(const TTAI::CMsgTTASetNoTension&)
{
    m_noTension = true;
    m_state10 = false;
    m_secondMovePending = false;
    m_tensionState = 10;
    moveToPosition(m_settings.defaultNoTensionPosition, false);
}

void CTTAHandler::onResetNoTension(const TTAI::CMsgTTAResetNoTension&)
{
    m_noTension = false;
    m_state10 = false;
    m_secondMovePending = false;
    m_tensionState = -1;
    applyTension();
}

void CTTAHandler::onMoveToPosition(const TTAI::CMsgTTAStepperMoveToPosition& message)
{
    // Otherwise onCmdDone() would add the second half of an earlier hysteresis move after this
    // one.
    m_secondMovePending = false;
    directMove(message.getPositionSteps());
}

void CTTAHandler::onMoveToRegulatorPosition(const TTAI::CMsgTTAStepperMoveToRegulatorPosition&)
{
    const auto minimum = lastLong(ParamId::DeviceUnitRangeMin);
    if (!minimum) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "Parameter SRC_TTA_DEVICE_UNIT_RANGE_MIN is not set!");
    }
    // The range minimum from the parameters takes precedence; the position received through
    // onValue() serves when it is not set.
    directMove(minimum.value_or(m_regulatorPosition));
}

void CTTAHandler::onMoveToTension(const TTAI::CMsgTTAStepperMoveToTension& message)
{
    m_secondMovePending = false;
    std::int32_t steps = 0;
    if (stepsOf(message.getThreadTension() * 10.0, steps, "CMsgTTAStepperMoveToTension")) directMove(steps);
}

void CTTAHandler::onCalibrate(const TTAI::CMsgTTAStepperCalibrate&)
{
    calibrate();
}

// Uses the named strategy for the moves that follow, with a time table of its own so that the
// static and dynamic ones stay valid. An unknown name returns to the choice made by
// UseDynamicTension.
void CTTAHandler::onStrategy(const TTAI::CMsgTTAStepperStrategy& message)
{
    IOPI::CStepperRampStrategyRef named = m_strategyRoot->findStrategy(message.getStrategy());
    if (named.isNull()) {
        selectStrategy();
        return;
    }
    m_current = named;
    m_namedTimes.calculate(named, m_range.getWidth());
    m_currentTimes = &m_namedTimes;
}

// Turns an overrun into a position below the calibration position: 50 with an overrun of 8 gives
// 42. Nothing moves here; the value corrects either the assumed position or the fallback for the
// regulator position, and other value names are ignored.
void CTTAHandler::onValue(const MSGI::CMsgValue& message)
{
    const std::int32_t overrun = PARI::CVariant::truncateToLong(message.getValue());
    const std::int32_t position =
        ITension2StepperPosition::saturate(std::int64_t(m_settings.stepPositionAfterCalibration) - overrun);
    if (message.getValueName() == "TTACalibrationOverrun") {
        m_position = position;
    } else if (message.getValueName() == "TTARegulatorPosition") {
        m_regulatorPosition = position;
    }
}

}  // namespace TTAVX1
