// The regulator of the tension calibration ("CRegulation"): while the service sub-mode
// "CalibrateThreadTension" is on, it works through the calibration points in order. For each
// it moves the tension stepper, averages AverageFilterLength measured tensions (grams, from the
// gauge through QEL_THREAD_TENSION_MEASURED) and corrects the position with a proportional-
// integral law whose gain comes from the table "KpLines", until StableCounter settled steps in
// a row stayed within the point's tolerance; then it stores position and measured average in
// the point's parameters and takes the next point. The service screens start and confirm a
// run with CMsgSRCTestCommand/CMsgSRCTestResponse; a watchdog of 1000 ms ends a run without
// measured values for 5 ticks (result 4) or without a finished point for StableTimeoutCounter
// ticks (result 3). A run ends with the parameter settings saved, result 1 in SRC_VALUE_LONG
// and a sound, or, failed, with nothing saved and the result code. Leaving the sub-mode during
// a run ends it as interrupted (result 2, nothing saved).
//
// Statechart: ROOT { inactive, running { burn_in, WaitTTAAnswer, ReadCurrentValues }, ended,
// terminationstate }. Its events are its own and are taken at once; one taken while a
// transition runs is dropped. Made, used and destroyed on the thread-tension thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/CMDI/TCmdReceiver.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/AODI/AudioOutputMessages.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "interfaces/TTAI/ThreadTensionMessages.h"
#include "machine/TTAVX1/CKpLine.h"
#include "machine/TTAVX1/CRingBuffer.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "serialisation/SERI/IComplexType.h"

namespace OXF {
class OMState;
}

namespace TTAVX1 {

class CCalibrationPoint;
class CCalibrationPointCollection;

class CRegulation : public OXF::OMTableReactive<CRegulation>, public MSGI::CMsgTimer::CMsgTimerReceiver, public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CRegulation";
    static constexpr std::uint32_t kWatchdogMs = 1000;
    static constexpr std::int32_t kCommunicationTicks = 5;
    static constexpr double kScale = 2.0;
    // Histories longer than this are cut back to kHistoryKept values.
    static constexpr std::size_t kHistoryMax = 100;
    static constexpr std::size_t kHistoryKept = 99;

    enum State { kRoot, kInactive, kRunning, kBurnIn, kWaitTTAAnswer, kReadCurrentValues, kEnded, kTerminated };
    enum Event : std::int16_t {
        toBurnIn = 31000,
        toCommunicationTimeout = 31001,
        toControl = 31002,
        toControlTimeout = 31003,
        toEnd = 31004,
        toLoadNextCalibrationPoint = 31005,
        toMeasureFinished = 31006,
        toSrcThreadTensionSubmodeLeft = 31007,
        toStart = 31008,
        toTerminate = 31009,
        toTimeout = 31010,
        toUserInterrupted = 31011
    };
    // The result codes of SRC_VALUE_LONG.
    enum EResult : std::int32_t { eIdle = 0, eSucceeded = 1, eUserInterrupt = 2, eControlTimeout = 3, eCommunicationTimeout = 4 };

    // On the thread given (null: the framework main thread); the behaviour starts at once.
    explicit CRegulation(OXF::OMThread* thread = nullptr);
    ~CRegulation() override;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 0; }
    void setObjectId(std::uint16_t) override {}

    // What a stored regulator must hold to run: a gain line, StableCounter and
    // AverageFilterLength above 0, StableTimeoutCounter not negative; the reason when not.
    std::string getConfigurationError() const;

    // For the calibration application.
    void activate();
    void deactivate() { m_active = false; }
    void setCalibrationPoints(CCalibrationPointCollection* points) { m_points = points; }
    void createAverageFilter();
    void onMeasuredValue(double value);
    void stop();
    // Ends a run under way as interrupted, then returns to inactive.
    void leaveSubMode();

    void receive(const MSGI::CMsgTimer& tick) override;
    void onTestCommand(const SRCI::CMsgSRCTestCommand& message);
    void onTestResponse(const SRCI::CMsgSRCTestResponse& message);
    void onStepperState(const TTAI::CMsgTTAStepperStateChanged& message);

    // The gain for an error magnitude; an empty table is a failed check.
    double gainFor(double magnitude);

    // State, for tests.
    bool isActive() const { return m_active; }
    bool isRunning() const { return m_running; }
    std::int32_t getPointIndex() const { return m_pointIndex; }
    std::int32_t getStepsInEffect() const { return m_stepsInEffect; }
    CKpLineCollection& getKpLines() { return m_kpLines; }
    struct CSettings {
        std::string timer;
        std::int32_t stableCounter = 5;
        std::int32_t stableTimeoutCounter = 0;
        std::int32_t averageFilterLength = 20;
    };
    CSettings& settings() { return m_settings; }

    // The four process-wide histories (errors, steps, desired tensions, averages).
    static std::vector<double>& history(std::int32_t parameterId);

private:
    struct CChart;

    // The statechart's actions.
    void traceEntryInactive();
    void traceExitInactive();
    void notifyIdle();
    // An event that inactive takes without leaving: said.
    void traceIgnored();
    void startBurnIn();
    void startCalibration();
    void startNextPoint();
    void regulateAndMove();
    // The failure the event names.
    void finishFailedOnEvent();

    void take(Event event);
    void loadCalibrationPoint();
    // Loads the point at the index, takes its position as the start and moves there.
    void startPoint();
    void start();
    void regulate();
    void storePointResult();
    void finishSucceeded();
    void finishFailed(const char* text, EResult code);
    void moveStepper(std::int32_t steps);
    void notify(std::int32_t id, PARI::CVariant* value, PARI::CVariant* min = nullptr, PARI::CVariant* max = nullptr);
    void appendHistory(std::int32_t id, double value);
    void endRun(std::int32_t response, EResult code, std::uint32_t repeat);

    CSettings m_settings;
    CKpLineCollection m_kpLines;

    bool m_active = false;
    bool m_running = false;
    bool m_measuring = false;
    bool m_valueReceived = false;
    bool m_pointFinished = false;
    std::int32_t m_communicationTicks = 0;
    std::int32_t m_controlTicks = 0;
    std::int32_t m_pointIndex = 0;
    std::int32_t m_stableReached = 0;
    CCalibrationPointCollection* m_points = nullptr;
    CCalibrationPoint* m_point = nullptr;
    double m_average = 0.0;
    double m_kp = 0.0;
    double m_out = 0.0;
    double m_integrator = 0.0;
    std::int32_t m_stepsInEffect = 0;
    std::int32_t m_previousSteps = 0;
    std::string m_failure;
    std::unique_ptr<CAverageFilter> m_averageFilter;
    std::unique_ptr<CRingBuffer<std::int32_t>> m_stableBuffer;

    TTAI::CMsgTTAStepperMoveToPosition::CMsgTTAStepperMoveToPositionSender m_moveSender;
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender m_requestSender;
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender m_notifySender;
    PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender m_saveSender;
    SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandSender m_commandSender;
    SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender m_responseSender;
    AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileSender m_soundSender;

    CMDI::TCmdReceiver<SRCI::CMsgSRCTestCommand, CRegulation> m_commands{*this, &CRegulation::onTestCommand};
    CMDI::TCmdReceiver<SRCI::CMsgSRCTestResponse, CRegulation> m_responses{*this, &CRegulation::onTestResponse};
    CMDI::TCmdReceiver<TTAI::CMsgTTAStepperStateChanged, CRegulation> m_stepperStates{*this, &CRegulation::onStepperState};
};

}  // namespace TTAVX1
