/*
 * Turns a signed speed command into the direction, brake and analog outputs of the main motor.
 * onSetSpeed stores the target first and then dispatches at most one event; the statechart's
 * actions read the stored target and write the outputs, at once or through the ramp. Components
 * have to be created before the configuration is read and before initialize, which uses them
 * unchecked. One periodic timer serves both braking and the wait after hammering, and m_timeout
 * serves the three timed steps of a direction change, so every state that starts one ends it on
 * exit.
 */
#include "machine/UMS/CDrive.h"

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/CBrakeObserver.h"
#include "machine/UMS/CBrakePWM.h"
#include "machine/UMS/CHammerObserver.h"
#include "machine/UMS/CSpeedRamp.h"
#include "machine/UMS/TraceChannel.h"
#include "machine/UMS/UMSEvents.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"
#include "system/PDOI/IPowerDownObserver.h"
#include "system/PDOI/IPowerDownObserverMGR.h"

namespace UMS {

namespace {

constexpr std::int32_t kFactorId = 266;
constexpr std::int32_t kDivisorId = 267;
constexpr std::int32_t kOffsetId = 265;
constexpr std::int32_t kDac55rpmId = 290;
// Read only to check that it has a value; the conversion to a DAC value uses the other four.
constexpr std::int32_t kDoneId = 261;
// Anchor of the low-speed range: its DAC value is a calibration parameter of its own, and other
// low speeds are computed as a distance from it.
constexpr std::uint32_t k55rpm = 55;

template <class... Items>
void driveTrace(std::int32_t level, std::int32_t category, const Items&... items)
{
    QEL_TRACE(driveChannel(), level, category, items...);
}

template <class... Items>
void driveInfo(const Items&... items)
{
    driveTrace(TCSI::Level::Info, TCSI::Category::Default, items...);
}

// Prepares a looked-up point for use.
bool drivePrepare(IOPI::IIOPoint* point)
{
    // Both calls are made even when startup fails, since its result is looked at last; the point
    // counts as prepared only if both succeed.
    const bool started = point->startup();
    return point->enable() && started;
}

// The point of that name when the manager knows it.
IOPI::IIOPoint* optionalPoint(IOPI::IIOPointMGR& points, const char* name)
{
    // Asking first lets a machine without the point run on with a null pointer.
    return points.existsIOPoint(name) ? points.getIOPoint(name) : nullptr;
}

}  // namespace

// The statechart as its rows.
struct CDrive::CChart : OXF::OMChartOf<CDrive, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kStopped,         kRoot},
        {kRunning,         kRoot},
        {kIdle,            kRunning},
        {kNoHammer,        kIdle},
        {kHammer,          kIdle},
        {kPostHammer,      kIdle},
        {kBraking,         kRunning},
        {kChangeDirection, kRoot},
        {kPreChangeDir,    kChangeDirection},
        {kChangeDir,       kChangeDirection},
        {kPostChangeDir,   kChangeDirection},
        {kEndChangeDir,    kChangeDirection},
    };
    // kPostHammer and kBraking put the stored target back on exit, so a speed commanded meanwhile
    // takes effect then. kChangeDirection presets driving as what follows, and only a later stop
    // or change command replaces that.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state           entry                         exit
        {kRunning,         &S::unwatchHammerWhenSlow,    &S::unwatchHammer},
        {kIdle,            &S::watchHammerWhenFast,      &S::unwatchHammerWhenSlow},
        {kHammer,          &S::cutSpeed,                 {}},
        {kPostHammer,      &S::startPostHammerWait,      {&S::stopTimer, &S::changeSpeed}},
        {kBraking,         &S::startBraking,             {&S::stopTimer, &S::stopBrakePulses, &S::resetSpeed}},
        {kChangeDirection, &S::pendDrive,                {}},
        {kPreChangeDir,    &S::cutForChange,             &S::cancelChangeDirTimeout},
        {kChangeDir,       &S::switchDirection,          &S::cancelChangeDirTimeout},
        {kPostChangeDir,   &S::releaseAfterChange,       &S::cancelChangeDirTimeout},
        {kEndChangeDir,    &S::resetSpeed,               {}},
    };
    // toStartAcc has a row only in kNoHammer. In kHammer, kPostHammer, kBraking and
    // kChangeDirection the new speed is merely stored by onSetSpeed and applied by a later
    // changeSpeed or resetSpeed. The completion rows of kEndChangeDir split on what is pending:
    // drive, stop, or otherwise another change, which runs the whole sequence again.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source          trigger            guard                actions                                target
        {kStopped,         toStartDrive,      {},                  {&S::writeDirection, &S::resetSpeed},  kRunning},
        {kStopped,         toStartChangeDir,  {},                  {},                                    kChangeDirection},
        {kRunning,         toStartChangeDir,  {},                  {},                                    kChangeDirection},
        {kRunning,         toStopDrive,       {},                  &S::stopDrive,                         kStopped},
        {kIdle,            toStartBrake,      {},                  {},                                    kBraking},
        {kNoHammer,        toStartHammer,     {},                  {},                                    kHammer},
        {kNoHammer,        toStartAcc,        {},                  &S::changeSpeed,                       OXF::OMStay},
        {kHammer,          toStopHammer,      {},                  {},                                    kPostHammer},
        {kPostHammer,      toTimer,           {},                  {},                                    kNoHammer},
        {kBraking,         toTimer,           &S::isSpeedReached,  {},                                    kIdle},
        {kBraking,         toStartBrake,      {},                  {},                                    kBraking},
        // What follows the change is the last command that came during it.
        {kChangeDirection, toStartChangeDir,  {},                  &S::pendChangeDir,                     OXF::OMStay},
        {kChangeDirection, toStartDrive,      {},                  &S::pendDrive,                         OXF::OMStay},
        {kChangeDirection, toStopDrive,       {},                  &S::pendStop,                          OXF::OMStay},
        {kPreChangeDir,    &S::m_timeout,     {},                  {},                                    kChangeDir},
        {kChangeDir,       &S::m_timeout,     {},                  {},                                    kPostChangeDir},
        {kPostChangeDir,   &S::m_timeout,     {},                  {},                                    kEndChangeDir},
        {kEndChangeDir,    OXF::OMCompletion, &S::isDrivePending,  {},                                    kRunning},
        {kEndChangeDir,    OXF::OMCompletion, &S::isStopPending,   {},                                    kStopped},
        {kEndChangeDir,    OXF::OMCompletion, {},                  {},                                    kChangeDirection},
    };
};

