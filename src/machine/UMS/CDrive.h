// The main motor's driver, the one object that writes the motor's speed output "aoMainMotor",
// its direction "doMainMotorDirection" and its brake "doMainMotorBrake". It takes signed
// speeds in rpm (the sign is the direction) with a ramp step: 0 writes the speed at once and
// brakes when the speed is to come down by more than "BrakeTolerance" percent, 1 writes it at
// once and never brakes, 2 or more ramps in steps of that many rpm every 20 ms. Braking holds
// the brake on until "diSpeed2" has come down; a change of direction runs 100 ms with the
// output at 0, 150 ms with the new direction and the brake on, 50 ms with the brake off, then
// applies the speed. It owns the speed ramp, the hammer observer (which it lets observe while it
// idles at 100 rpm or more), the brake pulse control, the brake observer and the calibration set "SRC_CALIBRATION_SPEED", whose parameters it reads at every conversion.
//
// Configuration errors are refused without stopping the process: the configuration step
// fails for a bad "BrakeRateMs", "RpmPerBit" 0, a bad brake observer or a calibration set
// without its parameters; the initialise step fails when a required point is missing or the
// DAC value at "MaxSpeed" exceeds the maximum of "aoMainMotor". At run time a DAC value above
// that maximum is traced as an Error and not written, and a divisor of 0 gives 0.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableValue.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/PDOI/IPowerDownCB.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IAnalogOutput;
class IDigitalInput;
class IDigitalOutput;
}  // namespace IOPI

namespace PARI {
class CPublicParamSetPacker;
}

namespace UMS {

class CBrakeObserver;
class CBrakePWM;
class CHammerObserver;
class CPositionController;
class CSpeedRamp;

class CDrive : public OXF::OMTableReactive<CDrive>,
               public SERI::IComplexType,
               public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr const char* kTypeName = "UMS_CDrive";
    static constexpr const char* kCalibrationSet = "SRC_CALIBRATION_SPEED";
    enum State {
        kRoot, kStopped, kRunning, kIdle, kNoHammer, kHammer, kPostHammer, kBraking,
        kChangeDirection, kPreChangeDir, kChangeDir, kPostChangeDir, kEndChangeDir
    };
    enum Event : std::int16_t {
        toStartAcc = 31001, toStartBrake = 31002, toStartChangeDir = 31003, toStartDrive = 31004,
        toStartHammer = 31005, toStopDrive = 31006, toStopHammer = 31007, toTimer = 31008
    };
    // What follows a change of direction.
    enum Pending : std::int32_t { kPendingStop = 0, kPendingDrive = 1, kPendingChangeDir = 2 };
    static constexpr std::int32_t kPreChangeDirMs = 100;
    static constexpr std::int32_t kChangeDirMs = 150;
    static constexpr std::int32_t kPostChangeDirMs = 50;
    static constexpr std::uint32_t kPostHammerMs = 100;
    static constexpr std::int32_t kHighSpeed = 100;

    // The calibration constants of one conversion.
    struct CCalibration {
        std::int32_t factor;
        std::int32_t divisor;
        std::int32_t offset;
        std::int32_t dac55rpm;
    };

    // On its thread; builds the states and the calibration set (on that thread).
    explicit CDrive(OXF::OMThread* thread);
    ~CDrive() override;

    // The ramp, the brake observer and the brake pulse control.
    bool createComponents();
    void setPositionController(CPositionController* controller) { m_positionController = controller; }
    // "UMS_CDrive" and the calibration set; true when both were read and are usable.
    bool readConfiguration();
    void initialize(SYMI::CConfirmationTokenPtr token);
    bool startBehavior() override;

    void onSetSpeed(std::int32_t speed, std::uint32_t ramp);
    // The ramp's speed while it runs, else the reference speed.
    std::uint32_t getSpeed() const;
    void startHammer();
    void stopHammer();
    // Converts and writes "aoMainMotor".
    void setReferenceSpeed(std::uint32_t rpm);
    bool isLowSpeedRange() const { return m_lowSpeedLowCurrentActive; }
    // The DAC value for the speed; switches the low-speed output as the range asks.
    std::int32_t calculateDacValue(std::uint32_t rpm);
    // The conversion alone, with the given calibration (no output is touched).
    std::int32_t dacValueOf(std::uint32_t rpm, const CCalibration& calibration) const;
    bool isSpeedReached() const;
    std::int32_t getDirection() const { return m_direction; }
    std::uint32_t getReferenceSpeed() const { return m_referenceSpeed; }
    CSpeedRamp* getRamp() const { return m_ramp.get(); }
    CBrakePWM* getBrakePWM() const { return m_brakePWM.get(); }
    CBrakeObserver* getBrakeObserver() const { return m_brakeObserver.get(); }
    CHammerObserver* getHammerObserver() const { return m_hammerObserver.get(); }
    PARI::CPublicParamSetPacker& getCalibrationSet() const { return *m_calibration; }

