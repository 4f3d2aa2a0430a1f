// The presser foot's position measurement. CPresserFootMeasure holds its configuration, opens
// the speed ("diActualSpeed") and shaft position ("IO_MachinePosition") inputs and fills the
// strategies' input record on every control cycle. Its CPresserFootPosition reads the foot's
// counter "diPfpAbCounter", centres it where the overlift input "diPfpOverlift" first rises
// (that count is the zero position), converts counts into mm, publishes the height as
// parameter 313 (QEL_PRESSER_FOOT_POSITION), rejects glitches of the overlift input, raises
// "PresserFootPosition lost steps" when a later rising edge lies more than 10 counts off the
// centre, and tells the clearance condition the overlift state. The overlift edges come on the
// thread that signals them and are queued (at most 50 outstanding) to the subsystem's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/CObservableValue.h"
#include "interfaces/PCSI/PressureControlRecords.h"
#include "io/IOPI/IInterruptCB.h"
#include "messaging/MSGI/CMsgValue.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IDigitalInput;
class IMachinePosition;
class ISpeedMeasuring;
}  // namespace IOPI

namespace PFPVX1 {

class CPFPConditionController;

// One overlift edge: the counter value read at the edge and the input's level.
struct evPFPFootOverlift : OXF::OMEventOf<12601> {
    QEL_DECLARE_POOL(evPFPFootOverlift);
    static constexpr std::uint32_t kPoolSize = 100;
    static constexpr std::uint32_t kMaxOutstanding = 50;
    evPFPFootOverlift(std::int32_t counter, bool level) : counter(counter), level(level) {}
    std::int32_t counter;
    bool level;
};

class CPresserFootMeasure : public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "PFPVX1_CPresserFootMeasure";

    class CPresserFootPosition : public OXF::OMReactive,
                                 public IOPI::IInterruptCB,
                                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                                 public MSGI::CMsgValue::CMsgValueReceiver {
    public:
        static constexpr std::int32_t kFootPositionId = 313;
        static constexpr std::int32_t kStepperPositionId = 374;
        static constexpr std::int32_t kCalibrationPositionId = 333;
        static constexpr double kNominalCalibrationPosition = 10.5;
        static constexpr std::int32_t kTolerance = 10;

        // On the thread given; fails the token when "diPfpOverlift" is missing.
        CPresserFootPosition(double zeroPosition, double factor, double offset, SYMI::CConfirmationTokenPtr token,
                             CPFPConditionController* condition, OXF::OMThread* thread);
        ~CPresserFootPosition() override;

        // The foot height in mm; true when the counter is centred.
        bool getPositionMm(double& mm);
        void onInterrupt() override;
        int processEvent(OXF::IOxfEvent* event) override;

        void receive(const PARI::CMsgPARParameterChanged& changed) override;
        void receive(const MSGI::CMsgValue& value) override;

        // Folds a counter value into the counter range with the offset.
        std::int32_t wrapCount(std::int32_t value) const;
        std::int32_t getRange() const { return m_range; }
        std::int32_t getCounterOffset() const { return m_counterOffset; }
        bool isCalibrated() const { return m_calibrated; }
        bool getOverliftState() const { return m_overlift; }
        double getZeroPosition() const { return m_zeroPosition; }
        double getFactor() const { return m_factor; }

    private:
        bool readRawPosition(std::int32_t& count);
        void publish(double mm);
        void onOverlift(std::int32_t counter, bool level);

        double m_zeroPosition;
        double m_factor;
        double m_offset;
        bool m_calibrated = false;
        std::int32_t m_counterOffset = 0;
        std::int32_t m_upperLimit = 255;
        std::int32_t m_lowerLimit = 0;
        bool m_overlift = false;
        std::int32_t m_range = 256;
        TCSI::CObservableFloat m_positionObservable;
        TCSI::CObservableLong m_rawObservable;
        IOPI::IDigitalInput* m_overliftInput = nullptr;
        IOPI::IDigitalInput* m_counterInput = nullptr;
        CPFPConditionController* m_condition;
    };

    CPresserFootMeasure(CPFPConditionController* condition, OXF::OMThread* thread);
    ~CPresserFootMeasure() override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    bool readConfiguration();
    void initialize(SYMI::CConfirmationTokenPtr token);
    void calibrate(SYMI::CConfirmationTokenPtr) {}
    bool fillThicknessInput(PCSI::CFabricThicknessInput& input, double stepperMm, bool stepperMoving);
    bool getPositionMm(double& mm);

    CPresserFootPosition* getPosition() const { return m_position.get(); }

private:
    double m_calibrationPosition = 10.5;
    double m_factor = -0.14;
    double m_offset = 17.5;
    std::int32_t m_exceptionRange = 0;
    OXF::OMThread* m_thread;
    CPFPConditionController* m_condition;
    std::unique_ptr<CPresserFootPosition> m_position;
    IOPI::IMachinePosition* m_machinePosition = nullptr;
    IOPI::ISpeedMeasuring* m_speed = nullptr;
};

}  // namespace PFPVX1