CDrive::CDrive(OXF::OMThread* thread)
    : OMTableReactive(thread), m_dacObservable("Speed DAC", driveChannel(), 0),
      m_referenceObservable("Speed Ref (rpm)", driveChannel(), 0),
      m_calibration(std::make_unique<PARI::CPublicParamSetPacker>(kCalibrationSet))
{
    makeChart(CChart::table());
}

// Unregisters from the power-down observer first, as it holds a pointer to m_powerDown, and then
// ends timer, timeout and events before the components they could reach are freed.
CDrive::~CDrive()
{
    if (m_powerDownRegistered) {
        if (PDOI::IPowerDownObserverMGR* pdo = PDOI::IPowerDownObserverMGR::getInstance()) {
            if (PDOI::IPowerDownObserver* observer = pdo->getPowerDownObserver()) observer->unregisterPowerDown(&m_powerDown);
        }
    }
    stop();
    cancelTimeout(m_timeout);
    cancelEvents();
    m_hammerObserver.reset();
    // Goes before m_brakeObserver, to which it was given a raw pointer.
    m_brakePWM.reset();
    m_brakeObserver.reset();
    m_ramp.reset();
}

// Has to run before readConfiguration, because serialize passes over the nested observers while
// they are null.
bool CDrive::createComponents()
{
    m_ramp = std::make_unique<CSpeedRamp>(this, getThread());
    m_hammerObserver = std::make_unique<CHammerObserver>(this, getThread());
    m_brakeObserver = std::make_unique<CBrakeObserver>();
    m_brakePWM = std::make_unique<CBrakePWM>(getThread());
    return true;
}

