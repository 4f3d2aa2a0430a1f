// The presser-foot pressure stepper "stPresserFoot": converts between the foot position in mm
// and stepper steps around the calibration reference, clamps every target into the device
// range, queues the moves on its own command runner, calibrates with a move to the reference
// and the script "startupscripts.zip|_action_calibratepfphandler.xml" (inside the shaft window
// "PFP_Clearance" unless asked at once), selects the ramp strategy by name, and reports every
// position change to its owner and as parameter 374 (QEL_PRESSER_FOOT_STEPPER_POSITION, mm).
// Moves are dropped until the script's named value "v_PFPCalibrationOffset" arrives.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "framework/TCSI/CObservableValue.h"
#include "interfaces/PFPI/PresserFootMessages.h"
#include "io/IOPI/IStepperRampStrategy.h"
#include "io/UHD/CStepperCmdRunner.h"
#include "machine/PFPVX1/IPresserFootStepper.h"
#include "messaging/MSGI/CMsgValue.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"

namespace IOPI {
class CStepperRampStrategyRoot;
}

namespace UHD {
class CStepperCmdExecutorMove;
class CStepperCmdExecutorScript;
class CStepperCmdTriggerUMSRestricted;
}  // namespace UHD

namespace PFPVX1 {

class CPFPStepperHandler : public IPresserFootStepper,
                           public SERI::IComplexType,
                           public MSGI::CMsgValue::CMsgValueReceiver,
                           public UHD::IStepperCmd::IStepperCmdCB,
                           public UHD::CStepperCmdRunner::IStepperCmdRunnerCB,
                           public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                           public PFPI::CMsgPFPStepperStrategy::CMsgPFPStepperStrategyReceiver {
public:
    static constexpr const char* kTypeName = "PFPVX1_PFPStepperHandler";
    static constexpr const char* kStepperName = "stPresserFoot";
    static constexpr const char* kWindowName = "PFP_Clearance";
    static constexpr const char* kCalibrationScript = "startupscripts.zip|_action_calibratepfphandler.xml";
    static constexpr std::int32_t kStepperPositionId = 374;
    static constexpr std::int32_t kCalibrationPositionId = 333;

    // On the subsystem's thread.
    CPFPStepperHandler(IPresserFootStepperOwner* owner, OXF::OMThread* thread);
    ~CPFPStepperHandler() override;

    void calibrate(bool immediate) override;
    void startCalibration(SYMI::CConfirmationTokenPtr token) override;
    void initialize(SYMI::CConfirmationTokenPtr) override {}
    void moveToMm(double mm) override;
    void moveToSteps(std::int32_t steps) override;
    void confirmStep(SYMI::CConfirmationTokenPtr) override {}
    bool readConfiguration() override;
    std::int32_t getDeviceUnitRangeMax() const override { return m_deviceUnitRangeMax; }
    std::int32_t getDeviceUnitRangeMin() const override { return m_deviceUnitRangeMin; }
    bool getPositionSteps(std::int32_t& steps) const override;
    bool getPositionMm(double& mm) const override;
    double stepsToMm(std::int32_t steps) const override;
    std::int32_t mmToSteps(double mm) const override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    void receive(const MSGI::CMsgValue& value) override;
    void receive(const PFPI::CMsgPFPStepperStrategy& strategy) override;

    void onCmdDone(UHD::IStepperCmd* command) override;
    void onCmdFailed(UHD::IStepperCmd*) override {}
    void onCmdDone() override {}
    void onCmdPrepared() override {}
    void onCmdTriggered() override {}

    // The reference position in mm: 2 × "CalibrationPosition" − parameter 333 when it holds a
    // value, else "CalibrationPosition".
    double getCalibrationPositionMm() const;
    bool isCalibrated() const { return m_calibrated; }
    bool isMoving() const { return m_moving; }
    UHD::CStepperCmdRunner& getRunner() const { return *m_runner; }
    const IOPI::CStepperRampStrategyRef& getMoveStrategy() const { return m_moveStrategy; }

private:
    void report(const AXIS::Steps& position, const AXIS::Steps& nextPosition);
    void publishPosition(const PARI::CVariant* mm);

    std::int32_t m_deviceUnitRangeMin = 0;
    std::int32_t m_deviceUnitRangeMax = 0;
    std::int32_t m_calibrationSteps = 0;
    double m_conversionFactor = 39.5;
    std::int32_t m_stepPositionAfterCalibration = 0;
    double m_calibrationPosition = 10.5;
    MMU::CRcPtr<IOPI::IStepperRampStrategy> m_strategies;

    bool m_calibrated = false;
    std::int32_t m_position = 0;
    double m_positionMm = 0.0;
    bool m_moving = false;
    IOPI::CStepperRampStrategyRef m_moveStrategy;
    IOPI::CStepperRampStrategyRef m_calibrateStrategy;
    TCSI::CObservableFloat m_targetMm;
    std::unique_ptr<UHD::CStepperCmdExecutorMove> m_moveExecutor;
    std::unique_ptr<UHD::CStepperCmdExecutorScript> m_scriptExecutor;
    std::unique_ptr<UHD::CStepperCmdRunner> m_runner;
    std::unique_ptr<UHD::CStepperCmdTriggerUMSRestricted> m_trigger;
    OXF::OMThread* m_thread;
    IPresserFootStepperOwner* m_owner;
};

}  // namespace PFPVX1