    // Writes 0 to "aoMainMotor" (the statechart is not told).
    void onPowerDown();
    using OXF::OMReactive::getThread;

    void receive(const MSGI::CMsgTimer& tick) override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

private:
    struct CChart;
    // The drive's power-down callback: priority 5, on the drive's thread.
    class CPowerDownCB : public PDOI::IPowerDownCB {
    public:
        explicit CPowerDownCB(CDrive& drive) : m_drive(drive) {}
        std::uint32_t getPriority() override { return 5; }
        OXF::OMThread* getThread() override { return m_drive.getThread(); }
        void onPowerDown() override { m_drive.onPowerDown(); }

    private:
        CDrive& m_drive;
    };

    // The calibration parameters; false (with an Error) when one is missing or has no value.
    bool readCalibration(CCalibration& calibration) const;
    bool preparePoints();
    void applyReferenceSpeed();
    void changeSpeed();
    void resetSpeed();
    // Speed 0 at once, with the brake on.
    void stopDrive();
    void writeBrake(std::uint32_t value);
    void writeDirection();
    void writeDacDirectly(std::uint32_t value);
    void switchLowSpeedOutput(bool on);
    void scheduleChangeDirTimeout(std::int32_t ms);

    // The statechart's other actions and guards.
    void watchHammerWhenFast();
    void unwatchHammerWhenSlow();
    void unwatchHammer();
    void cutSpeed();
    void startPostHammerWait();
    void stopTimer();
    void startBraking();
    void stopBrakePulses();
    // The three timed steps of a change of direction.
    void cutForChange();
    void switchDirection();
    void releaseAfterChange();
    void cancelChangeDirTimeout();
    void pendChangeDir() { m_pending = kPendingChangeDir; }
    void pendDrive() { m_pending = kPendingDrive; }
    void pendStop() { m_pending = kPendingStop; }
    bool isDrivePending() const { return m_pending == kPendingDrive; }
    bool isStopPending() const { return m_pending == kPendingStop; }

    // Configuration.
    std::uint32_t m_speedRateMs = 5000;
    std::int32_t m_brakeRateMs = 10;
    std::int32_t m_brakeTolerance = 10;
    std::int32_t m_speedCorrectionFactor = 4;
    std::uint32_t m_waitReduceCorrectionMs = 60000;
    std::uint32_t m_lowSpeedMax = 100;
    std::int32_t m_rpmPerBit = 1630;
    bool m_lowSpeedLowCurrent = false;
    std::int32_t m_maxSpeed = 0;
    bool m_useBrakeAtDirChange = false;
    bool m_useSpeedConfig = true;
    std::int32_t m_speedFactor = 525;
    std::int32_t m_speedDivisor = 10;
    std::int32_t m_speedOffset = 55000;
    std::int32_t m_speedDac55rpm = 3070;
    std::uint16_t m_objectId = 1;

    // Run time.
    std::uint32_t m_referenceSpeed = 0;
    std::uint32_t m_previousSpeed = 0;
    std::int32_t m_direction = -1;
    std::uint32_t m_rampStep = 0;
    bool m_highSpeed = false;
    bool m_brakeAvailable = false;
    bool m_lowSpeedOutputActive = false;
    bool m_lowSpeedLowCurrentActive = false;
    std::int32_t m_pending = kPendingDrive;
    OXF::IOxfTimeout* m_timeout = nullptr;
    CPowerDownCB m_powerDown{*this};
    bool m_powerDownRegistered = false;

    IOPI::IDigitalOutput* m_directionOutput = nullptr;
    IOPI::IDigitalOutput* m_brake = nullptr;
    IOPI::IAnalogOutput* m_dac = nullptr;
    IOPI::IDigitalInput* m_speedInput = nullptr;
    IOPI::IDigitalOutput* m_speedLow = nullptr;
    IOPI::IDigitalOutput* m_lowSpeedHighCurrent = nullptr;

    TCSI::CObservableLong m_dacObservable;
    TCSI::CObservableLong m_referenceObservable;
    std::unique_ptr<PARI::CPublicParamSetPacker> m_calibration;
    std::unique_ptr<CSpeedRamp> m_ramp;
    std::unique_ptr<CHammerObserver> m_hammerObserver;
    std::unique_ptr<CBrakeObserver> m_brakeObserver;
    std::unique_ptr<CBrakePWM> m_brakePWM;
    CPositionController* m_positionController = nullptr;
};

}  // namespace UMS