void CDrive::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "SpeedRateMs", m_speedRateMs);
    SERI::stream(context, "BrakeRateMs", m_brakeRateMs);
    SERI::stream(context, "BrakeTolerance", m_brakeTolerance);
    SERI::stream(context, "SpeedCorrectionFactor", m_speedCorrectionFactor);
    SERI::stream(context, "WaitReduceCorrectionMs", m_waitReduceCorrectionMs);
    SERI::stream(context, "LowSpeedMax", m_lowSpeedMax);
    SERI::stream(context, "RpmPerBit", m_rpmPerBit);
    SERI::stream(context, "LowSpeedLowCurrent", m_lowSpeedLowCurrent);
    SERI::stream(context, "MaxSpeed", m_maxSpeed);
    SERI::stream(context, "UseBrakeAtDirChange", m_useBrakeAtDirChange);
    SERI::stream(context, "UseSpeedConfig", m_useSpeedConfig);
    SERI::stream(context, "SpeedFactor", m_speedFactor);
    SERI::stream(context, "SpeedDivisor", m_speedDivisor);
    SERI::stream(context, "SpeedOffset", m_speedOffset);
    SERI::stream(context, "SpeedDac55rpm", m_speedDac55rpm);
    if (m_hammerObserver) SERI::stream(context, "HammerObserver", *m_hammerObserver);
    if (m_brakeObserver) SERI::stream(context, "BrakeObserver", *m_brakeObserver);
}

