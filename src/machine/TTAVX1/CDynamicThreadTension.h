// The dynamic thread tension ("CDynamicThreadTension"): the upper-thread tension follows the
// stitch being sewn. From the needle positions that the needle-position driver announces (the
// last, the actual and the next one), the feed and the needle-bar strategies and the table of
// stitch arrangements it works out a tension offset in the drive's window
// "TTA_DynamicCalculation", and in "TTA_DynamicAdjustment" it hands the user's tension with the
// offset (scaled by the working-point and speed curves, limited to MinOffset..MaxOffset) to
// the handler. It keeps the drive's minimum time of the adjustment window long enough for the
// largest tension change it expects: from the stitch pattern before a start, from the needle's
// traversing range, and raised while sewing.
//
// It acts only while active: "Enable" stored true and QEL_TTA_USE_DYNAMIC_TENSION announced
// true. Changes of QEL_THREAD_TENSION (and of the tension offsets 629, 630, 632) set the
// tension in any case, with offset 0 while not active. Bits of SRC_TTA_DISABLE_DYNAMIC_STRATEGIES
// switch single strategies off (see EDisable).
//
// Made, used and destroyed on the thread-tension thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/CMDI/TCmdReceiver.h"
#include "interfaces/NPXI/NeedlePositionMessages.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "machine/PDU/CSmartMap.h"
#include "machine/TTAVX1/IDynamicPattern.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace IOPI {
class IDigitalInput;
}

namespace TTAVX1 {

class CDynamicFFX;
class CDynamicLMROffset;
class CDynamicNBCFFX;
class CDynamicNBCNPX;
class CDynamicSnapshotClient;
class CDynamicSpeedFactor;
class CDynamicSpeedOffset;
class CDynamicTensionRow;
class CDynamicWorkingPoint;
class CSnapshotPatternCheck;
class CStitchArrangementConfig;
class CTTAHandler;

class CDynamicThreadTension : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                              public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                              public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                              public SERI::IComplexType,
                              public SERI::IComplexTypeFactory,
                              public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver,
                              public IDynamicPattern,
                              public UMSI::CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver {
public:
    static constexpr const char* kClassName = "CDynamicThreadTension";
    static constexpr const char* kCalculationWindow = "TTA_DynamicCalculation";
    static constexpr const char* kAdjustmentWindow = "TTA_DynamicAdjustment";
    static constexpr double kPositionScale = 1000.0;

    // The bits of SRC_TTA_DISABLE_DYNAMIC_STRATEGIES.
    enum EDisable : std::int32_t {
        kHistory = 0x01,       // last, next and old needle positions become the actual one
        kLMR = 0x02,           // no needle-position offset
        kFeed = 0x04,          // the feed positions are 0
        kSpeedOffset = 0x08,   // no speed offset
        kSpeedFactor = 0x10,   // speed factor 1
        kNBC = 0x20,           // no needle-bar strategies
        kWorkingPoint = 0x40,  // working-point factor 1
    };

    // The stored scalars.
    struct CSettings {
        bool enable = false;
        double maxOffset = 0.0;
        double minOffset = 0.0;
    };

    // On the thread-tension thread, with the handler that sets the tension.
    explicit CDynamicThreadTension(CTTAHandler& handler);
    ~CDynamicThreadTension() override;
    CDynamicThreadTension(const CDynamicThreadTension&) = delete;
    CDynamicThreadTension& operator=(const CDynamicThreadTension&) = delete;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    // The rows of the two collections; any other class makes nothing (an Error).
    SERI::IComplexType* create(const std::string& typeName) override;

    // Loads the stored attributes (whatever the result), then listens as "Enable" says.
    bool activate();
    bool isActive() const;

    // IDynamicPattern.
    std::int32_t evaluate(std::int32_t& minTimeUs, double& offset, std::int32_t last, std::int32_t actual,
                          std::int32_t next, std::int32_t old) override;
    void setMinWindowTime(std::int32_t timeUs) override;

    // The number of the first arrangement that fits, and its factor; 0 when none does.
    virtual std::int32_t matchArrangement(double& factor, std::int32_t last, std::int32_t actual, std::int32_t next,
                                          std::int32_t old);
    // The offset of the table for the largest needle movement, scaled by the arrangement's factor,
    // with the needle-position term, limited from above.
    virtual std::int32_t calculatePatternOffset(double& offset, std::int32_t last, std::int32_t actual,
                                                std::int32_t next, std::int32_t old);
    // The largest needle movement of the sequence, and its two positions.
    static std::int32_t getPositionDifference(std::int32_t last, std::int32_t actual, std::int32_t next,
                                              std::int32_t old, std::int32_t& lower, std::int32_t& upper);
    // "UseOffset" of the first arrangement numbered so, else 0.
    double getArrangementFactor(std::int32_t number) const;
    // The table's offset of the width difference in millimetres (0 for an empty table).
    double table(double widthDifferenceMm);

    // Sets the handler's tension with the current offset.
    void setTension();

    // Messages.
    void receive(const PARI::CMsgPARChangeParameter& request) override;
    void receive(const PARI::CMsgPARParameterChanged& changed) override;
    void receive(const UMSI::CMsgUMSPositionWindowReached& window) override;
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStart& request) override;
    void onNeedleMove(const NPXI::CMsgNPXMoveToPositionMm& move);
    void onTraversingRange(const NPXI::CMsgNPXSetMaxTraversingRangeMm& range);

