// The handler of the thread-tension stepper "stThreadTension" ("TTAVX1_CTTAHandler"): it
// turns tensions into stepper positions through its mapping, queues the moves on a command
// runner of its thread, approaches a lower target from below (a move HysteresisOffset steps
// beneath it first), calibrates the stepper, chooses the ramp strategy (static, dynamic or
// named), serves the thread-tension messages and reports every reached position with
// CMsgTTAStepperStateChanged. It owns the public parameter set "TTA", whose change requests of
// QEL_THREAD_TENSION it raises to QEL_TTA_MIN_TENSION.
//
// Before the first calibration a request only remembers its target; the calibration ends with
// a move there. Every target is kept within the unit range. Requests from outside that cannot
// be carried out (an unknown tension code, a tension the mapping cannot convert) are refused
// with a Warning on "TTAVX1".
//
// Made, used and destroyed on the thread-tension thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/TCmdReceiver.h"
#include "interfaces/TTAI/ThreadTensionMessages.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "io/IOPI/CStepperRampTraversingTimeCalculator.h"
#include "io/UHD/CStepperCmdRunner.h"
#include "machine/TTAVX1/CDeviceUnitRange.h"
#include "messaging/MSGI/CMsgValue.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace UHD {
class CStepperCmdExecutorMove;
class CStepperCmdExecutorScript;
}  // namespace UHD