// Carries on after a failure so that one start reports every problem found; the result is true
// only if reading, the range checks, loading and calibration all succeeded. A BrakeRateMs of
// exactly 10 or 60000 is accepted.
bool CDrive::readConfiguration()
{
    bool read = false;
    if (PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance()) read = persistence->readConfiguration(*this);
    if (!read) driveTrace(TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
    bool valid = true;
    if (m_brakeRateMs < 10 || m_brakeRateMs > 60000) {
        driveTrace(TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": BrakeRateMs ", m_brakeRateMs, " lies outside 10 to 60000");
        valid = false;
    }
    // dacValueOf divides by this value.
    if (m_rpmPerBit == 0) {
        driveTrace(TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": RpmPerBit must not be 0");
        valid = false;
    }
    if (m_brakeObserver && !m_brakeObserver->isConfigurationValid()) valid = false;
    const bool loaded = m_calibration->load();
    if (!loaded) driveTrace(TCSI::Level::Error, TCSI::Category::Default, "The parameter set ", kCalibrationSet, " could not be loaded");
    // The values are dropped here; the call only proves that each parameter is present. Later
    // conversions read the set again.
    CCalibration calibration{};
    const bool calibrated = readCalibration(calibration);
    return read && valid && loaded && calibrated;
}

// Reads the Temp value of each parameter. A missing parameter, or one that is neither long, bool
// nor float, yields 0 and makes the result false, but the rest are still read so that each gap is
// traced.
bool CDrive::readCalibration(CCalibration& calibration) const
{
    bool complete = true;
    auto value = [&](std::int32_t id) -> std::int32_t {
        const MMU::CRcPtr<PARI::CParameter> parameter = m_calibration->getParameter(id);
        const PARI::CVariant* variant = parameter.get() != nullptr ? parameter->getValue(PARI::CParameter::Temp, true) : nullptr;
        if (variant != nullptr && (variant->isLong() || variant->isBool() || variant->isFloat())) return variant->getLong();
        driveTrace(TCSI::Level::Error, TCSI::Category::Default, "The parameter ", id, " of ", kCalibrationSet, " has no value");
        complete = false;
        return 0;
    };
    calibration.factor = value(kFactorId);
    calibration.divisor = value(kDivisorId);
    calibration.offset = value(kOffsetId);
    calibration.dac55rpm = value(kDac55rpmId);
    value(kDoneId);
    return complete;
}

// A failed preparation fails the token, yet the components are still started; the output helpers
// check their pointers for null. The brake pulses get their output and observer before their
// behaviour starts.
void CDrive::initialize(SYMI::CConfirmationTokenPtr token)
{
    if (!preparePoints()) token->fail();
    m_ramp->startBehavior();
    m_hammerObserver->initialize();
    m_brakePWM->setBrakeOutput(m_brakeAvailable ? m_brake : nullptr);
    m_brakePWM->setBrakeObserver(m_brakeObserver.get());
    m_brakePWM->startBehavior();
    if (PDOI::IPowerDownObserverMGR* pdo = PDOI::IPowerDownObserverMGR::getInstance()) {
        PDOI::IPowerDownObserver* observer = pdo->getPowerDownObserver();
        QEL_ASSERT(observer != nullptr);
        // Kept so that the destructor unregisters only what was registered.
        m_powerDownRegistered = observer->registerPowerDown(&m_powerDown);
    }
}

// Three points are required; the others are looked up as optional. Direction starts at 1, the
// value for positive speeds, and the low-speed outputs start at 0, before any speed is commanded.
bool CDrive::preparePoints()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points == nullptr) {
        driveTrace(TCSI::Level::Error, TCSI::Category::Default, "No I/O-point manager");
        return false;
    }
    m_directionOutput = IOPI::IDigitalOutput::fromIOPoint(points->getIOPoint("doMainMotorDirection"));
    m_brake = IOPI::IDigitalOutput::fromIOPoint(optionalPoint(*points, "doMainMotorBrake"));
    m_dac = IOPI::IAnalogOutput::fromIOPoint(points->getIOPoint("aoMainMotor"));
    m_speedInput = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("diSpeed2"));
    if (m_directionOutput == nullptr || m_dac == nullptr || m_speedInput == nullptr) {
        driveTrace(TCSI::Level::Error, TCSI::Category::Default,
              "The drive needs doMainMotorDirection, aoMainMotor and diSpeed2 of their kinds");
        // All three are cleared even if only one is missing, so the null checks elsewhere keep a
        // partly equipped drive from being operated.
        m_directionOutput = nullptr;
        m_dac = nullptr;
        m_speedInput = nullptr;
        return false;
    }
    drivePrepare(m_directionOutput);
    m_directionOutput->setValue(1);
    // This flag decides whether onSetSpeed may choose braking and whether the pulses get an
    // output. writeBrake looks at the pointer alone.
    if (m_brake != nullptr) m_brakeAvailable = drivePrepare(m_brake);
    drivePrepare(m_dac);
    drivePrepare(m_speedInput);
    m_speedLow = IOPI::IDigitalOutput::fromIOPoint(optionalPoint(*points, "doMainMotorSpeedLow"));
    if (m_speedLow != nullptr) {
        drivePrepare(m_speedLow);
        m_speedLow->setValue(0);
    }
    m_lowSpeedHighCurrent = IOPI::IDigitalOutput::fromIOPoint(optionalPoint(*points, "doLowSpeedHighCurrent"));
    if (m_lowSpeedHighCurrent != nullptr) {
        drivePrepare(m_lowSpeedHighCurrent);
        m_lowSpeedHighCurrent->setValue(0);
    }
    for (const auto& [name, value] : {std::pair<const char*, std::uint32_t>{"doMainMotorHighCurrent", 1}, {"doABPosPulseLength", 103}}) {
        if (IOPI::IDigitalOutput* output = IOPI::IDigitalOutput::fromIOPoint(optionalPoint(*points, name))) {
            drivePrepare(output);
            output->setValue(value);
        }
    }
    // The fastest speed must convert to a value the output takes.
    CCalibration calibration{};
    if (!readCalibration(calibration)) return false;
    const std::int32_t atMaxSpeed = dacValueOf(static_cast<std::uint32_t>(m_maxSpeed), calibration);
    // The unsigned comparison also catches the -1 that dacValueOf returns for a divisor of 0,
    // since it becomes 4294967295.
    if (static_cast<std::uint32_t>(atMaxSpeed) > static_cast<std::uint32_t>(m_dac->getRangeMax())) {
        driveTrace(TCSI::Level::Error, TCSI::Category::Default, "The DAC value ", atMaxSpeed, " at MaxSpeed ", m_maxSpeed,
              " exceeds the maximum ", m_dac->getRangeMax(), " of aoMainMotor");
        return false;
    }
    return true;
}

// The drive must run on a thread other than the main thread.
bool CDrive::startBehavior()
{
    QEL_ASSERT(OMReactive::getThread() != OXF::OMMainThread::instance(false));
    return OMReactive::startBehavior();
}

