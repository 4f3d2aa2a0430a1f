// The service test of the sensor foot, itself a sensor-foot command: the main statechart runs
// it on its first runner and starts and stops the test. While the test runs the LED is on and
// the movement increments of both sensors are read every KMT_GETXYDATA_TIME ms, turned into a
// movement in machine coordinates and a direction, summed and announced (245/246/247 for
// sensor 0, 678/679/680 for sensor 1) while results are enabled; the first announcement after a
// start carries zeros. Each LED change is read back, with up to five set commands per change.
// A stop switches the LED off and reports commandDone; a failed or timed-out command, or an LED
// that does not follow, reports commandFailed. The LED and XY commands go to a second runner
// (setCommandRunner), one at a time. The command reports its end once: a stop or a failure
// while no run is executing reports nothing.
//
// Stored as "ASL_CTestKmtSensor" (the stitch regulation's "KMTSensorTest"): KMT_GETXYDATA_TIME,
// KMT_ANGLE (degrees, both sensors), SIGN_X and SIGN_Y (sensor 0; sensor 1 takes the opposite).
//
// States: working {testKmtSensorIdle {idle, sendingCommandFailed}, switchingLedOn {settingLed
// {running, stopping}, checkingLedOn {running, stopping}}, testRunning {gettingXYData,
// waiting, waitForCmdExecution}, switchingLedOff {resettingLed, checkingLedOff}},
// terminationPrepared.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TAslReactive.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CCommandRunner;
class CGetLed;
class CGetXYData;
class CKmtVersions;
class CSetLed;

class CTestKmtSensor : public TAslReactive<CTestKmtSensor>,
                       public CKmtCommand,
                       public IKMTFootCB,
                       public SERI::IComplexType,
                       public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    enum State {
        kRoot,
        kWorking,
        kTestKmtSensorIdle,
        kIdle,
        kSendingCommandFailed,
        kSwitchingLedOn,
        kSettingLed,
        kSettingLedRunning,
        kSettingLedStopping,
        kCheckingLedOn,
        kCheckingLedOnRunning,
        kCheckingLedOnStopping,
        kTestRunning,
        kGettingXYData,
        kWaiting,
        kWaitForCmdExecution,
        kSwitchingLedOff,
        kResettingLed,
        kCheckingLedOff,
        kTerminationPrepared
    };

    static constexpr const char* kTypeName = "ASL_CTestKmtSensor";
    static constexpr std::uint32_t kMaxLedAttempts = 5;
    static constexpr std::int32_t kXPosition[2] = {245, 678};
    static constexpr std::int32_t kYPosition[2] = {246, 679};
    static constexpr std::int32_t kDirection[2] = {247, 680};
    static constexpr double kSumLimit = 10000.0;

    // On that worker thread (null or the framework main thread is a failed check).
    CTestKmtSensor(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread);
    ~CTestKmtSensor() override;

    // The runner of the LED and XY commands; not the one that runs this command.
    void setCommandRunner(CCommandRunner* runner) { m_runner = runner; }
    void setVersions(CKmtVersions* versions) { m_versions = versions; }
    void setGetLed(CGetLed* command) { m_getLed = command; }
    void setGetXYData(CGetXYData* command) { m_getXYData = command; }
    void setSetLed(CSetLed* command) { m_setLed = command; }
    void setResultsEnabled(bool enabled) { m_resultsEnabled = enabled; }

    void startTest();
    void stopTest(SYMI::CConfirmationTokenPtr token);

    // As a command.
    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;

    // The reports of the LED and XY commands.
    void commandDone() override;
    void commandFailed() override;
    void commandTimeout() override;
    void ledIsOn(std::int32_t state) override;
    void xyDataIs(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override;

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // The movement of one reading of sensor i into its sums and direction.
    void computeXY(std::int32_t sensor, std::int32_t xIncrements, std::int32_t yIncrements);
    double getXSum(std::int32_t sensor) const { return m_xSum[index(sensor)]; }
    double getYSum(std::int32_t sensor) const { return m_ySum[index(sensor)]; }
    double getBeta(std::int32_t sensor) const { return m_beta[index(sensor)]; }
    // Half away from zero, then the fraction cut.
    static std::int32_t roundSum(double value);

private:
    struct CChart;

    static std::size_t index(std::int32_t sensor);
    void queue(CKmtCommand* command);
    void switchLed(bool on);
    void getLed();
    void getXYData();
    void resetResults();
    void publishResults();
    void announce(std::int32_t id, PARI::CVariant* value);
    void sendCommandDone();
    void reportTestFailed();

    // The statechart's actions and guards.
    void enterTestKmtSensorIdle();
    void enterSendingCommandFailed();
    void enterSwitchingLedOn();
    void enterSettingLed();
    void enterCheckingLedOn();
    void enterTestRunning();
    void enterGettingXYData();
    void enterWaiting();
    void cancelWaiting();
    void enterWaitForCmdExecution();
    void enterSwitchingLedOff();
    void enterResettingLed();
    void enterCheckingLedOff();
    // The LED switched with a fresh count of attempts.
    void startSwitchingOn();
    void startSwitchingOff();
    void switchLedOn() { switchLed(true); }
    void switchLedOff() { switchLed(false); }
    void startReading();
    void endRun() { m_runActive = false; }
    void noteTestActive() { m_testActive = true; }
    void endRunningCommand();
    void takeXYData();
    bool isRunActive() const { return m_runActive; }
    bool isLedOn() const;

    // Configuration.
    std::uint32_t m_xyDataTime = 100;
    std::array<double, 2> m_angle{};
    std::array<std::int32_t, 2> m_signX{1, -1};
    std::array<std::int32_t, 2> m_signY{1, -1};
    std::uint16_t m_objectId = 1;

    bool m_testActive = false;
    bool m_resultsEnabled = false;
    bool m_firstMeasurement = false;
    // Between execute and the report.
    bool m_runActive = false;
    std::uint32_t m_ledAttempts = 0;
    std::array<double, 2> m_x{};
    std::array<double, 2> m_y{};
    std::array<double, 2> m_xSum{};
    std::array<double, 2> m_ySum{};
    std::array<double, 2> m_beta{};
    std::array<std::optional<std::int32_t>, 2> m_lastX;
    std::array<std::optional<std::int32_t>, 2> m_lastY;
    std::array<std::optional<double>, 2> m_lastBeta;
    OXF::IOxfTimeout* m_waiting = nullptr;

    CCommandRunner* m_runner = nullptr;
    CKmtVersions* m_versions = nullptr;
    CGetLed* m_getLed = nullptr;
    CGetXYData* m_getXYData = nullptr;
    CSetLed* m_setLed = nullptr;
};

}  // namespace ASL
