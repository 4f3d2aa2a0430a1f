// The presser-foot pressure object: it owns the stepper handler, the position measurement, the
// control unit and the clearance condition, and runs a small statechart on the subsystem's
// thread. While positioning (PositionPresserFoot) it moves the foot on request and measures on
// every tick of its timer ("TimeMs"), reporting every stepper change as
// CMsgPFPStepperStateChanged. When the control unit is switched on (CMsgPFPControlUnit), or a
// positioning move ends inside the pressure range while it is on, it regulates
// (ControlPressureFrame: the first tick leaves wait, every later tick in ControlPressure is one
// control step); switching it off or a move request outside the range returns to positioning.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "interfaces/PCSI/PressureControlRecords.h"
#include "interfaces/PFPI/PresserFootMessages.h"
#include "machine/PFPVX1/IPresserFootStepper.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PARI {
class CPublicParamSetPacker;
}

namespace PFPVX1 {

class CPFPConditionController;
class CPFPStepperHandler;
class CPresserFootControlUnit;
class CPresserFootMeasure;

class CPresserFootPressure : public OXF::OMTableReactive<CPresserFootPressure>,
                             public PFPI::CMsgPFPStepperStateChanged::CMsgPFPStepperStateChangedSender,
                             public PFPI::CMsgPFPStepperMoveToPosition::CMsgPFPStepperMoveToPositionReceiver,
                             public PFPI::CMsgPFPStepperCalibrate::CMsgPFPStepperCalibrateReceiver,
                             public SERI::IComplexType,
                             public PFPI::CMsgPFPControlUnit::CMsgPFPControlUnitReceiver,
                             public MSGI::CMsgTimer::CMsgTimerReceiver,
                             public PFPI::CMsgPFPStepperMoveToPositionMm::CMsgPFPStepperMoveToPositionMmReceiver,
                             public IPresserFootStepperOwner {
public:
    static constexpr const char* kTypeName = "PFPVX1_CPresserFootPressure";
    static constexpr const char* kParameterSet = "SRC_CALIBRATION_PFP";

    enum State { kRoot, kPositionPresserFoot, kControlPressureFrame, kWait, kControlPressure };
    enum Event : std::int16_t {
        toInPressureRange = 31000,
        toOffPressureRange = 31001,
        toStepperStateChanged = 31002,
        toTimer = 31003
    };

    // On the subsystem's thread.
    explicit CPresserFootPressure(OXF::OMThread* thread);
    ~CPresserFootPressure() override;

    virtual void initialize(SYMI::CConfirmationTokenPtr token);
    virtual void prepareTerminate(SYMI::CConfirmationTokenPtr token);
    virtual bool readConfiguration();
    virtual bool resolveRelations() { return true; }
    void onStepperStateChanged(const AXIS::Steps& position, const AXIS::Steps& nextPosition) override;
    void calibrate(SYMI::CConfirmationTokenPtr token);

    bool isInPressureRange(std::int32_t steps) const;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    void receive(const MSGI::CMsgTimer& tick) override;
    void receive(const PFPI::CMsgPFPControlUnit& control) override;
    void receive(const PFPI::CMsgPFPStepperCalibrate& calibrate) override;
    void receive(const PFPI::CMsgPFPStepperMoveToPosition& move) override;
    void receive(const PFPI::CMsgPFPStepperMoveToPositionMm& move) override;

    IPresserFootStepper& getStepper() const;
    CPFPStepperHandler& getStepperHandler() const { return *m_stepper; }
    CPresserFootMeasure& getMeasure() const { return *m_measure; }
    CPresserFootControlUnit& getControlUnit() const { return *m_controlUnit; }
    CPFPConditionController& getConditionController() const { return *m_condition; }
    PARI::CPublicParamSetPacker& getParameterSet() const { return *m_parameterSet; }
    std::int32_t getTimeMs() const { return m_timeMs; }

private:
    struct CChart;

    void take(Event event);
    // The statechart's entry action and action.
    void positionPresserFoot();
    void controlPressure();
    // A move request: answered by the control, or a move (leaving the control first).
    void requestMove(std::int32_t targetSteps, const double* targetMm);
    void sendState(const AXIS::Steps& position, const AXIS::Steps& nextPosition);

    std::int32_t m_timeMs = 0;
    std::int32_t m_pressureRangeBegin = 0;
    std::int32_t m_pressureRangeEnd = -896;
    PCSI::CFabricThicknessInput m_input;
    std::unique_ptr<PARI::CPublicParamSetPacker> m_parameterSet;
    std::unique_ptr<CPresserFootControlUnit> m_controlUnit;
    std::unique_ptr<CPFPConditionController> m_condition;
    std::unique_ptr<CPresserFootMeasure> m_measure;
    std::unique_ptr<CPFPStepperHandler> m_stepper;
};

}  // namespace PFPVX1