// The order of the cases matters. A direction change is tested before a start from standstill, so
// starting the other way also goes through the change sequence. With a tolerance of 10 and a
// target of 200 rpm the limit is 220: coming from 300 with ramp 0 brakes, coming from 210 only
// changes speed.
void CDrive::onSetSpeed(std::int32_t speed, std::uint32_t ramp)
{
    // Has to be read before m_referenceSpeed is overwritten, since getSpeed may fall back on it.
    const std::uint32_t oldSpeed = getSpeed();
    const std::int32_t oldDirection = m_direction;
    driveInfo("onSetSpeed: ", speed, " ramp: ", ramp, " oldSpeed: ", oldSpeed);
    m_referenceObservable.set(speed);
    m_previousSpeed = oldSpeed;
    // A speed of 0 keeps the direction, so a stop is not taken for a direction change.
    if (speed < 0) m_direction = 0;
    if (speed > 0) m_direction = 1;
    // Negating in unsigned arithmetic turns -120 into 120 and stays defined for the smallest
    // 32-bit value too.
    m_referenceSpeed = speed < 0 ? 0u - static_cast<std::uint32_t>(speed) : static_cast<std::uint32_t>(speed);
    m_highSpeed = speed >= kHighSpeed;
    m_rampStep = ramp;
    const std::uint32_t tolerance = m_referenceSpeed + m_referenceSpeed * static_cast<std::uint32_t>(m_brakeTolerance) / 100u;
    if (m_referenceSpeed == 0) {
        dispatchNow(*this, toStopDrive);
        driveInfo("toStopDrive");
    } else if (m_direction != oldDirection) {
        dispatchNow(*this, toStartChangeDir);
    } else if (oldSpeed == 0) {
        dispatchNow(*this, toStartDrive);
    } else if (tolerance < oldSpeed && ramp == 0) {
        driveInfo("refSpeed + brakeTolerance");
        if (m_brakeAvailable) {
            driveInfo("use Brake");
            dispatchNow(*this, toStartBrake);
        } else {
            driveInfo("to start Acc");
            dispatchNow(*this, toStartAcc);
        }
    } else if (m_referenceSpeed != oldSpeed) {
        driveInfo("start Acc");
        dispatchNow(*this, toStartAcc);
    } else if (ramp == 0) {
        if (!isSpeedReached()) {
            driveInfo("bremsen!");
            dispatchNow(*this, m_brakeAvailable ? toStartBrake : toStartAcc);
        } else {
            driveInfo("nicht bremsen!?");
        }
    } else {
        driveInfo("no change?");
    }
}

// The commanded speed, not the measured one: the ramp's present value if it supplies one,
// otherwise the target.
std::uint32_t CDrive::getSpeed() const
{
    std::int32_t current = 0;
    if (m_ramp && m_ramp->getCurrentSpeed(current)) return static_cast<std::uint32_t>(current);
    return m_referenceSpeed;
}

// Has an effect only in kNoHammer. The speed is then held at 0 until stopHammer, and comes back
// when the wait of kPostHammerMs ends.
void CDrive::startHammer()
{
    dispatchNow(*this, toStartHammer);
}

void CDrive::stopHammer()
{
    dispatchNow(*this, toStopHammer);
}

// A ramp step of 0 or 1 writes the target at once; a larger one ramps from the speed that
// onSetSpeed found before the command.
void CDrive::applyReferenceSpeed()
{
    if (m_rampStep <= 1) {
        setReferenceSpeed(m_referenceSpeed);
        if (m_ramp) m_ramp->stopRamp();
    } else if (m_ramp) {
        m_ramp->startRamp(static_cast<std::int32_t>(m_previousSpeed), static_cast<std::int32_t>(m_referenceSpeed),
                          static_cast<std::int32_t>(m_rampStep));
    }
}

// Leaves the brake as it is, unlike resetSpeed.
void CDrive::changeSpeed()
{
    driveInfo("Change Speed to ", m_referenceSpeed);
    applyReferenceSpeed();
}

// Releases the brake before applying the speed, so the motor does not start against it.
void CDrive::resetSpeed()
{
    writeBrake(0);
    driveInfo("Reset Speed ", m_referenceSpeed);
    applyReferenceSpeed();
}

// Cuts the speed before the brake goes on. The brake then stays on in kStopped until the next
// start or direction change.
void CDrive::stopDrive()
{
    driveTrace(TCSI::Level::Info, TCSI::Category::Out, "Stop Drive Speed ", m_referenceSpeed);
    if (m_ramp) m_ramp->stopRamp();
    setReferenceSpeed(0);
    writeBrake(1);
}

