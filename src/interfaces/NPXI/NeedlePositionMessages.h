// The needle-position stepper's messages: the driver (outside this system) takes the moves, the
// motor current, the travel range and the calibration, and reports its state, whose last
// message the class keeps with the conversions between steps and millimetres. The travel range
// is sticky: a receiver reads the last one back at any time.
#pragma once

#include <cstdint>

#include "interfaces/AXIS/AxisMessages.h"

namespace NPXI {

class CMsgNPXMoveToPositionSteps : public AXIS::TStepsMoveMsg<CMsgNPXMoveToPositionSteps> {
    QEL_MESSAGE(CMsgNPXMoveToPositionSteps);
    using TStepsMoveMsg::TStepsMoveMsg;
};

// A move to Mm, with the positions before and after it in the needle-position sequence when
// the sender knows them. Those travel as optional attributes whose default 100.0 stands for
// null, so 100.0 itself arrives as null.
class CMsgNPXMoveToPositionMm : public MSGI::TMessage<CMsgNPXMoveToPositionMm> {
    QEL_MESSAGE(CMsgNPXMoveToPositionMm);

    CMsgNPXMoveToPositionMm() = default;
    CMsgNPXMoveToPositionMm(float mm, std::int32_t behavior) : m_mm(mm), m_behavior(behavior) {}
    CMsgNPXMoveToPositionMm(float mm, const AXIS::Millimetres& lastMm, const AXIS::Millimetres& nextMm,
                            std::int32_t behavior)
        : m_mm(mm), m_behavior(behavior), m_lastMm(lastMm), m_nextMm(nextMm)
    {
    }
    float getMm() const { return m_mm; }
    std::int32_t getBehavior() const { return m_behavior; }
    // False when null.
    bool getLastMm(float& mm) const { return read(m_lastMm, mm); }
    bool getNextMm(float& mm) const { return read(m_nextMm, mm); }
    void serialize(SERI::ISerContext& c) override;

private:
    static bool read(const AXIS::Millimetres& value, float& mm);

    float m_mm = 0.0F;
    std::int32_t m_behavior = 0;
    AXIS::Millimetres m_lastMm;
    AXIS::Millimetres m_nextMm;
};

class CMsgNPXSetCurrent : public AXIS::TCurrentMsg<CMsgNPXSetCurrent> {
    QEL_MESSAGE(CMsgNPXSetCurrent);
    using TCurrentMsg::TCurrentMsg;
};

class CMsgNPXSetMaxTraversingRangeMm : public AXIS::TTravelRangeMsg<CMsgNPXSetMaxTraversingRangeMm> {
    QEL_MESSAGE(CMsgNPXSetMaxTraversingRangeMm);
    using TTravelRangeMsg::TTravelRangeMsg;
    bool isSticky() const override { return true; }
};

class CMsgNPXCalibrate : public AXIS::TCalibrateMsg<CMsgNPXCalibrate> {
    QEL_MESSAGE(CMsgNPXCalibrate);
    using TCalibrateMsg::TCalibrateMsg;
};

class CMsgNPXStateChanged : public AXIS::TFullAxisState<CMsgNPXStateChanged> {
    QEL_MESSAGE(CMsgNPXStateChanged);
    using TFullAxisState::TFullAxisState;

    static constexpr AXIS::CStateNames kNames{
        "PositionSteps", {"MinSteps", "MaxSteps", "MinMm", "MaxMm", "MappingStepOrg", "MappingMmOrg"}};

    AXIS::Steps getPositionSteps() const { return position(); }
    std::int32_t getMinSteps() const { return mapping().minSteps; }
    std::int32_t getMaxSteps() const { return mapping().maxSteps; }
    float getMinMm() const { return mapping().minMm; }
    float getMaxMm() const { return mapping().maxMm; }
    std::int32_t getMappingStepOrg() const { return mapping().mappingStepOrg; }
    float getMappingMmOrg() const { return mapping().mappingMmOrg; }

    // Whether the steps lie within the last state's travel range; false without a state.
    static bool isInRange(std::int32_t steps);
};

}  // namespace NPXI
