// The presser-foot stepper's messages: its driver (the presser-foot pressure package) takes the
// motion strategy, the calibration, the moves in steps and in millimetres and the switch of the
// pressure control unit, and reports its state: the position and the position it moves to
// (each null while unknown) and the travel range in steps. The state class keeps its last
// message, the control unit its last Active (false before the first).
#pragma once

#include <cstdint>

#include "interfaces/AXIS/AxisMessages.h"

namespace PFPI {

class CMsgPFPStepperStrategy : public AXIS::TStrategyMsg<CMsgPFPStepperStrategy> {
    QEL_MESSAGE(CMsgPFPStepperStrategy);
    using TStrategyMsg::TStrategyMsg;
};

// "Immediate" is optional (false when missing); the sender always sends false.
class CMsgPFPStepperCalibrate : public MSGI::TMessage<CMsgPFPStepperCalibrate> {
    QEL_MESSAGE(CMsgPFPStepperCalibrate);

    bool getImmediate() const { return m_immediate; }
    void serialize(SERI::ISerContext& c) override { SERI::streamOptional(c, "Immediate", m_immediate, false); }

private:
    bool m_immediate = false;
};

class CMsgPFPStepperMoveToPosition : public AXIS::TPositionStepsMsg<CMsgPFPStepperMoveToPosition> {
    QEL_MESSAGE(CMsgPFPStepperMoveToPosition);
    using TPositionStepsMsg::TPositionStepsMsg;
};

struct CPositionMmName {
    static constexpr const char* name = "PositionMm";
};

class CMsgPFPStepperMoveToPositionMm : public AXIS::TOneFieldMsg<CMsgPFPStepperMoveToPositionMm, double, CPositionMmName> {
    QEL_MESSAGE(CMsgPFPStepperMoveToPositionMm);
    using TOneFieldMsg::TOneFieldMsg;
    double getPositionMm() const { return getValue(); }
};

class CMsgPFPStepperStateChanged : public AXIS::TAxisState<CMsgPFPStepperStateChanged> {
    QEL_MESSAGE(CMsgPFPStepperStateChanged);

    CMsgPFPStepperStateChanged() = default;
    CMsgPFPStepperStateChanged(const AXIS::Steps& positionSteps, const AXIS::Steps& nextPositionSteps, std::int32_t minSteps,
                               std::int32_t maxSteps)
        : m_positionSteps(positionSteps), m_nextPositionSteps(nextPositionSteps), m_minSteps(minSteps), m_maxSteps(maxSteps)
    {
    }
    const AXIS::Steps& position() const { return m_positionSteps; }
    AXIS::Steps getPositionSteps() const { return m_positionSteps; }
    AXIS::Steps getNextPositionSteps() const { return m_nextPositionSteps; }
    std::int32_t getMinSteps() const { return m_minSteps; }
    std::int32_t getMaxSteps() const { return m_maxSteps; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "PositionSteps", m_positionSteps);
        SERI::stream(c, "NextPositionSteps", m_nextPositionSteps);
        SERI::stream(c, "MinSteps", m_minSteps);
        SERI::stream(c, "MaxSteps", m_maxSteps);
    }

private:
    AXIS::Steps m_positionSteps;
    AXIS::Steps m_nextPositionSteps;
    std::int32_t m_minSteps = 0;
    std::int32_t m_maxSteps = 0;
};

class CMsgPFPControlUnit : public MSGI::TMessage<CMsgPFPControlUnit> {
    QEL_MESSAGE(CMsgPFPControlUnit);

    CMsgPFPControlUnit() = default;
    explicit CMsgPFPControlUnit(bool active) : m_active(active) {}
    bool getActive() const { return m_active; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Active", m_active); }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override
    {
        s_lastActive.set(m_active);
        return IMessage::deliver(receivers, addressee);
    }

    // Active of the last message sent; false before the first.
    static bool getLastActive() { return s_lastActive.get(); }

private:
    bool m_active = false;

    static inline MSGI::TValueCache<CMsgPFPControlUnit, bool> s_lastActive{false};
};

}  // namespace PFPI