// The conversion runs even without a DAC, which keeps the trace, the observable and the low-speed
// output current. A value above the output's range is dropped and the output keeps its previous
// one.
void CDrive::setReferenceSpeed(std::uint32_t rpm)
{
    driveInfo("Reference Speed: ", rpm);
    const std::int32_t value = calculateDacValue(rpm);
    if (m_dac == nullptr) return;
    if (static_cast<std::uint32_t>(value) > static_cast<std::uint32_t>(m_dac->getRangeMax())) {
        driveTrace(TCSI::Level::Error, TCSI::Category::Default, "The DAC value ", value, " exceeds the maximum ",
              m_dac->getRangeMax(), " of aoMainMotor and is not written");
        return;
    }
    m_dac->setValue(static_cast<std::uint32_t>(value));
}

// Two linear ranges meet at m_lowSpeedMax. With m_lowSpeedMax 100, factor 50, offset 200 and
// divisor 10, 300 rpm gives (200 × 50 + 200) / 10 = 1020. With a 55 rpm value of 400 and
// m_rpmPerBit 25, 60 rpm gives 400 + (5 × 100 + 50) / 25 = 422. A result of -1 reports a divisor
// of 0.
std::int32_t CDrive::dacValueOf(std::uint32_t rpm, const CCalibration& calibration) const
{
    if (rpm > static_cast<std::uint32_t>(m_maxSpeed)) rpm = static_cast<std::uint32_t>(m_maxSpeed);
    if (rpm >= m_lowSpeedMax) {
        if (calibration.divisor == 0) return -1;
        const std::uint32_t scaled = (rpm - m_lowSpeedMax) * static_cast<std::uint32_t>(calibration.factor) +
                                     static_cast<std::uint32_t>(calibration.offset);
        return static_cast<std::int32_t>(scaled / static_cast<std::uint32_t>(calibration.divisor));
    }
    if (rpm == 0) return 0;
    if (rpm == k55rpm || m_rpmPerBit == 0) return calibration.dac55rpm;
    // Signed, because speeds below 55 rpm give a negative distance. The factor 100 means
    // m_rpmPerBit counts hundredths of an rpm.
    const std::int32_t difference = (static_cast<std::int32_t>(rpm) - static_cast<std::int32_t>(k55rpm)) * 100 + 50;
    return calibration.dac55rpm + difference / m_rpmPerBit;
}

// Besides converting, it switches the low-speed output to match the range. At 0 rpm in the low
// range that output is left alone, so a stop does not toggle it. Missing calibration or a negative
// result ends as 0, which commands no speed.
std::int32_t CDrive::calculateDacValue(std::uint32_t rpm)
{
    CCalibration calibration{};
    std::int32_t value = readCalibration(calibration) ? 0 : -1;
    if (value == 0) {
        const std::uint32_t clamped = rpm > static_cast<std::uint32_t>(m_maxSpeed) ? static_cast<std::uint32_t>(m_maxSpeed) : rpm;
        if (clamped >= m_lowSpeedMax) {
            switchLowSpeedOutput(false);
            driveInfo("aSpeed: ", clamped, " cSpeed: ", clamped);
        } else if (clamped != 0) {
            switchLowSpeedOutput(true);
        }
        value = dacValueOf(clamped, calibration);
    }
    if (value < 0) {
        driveTrace(TCSI::Level::Error, TCSI::Category::Default, "Calculation Error valueDAC");
        value = 0;
    }
    driveTrace(TCSI::Level::Info, TCSI::Category::Out, "AusgangsSpannung: ", value);
    m_dacObservable.set(value);
    return value;
}

// Writes only on a change of range. The configuration picks which of the two outputs is used, and
// the range is remembered even if that output does not exist.
void CDrive::switchLowSpeedOutput(bool on)
{
    if (m_lowSpeedOutputActive == on) return;
    IOPI::IDigitalOutput* output = m_lowSpeedLowCurrent ? m_speedLow : m_lowSpeedHighCurrent;
    if (output != nullptr) output->setValue(on ? 1 : 0);
    m_lowSpeedOutputActive = on;
    if (m_lowSpeedLowCurrent) m_lowSpeedLowCurrentActive = on;
}