    // State, for tests.
    CSettings& settings() { return m_settings; }
    double getTensionOffset() const { return m_tensionOffset; }
    double getTension() const { return m_tension; }
    double getPatternOffsetFactor() const { return m_patternOffsetFactor; }
    std::int32_t getMinWindowTime() const { return m_minWindowTime; }
    std::int32_t getBaseMinWindowTime() const { return m_baseMinWindowTime; }
    std::int32_t getDisableMask() const { return m_disableMask; }
    CSnapshotPatternCheck& getPatternCheck() { return *m_patternCheck; }
    CDynamicFFX& ffx() { return *m_ffx; }
    CDynamicNBCNPX& nbcNpx() { return *m_nbcNpx; }
    CDynamicNBCFFX& nbcFfx() { return *m_nbcFfx; }
    CDynamicSpeedOffset& speedOffset() { return *m_speedOffset; }
    CDynamicSpeedFactor& speedFactor() { return *m_speedFactor; }
    CDynamicWorkingPoint& workingPoint() { return *m_workingPoint; }
    CDynamicLMROffset& lmrOffset() { return *m_lmrOffset; }
    // Take the rows (instead of stored ones), before activate.
    void addArrangement(CStitchArrangementConfig* arrangement) { m_arrangements.push_back(arrangement); }
    void addTableRow(CDynamicTensionRow* row) { m_rows.push_back(row); }

private:
    bool isDisabled(EDisable bit) const { return (m_disableMask & bit) != 0; }
    void calculate();
    void sendMinWindowTime();
    double currentSpeed() const;
    void buildTable();
    // The owned record with the new DEFAULT value, announced.
    void publish(MMU::CRcPtr<PARI::CParameter>& record, PARI::CVariant* value);
    // The request's value in the catalogue type of its id; none when it is not a number.
    static MMU::CRcPtr<PARI::CParameter> asCatalogueType(const PARI::CParameter& request);

    CTTAHandler& m_handler;
    CSettings m_settings;
    std::unique_ptr<CDynamicLMROffset> m_lmrOffset;
    std::unique_ptr<CDynamicSpeedFactor> m_speedFactor;
    std::unique_ptr<CDynamicSpeedOffset> m_speedOffset;
    std::unique_ptr<CDynamicFFX> m_ffx;
    std::unique_ptr<CDynamicWorkingPoint> m_workingPoint;
    std::unique_ptr<CDynamicNBCFFX> m_nbcFfx;
    std::unique_ptr<CDynamicNBCNPX> m_nbcNpx;
    std::vector<CDynamicTensionRow*> m_rows;
    std::vector<CStitchArrangementConfig*> m_arrangements;
    PDU::CSmartMap<double, double> m_table;
    bool m_tableBuilt = false;
    std::unique_ptr<CSnapshotPatternCheck> m_patternCheck;
    std::unique_ptr<CDynamicSnapshotClient> m_snapshotClient;
    MMU::CRcPtr<PARI::CParameter> m_offsetTrace;   // SRC_TTA_DYNAMIC_OFFSET_TRACE
    MMU::CRcPtr<PARI::CParameter> m_patternTrace;  // SRC_TTA_PATTERN_RECOGNITION_TRACE

    double m_needleMm = 0.0;
    double m_needleLastMm = 0.0;
    double m_needleNextMm = 0.0;
    double m_needleOldMm = 0.0;
    bool m_positionsValid = false;
    bool m_stoppedAtMove = false;
    double m_tension = 0.0;
    double m_tensionOffset = 0.0;
    double m_lastSetTension = 0.0;
    double m_patternOffsetFactor = 1.0;
    std::int32_t m_minWindowTime = 0;
    std::int32_t m_baseMinWindowTime = 0;
    std::int32_t m_disableMask = 0;
    bool m_offsetTraceEnabled = false;
    IOPI::IDigitalInput* m_speedInput = nullptr;

    CMDI::TCmdReceiver<NPXI::CMsgNPXMoveToPositionMm, CDynamicThreadTension> m_needleMoves{
        *this, &CDynamicThreadTension::onNeedleMove};
    CMDI::TCmdReceiver<NPXI::CMsgNPXSetMaxTraversingRangeMm, CDynamicThreadTension> m_traversingRanges{
        *this, &CDynamicThreadTension::onTraversingRange};
};

}  // namespace TTAVX1
