// Speed regulation from the fabric movement: during stitch-regulated sewing the main drive's
// speed follows the fabric under the sensor foot, so that every stitch has the set length.
// Each execution of this sensor command waits (400 ms) for one merged measurement record of
// the sensors, turns each sensor's counts into a speed through its calculation of the selected
// filter set, takes the single-shot sensor or else the faster one, caps the speed at
// MaxSpeedMaindrive (CMsgASLFabricMovedTooFast at once and then every 41st capped reading) and
// commands the drive with CMsgUMSMoveToWindow when the speed changes. A stop is commanded at
// the smaller of MaxStopRPM and the speed and is finished at "USC_NeedleStopTop" (100 rpm) the
// next time the needle enters its upper window. The client hears commandDone when the fabric
// moved, else fabricNotMoved. While KMT_LOG_DATA is set every reading is logged (CDataLogger).
//
// Stored as "ASL_CGetSensorData" (the stitch regulation's "KMTCalculationConfiguration"):
// MaxSpeedMaindrive, MinSpeedMaindrive, SensorDataTimeout (kept only), DecelerationBreakOn,
// MaxStopRPM, FilterSet (CKMTFilterSet rows); the second sensor gets clones of the sets. A
// configuration without a filter set regulates nothing (Error trace); the sensors are then
// left out of every reading.
//
// Parameters: KMT_SPI (646) change requests set the stitch length (25400 / spi um, held to the
// configured range; a length above it is an Error unless in single-shot mode, where it is the
// distance between single stitches, and a repeat of the length asked last is no change);
// KMT_LOG_DATA (666) requests switch the log; KMT_IDLE_SPEED (641) is the lowest running speed;
// KMT_FILTER_SET_IDX (668) selects the set (0 when out of range).
//
// onPositionChanged comes on the drive's thread (direct delivery): it shares the needle
// position, the measured speed, the stitch count and the pending stop with the reading cycle,
// each a word read and written whole.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "machine/ASL/CASLMsgBusClient.h"
#include "machine/ASL/CDataLogger.h"
#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/SpeedFilters/IKMTSpeedCalculation.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"

namespace ASL {

class CAslConfigurations;
class CKMTFilterSet;
class CKmtVersions;

class CGetSensorData : public CKmtCommand,
                       public IPositionNotificationCB,
                       public CASLMsgBusClient::ISensorData,
                       public SERI::IComplexType,
                       public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender,
                       public ASLI::CMsgASLSetStitchLength::CMsgASLSetStitchLengthReceiver,
                       public ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastSender,
                       public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                       public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                       public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    static constexpr const char* kTypeName = "ASL_CGetSensorData";
    static constexpr const char* kStopWindow = "USC_NeedleStopTop";
    static constexpr std::int32_t kIdleSpeedId = 641;
    static constexpr std::int32_t kSpiId = 646;
    static constexpr std::int32_t kLogDataId = 666;
    static constexpr std::int32_t kFilterSetIdxId = 668;
    static constexpr std::int32_t kTooFastReload = 40;
    static constexpr std::int32_t kReadTimeoutMs = 400;

    // On the stitch regulation's thread; announces KMT_LOG_DATA 0.
    CGetSensorData(CKMTReader* reader, CKMTWriter* writer);
    ~CGetSensorData() override;

    void setConfiguration(CAslConfigurations* configuration) { m_configuration = configuration; }
    void setVersions(CKmtVersions* versions) { m_versions = versions; }

    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;
    void parseAnswer() override;

    void init();
    void startMeasurement();
    void stopMeasurement();
    void setShotMode(bool on) override;
    // How the run was started: true by the foot control, false by the start/stop unit.
    void setStartSewing(bool byFootControl) { m_startSewing = byFootControl; }
    bool getStartSewing() const { return m_startSewing; }
    void setSpi(std::int32_t spi);
    void setStitchLength(std::uint32_t micrometres);
    void selectFilterSet(bool force);
    void onPositionChanged(std::uint16_t index, bool inWindow) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    void receive(const ASLI::CMsgASLSetStitchLength&) override {}
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const PARI::CMsgPARChangeParameter& message) override;

    std::optional<std::uint32_t> getStitchLengthUm() const { return m_stitchLengthUm; }
    std::int32_t getSpi() const { return m_spi; }
    IKMTSpeedCalculation* getCalculation(std::int32_t sensor) const { return sensor == 0 ? m_calculation1 : m_calculation2; }
    std::size_t getFilterSetCount() const { return m_filterSets.size(); }
    const CDataLogger& getLogger() const { return m_logger; }
    std::int32_t getMeasuredRpm() const { return m_measuredRpm.load(); }
    std::int32_t getStitchCount() const { return m_stitchCount.load(); }
    // The speed commanded last (class-wide).
    static std::int32_t getCurrentRpm();

private:
    // The speed of one sensor's counts through its calculation.
    std::int32_t computeRpm(std::int32_t x, std::int32_t y, IKMTSpeedCalculation* calculation);
    void commandDrive(bool run, std::uint32_t rotations, std::uint32_t speed);
    void resetCalculation(IKMTSpeedCalculation* calculation, std::int32_t sensor);
    void log(IKMTSpeedCalculation* chosen, std::int32_t rpm1, std::int32_t rpm2, std::int32_t sensor);
    void clearFilterSets();

    // Configuration.
    std::int32_t m_maxSpeed = 100;
    std::int32_t m_minSpeed = 100;
    std::uint32_t m_sensorDataTimeout = 20;
    bool m_decelerationBreakOn = true;
    std::int32_t m_maxStopRpm = 200;
    std::vector<CKMTFilterSet*> m_filterSets;
    std::vector<CKMTFilterSet*> m_filterSets2;

    std::int32_t m_spi = 10;
    std::optional<std::uint32_t> m_stitchLengthUm;
    // The length last asked for, before it was held to the range.
    std::optional<std::uint32_t> m_askedUm;
    std::int32_t m_idleSpeed = 100;
    bool m_measuring = false;
    bool m_shotMode = false;
    bool m_startSewing = false;
    bool m_running = false;
    std::int32_t m_logging = 0;
    std::int32_t m_tooFastCountdown = 0;
    CSpeedCalculationData m_data;
    std::array<std::uint8_t, 8> m_reading{};
    IKMTSpeedCalculation* m_calculation1 = nullptr;
    IKMTSpeedCalculation* m_calculation2 = nullptr;
    CDataLogger m_logger;
    CAslConfigurations* m_configuration = nullptr;
    CKmtVersions* m_versions = nullptr;

    // Shared with the drive's thread.
    std::atomic<std::int32_t> m_needlePosition{0};
    std::atomic<std::int32_t> m_measuredRpm{0};
    std::atomic<std::int32_t> m_stitchCount{0};
    std::atomic<bool> m_stopPending{false};
};

}  // namespace ASL