// True when the motor is slow enough, however far below the target it is. With a target of 5 rpm
// and a tolerance of 10 the percentage adds nothing, but a measured 8 still passes through the
// second test.
bool CDrive::isSpeedReached() const
{
    // Without an input or a reading the speed counts as not reached, so braking goes on.
    std::int32_t measured = 2147483647;
    if (m_speedInput != nullptr) {
        std::int32_t value = 0;
        if (m_speedInput->getValue(value)) measured = value;
    }
    const auto speed = static_cast<std::uint32_t>(measured);
    const std::uint32_t limit = m_referenceSpeed + m_referenceSpeed * static_cast<std::uint32_t>(m_brakeTolerance) / 100u;
    return speed <= limit || speed < static_cast<std::uint32_t>(m_brakeTolerance);
}

// Goes straight to the output, without calibration or an event; the statechart keeps its state.
void CDrive::onPowerDown()
{
    writeDacDirectly(0);
}

void CDrive::writeBrake(std::uint32_t value)
{
    if (m_brake != nullptr) m_brake->setValue(value);
}

void CDrive::writeDirection()
{
    if (m_directionOutput != nullptr) m_directionOutput->setValue(m_direction == 0 ? 0u : 1u);
}

// Bypasses the conversion, so m_dacObservable keeps the last calculated value.
void CDrive::writeDacDirectly(std::uint32_t value)
{
    if (m_dac != nullptr) m_dac->setValue(value);
}

void CDrive::scheduleChangeDirTimeout(std::int32_t ms)
{
    m_timeout = scheduleTimeout(ms, nullptr);
}

// Forgets the timeout once it is destroyed, so that no later cancel uses a dead pointer.
bool CDrive::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return false;
    m_timeout = nullptr;
    return true;
}

// In kBraking a tick leads on only if the speed is reached, otherwise the next tick checks again;
// in kPostHammer the first tick ends the wait.
void CDrive::receive(const MSGI::CMsgTimer&)
{
    dispatchNow(*this, toTimer);
}

// The hammer observer watches while the drive idles at 100 rpm or more.
void CDrive::watchHammerWhenFast()
{
    if (!m_hammerObserver) return;
    if (m_highSpeed) m_hammerObserver->startObservation();
    else m_hammerObserver->stopObservation();
}

void CDrive::unwatchHammerWhenSlow()
{
    // Does nothing at high speed, so the observation survives a move from kIdle to kBraking;
    // leaving kRunning ends it at any speed.
    if (m_hammerObserver && !m_highSpeed) m_hammerObserver->stopObservation();
}

void CDrive::unwatchHammer()
{
    if (m_hammerObserver) m_hammerObserver->stopObservation();
}

// m_referenceSpeed is left alone, so changeSpeed can restore it after hammering.
void CDrive::cutSpeed()
{
    setReferenceSpeed(0);
}

void CDrive::startPostHammerWait()
{
    startPeriodic(kPostHammerMs);
}

void CDrive::stopTimer()
{
    stop();
}

// The brake pulses hold the brake on; the speed is checked every BrakeRateMs.
void CDrive::startBraking()
{
    // The ramp is stopped so that braking works towards the final target, which is written at once
    // below.
    if (m_ramp) m_ramp->stopRamp();
    startPeriodic(static_cast<std::uint32_t>(m_brakeRateMs));
    setReferenceSpeed(m_referenceSpeed);
    m_brakePWM->startBrake(100);
}

// Runs before resetSpeed on leaving kBraking, so the pulses have been told to stop when the brake
// is released.
void CDrive::stopBrakePulses()
{
    m_brakePWM->stopBrake();
}

// The target stays stored while the output is 0; resetSpeed applies it in kEndChangeDir.
void CDrive::cutForChange()
{
    writeBrake(m_useBrakeAtDirChange ? 1 : 0);
    writeDacDirectly(0);
    scheduleChangeDirTimeout(kPreChangeDirMs);
}

// The direction is switched only after the output has been 0 for kPreChangeDirMs. The brake goes
// on here whatever m_useBrakeAtDirChange says, as that setting covers only the step before.
void CDrive::switchDirection()
{
    writeDirection();
    writeBrake(1);
    scheduleChangeDirTimeout(kChangeDirMs);
}

// Gives the brake kPostChangeDirMs to release before the speed is applied again.
void CDrive::releaseAfterChange()
{
    writeBrake(0);
    writeDacDirectly(0);
    scheduleChangeDirTimeout(kPostChangeDirMs);
}

void CDrive::cancelChangeDirTimeout()
{
    cancelTimeout(m_timeout);
}

}  // namespace UMS