namespace TTAVX1 {

class CTraceTension;
class ITension2StepperPosition;

class CTTAHandler : public UHD::CStepperCmdRunner::IStepperCmdRunnerCB,
                    public SERI::IComplexType,
                    public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                    public TTAI::CMsgTTAStepperStateChanged::CMsgTTAStepperStateChangedSender,
                    public PARI::CPublicParamSetPacker::CPublicParamSetPackerCB {
public:
    static constexpr const char* kClassName = "TTAVX1_CTTAHandler";
    static constexpr const char* kStepperName = "stThreadTension";
    static constexpr const char* kParameterSet = "TTA";
    static constexpr const char* kCalibrationScript = "startupscripts.zip|_action_calibratetta.xml";

    // The stored attributes.
    struct CSettings {
        std::int32_t stepOffsetThreadTensionAdjustment = 0;
        std::int32_t defaultNoTensionPosition = 0;
        std::int32_t calibrationSteps = 0;
        std::int32_t stepPositionAfterCalibration = 0;
        bool calibrateByScript = false;
        std::int32_t hysteresisOffset = 32;
    };

    // On the thread-tension thread: the command runner runs there too.
    CTTAHandler();
    ~CTTAHandler() override;
    CTTAHandler(const CTTAHandler&) = delete;
    CTTAHandler& operator=(const CTTAHandler&) = delete;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // The configuration step: the stored handler, then the set "TTA". False when either did
    // not load, a "Static" (or "Default") or "Calibrate" strategy is missing, the strategies
    // or the mapping cannot work, or there is no stepper.
    bool readConfiguration();
    // The calibrate step: the token is released when the calibration command has finished
    // and failed when it fails.
    void startCalibration(SYMI::CConfirmationTokenPtr token);
    void calibrate();

    // For the dynamic tension: applies the tension with the offset; true only when it was
    // applied and no tension move was running.
    bool setTension(double tension, double offset);
    // The time in microseconds the current ramp needs for the steps of a tension change.
    std::int32_t getTraversingTime(double tensionDifference);

    // The runner's reports.
    void onCmdDone(UHD::IStepperCmd* command) override;
    void onCmdFailed(UHD::IStepperCmd* command) override;

    // The minimum-tension filter of the set's change requests.
    MMU::CRcPtr<PARI::CParameter> filterChangeRequest(const MMU::CRcPtr<PARI::CParameter>& request) override;
    // QEL_TTA_USE_DYNAMIC_TENSION changed.
    void receive(const PARI::CMsgPARParameterChanged& changed) override;

    // The messages served.
    void onSetTension(const TTAI::CMsgTTASetTension& message);
    void onSetNoTension(const TTAI::CMsgTTASetNoTension& message);
    void onResetNoTension(const TTAI::CMsgTTAResetNoTension& message);
    void onMoveToPosition(const TTAI::CMsgTTAStepperMoveToPosition& message);
    void onMoveToRegulatorPosition(const TTAI::CMsgTTAStepperMoveToRegulatorPosition& message);
    void onMoveToTension(const TTAI::CMsgTTAStepperMoveToTension& message);
    void onCalibrate(const TTAI::CMsgTTAStepperCalibrate& message);
    void onStrategy(const TTAI::CMsgTTAStepperStrategy& message);
    void onValue(const MSGI::CMsgValue& message);

    // State, for the owner and tests.
    std::int32_t getPosition() const { return m_position; }
    std::int32_t getTarget() const { return m_target; }
    std::int32_t getTensionState() const { return m_tensionState; }
    bool isCalibrated() const { return m_calibrated; }
    bool isMoving() const { return m_moving; }
    CSettings& settings() { return m_settings; }
    CDeviceUnitRange& getDeviceUnitRange() { return m_range; }
    ITension2StepperPosition* getMapping() const { return m_mapping; }
    // Takes the mapping (instead of a stored one).
    void setMapping(ITension2StepperPosition* mapping);
    IOPI::CStepperRampStrategyRoot& getStrategies() { return *m_strategyRoot; }
    IOPI::CStepperRampStrategyRef getCurrentStrategy() const { return m_current; }
    PARI::CPublicParamSetPacker& getParameterSet() { return *m_parameterSet; }
    CTraceTension* getTraceTension() const { return m_traceTension.get(); }

private:
    void selectStrategy();
    bool applyTension();
    bool setTensionWithOffset(double tension, double offset);
    // A tension move; false (only the target remembered) before the calibration.
    bool moveToPosition(std::int32_t target, bool hysteresis);
    // A move of a message: no hysteresis, no moving flag.
    void directMove(std::int32_t target);
    void queueMove(std::int32_t target);
    void sendState(bool withPosition = true);
    // The absolute steps of a mapping value; false (a Warning naming the request) when it
    // cannot convert.
    bool stepsOf(double value, std::int32_t& steps, const char* request);
    bool isUsable() const;
    void subscribeMessages();

    std::uint16_t m_objectId = 1;
    CSettings m_settings;
    CDeviceUnitRange m_range;
    ITension2StepperPosition* m_mapping = nullptr;
    IOPI::CStepperRampStrategyRef m_strategies;
    IOPI::CStepperRampStrategyRoot* m_strategyRoot = nullptr;

    std::int32_t m_position = 0;
    std::int32_t m_target = 0;
    std::int32_t m_offsetSteps = 0;
    std::int32_t m_regulatorPosition = 0;
    double m_tension = 0.0;
    double m_tensionOffset = 0.0;
    std::int32_t m_tensionState = -1;
    bool m_calibrated = false;
    bool m_moving = false;
    bool m_secondMovePending = false;
    bool m_noTension = false;
    bool m_state10 = false;
    SYMI::CConfirmationTokenPtr m_calibrateToken;

    IOPI::CStepperRampStrategyRef m_calibrateStrategy;
    IOPI::CStepperRampStrategyRef m_staticStrategy;
    IOPI::CStepperRampStrategyRef m_dynamicStrategy;
    IOPI::CStepperRampStrategyRef m_current;
    IOPI::CStepperRampTraversingTimeCalculator m_dynamicTimes;
    IOPI::CStepperRampTraversingTimeCalculator m_staticTimes;
    IOPI::CStepperRampTraversingTimeCalculator m_namedTimes;
    IOPI::CStepperRampTraversingTimeCalculator* m_currentTimes = &m_staticTimes;

    std::unique_ptr<PARI::CPublicParamSetPacker> m_parameterSet;
    std::unique_ptr<UHD::CStepperCmdExecutorMove> m_moveExecutor;
    std::unique_ptr<UHD::CStepperCmdExecutorScript> m_scriptExecutor;
    std::unique_ptr<UHD::CStepperCmdRunner> m_runner;
    std::unique_ptr<CTraceTension> m_traceTension;

    CMDI::TCmdReceiver<TTAI::CMsgTTASetTension, CTTAHandler> m_setTension{*this, &CTTAHandler::onSetTension};
    CMDI::TCmdReceiver<TTAI::CMsgTTASetNoTension, CTTAHandler> m_setNoTension{*this, &CTTAHandler::onSetNoTension};
    CMDI::TCmdReceiver<TTAI::CMsgTTAResetNoTension, CTTAHandler> m_resetNoTension{*this, &CTTAHandler::onResetNoTension};
    CMDI::TCmdReceiver<TTAI::CMsgTTAStepperMoveToPosition, CTTAHandler> m_moveToPosition{*this, &CTTAHandler::onMoveToPosition};
    CMDI::TCmdReceiver<TTAI::CMsgTTAStepperMoveToRegulatorPosition, CTTAHandler> m_moveToRegulatorPosition{
        *this, &CTTAHandler::onMoveToRegulatorPosition};
    CMDI::TCmdReceiver<TTAI::CMsgTTAStepperMoveToTension, CTTAHandler> m_moveToTension{*this, &CTTAHandler::onMoveToTension};
    CMDI::TCmdReceiver<TTAI::CMsgTTAStepperCalibrate, CTTAHandler> m_calibrate{*this, &CTTAHandler::onCalibrate};
    CMDI::TCmdReceiver<TTAI::CMsgTTAStepperStrategy, CTTAHandler> m_strategy{*this, &CTTAHandler::onStrategy};
    CMDI::TCmdReceiver<MSGI::CMsgValue, CTTAHandler> m_values{*this, &CTTAHandler::onValue};
};

}  // namespace TTAVX1
