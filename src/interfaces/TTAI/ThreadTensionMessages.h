// The thread-tension stepper's messages: its handler (the thread-tension package) takes the
// calibration, the moves (to a position, to its regulator position, to the position of a
// tension), the tension codes and the motion strategy, and reports its state: the position
// (null while unknown), the travel range and the tension code applied (TensionState: 10 after
// CMsgTTASetNoTension, -1 after CMsgTTAResetNoTension, else the last CMsgTTASetTension). The
// class keeps the last state.
#pragma once

#include <cstdint>

#include "interfaces/AXIS/AxisMessages.h"

namespace TTAI {

class CMsgTTAStepperCalibrate : public MSGI::TMessage<CMsgTTAStepperCalibrate> {
    QEL_MESSAGE(CMsgTTAStepperCalibrate);
};

class CMsgTTAStepperMoveToRegulatorPosition : public MSGI::TMessage<CMsgTTAStepperMoveToRegulatorPosition> {
    QEL_MESSAGE(CMsgTTAStepperMoveToRegulatorPosition);
};

class CMsgTTAStepperMoveToPosition : public AXIS::TPositionStepsMsg<CMsgTTAStepperMoveToPosition> {
    QEL_MESSAGE(CMsgTTAStepperMoveToPosition);
    using TPositionStepsMsg::TPositionStepsMsg;
};

class CMsgTTASetNoTension : public MSGI::TMessage<CMsgTTASetNoTension> {
    QEL_MESSAGE(CMsgTTASetNoTension);
};

class CMsgTTAResetNoTension : public MSGI::TMessage<CMsgTTAResetNoTension> {
    QEL_MESSAGE(CMsgTTAResetNoTension);
};

struct CThreadTensionName {
    static constexpr const char* name = "ThreadTension";
};

// A tension code (-1, 0 or 10), which the handler reports as its TensionState.
class CMsgTTASetTension : public AXIS::TOneFieldMsg<CMsgTTASetTension, std::int32_t, CThreadTensionName> {
    QEL_MESSAGE(CMsgTTASetTension);
    using TOneFieldMsg::TOneFieldMsg;
    std::int32_t getThreadTension() const { return getValue(); }
};

class CMsgTTAStepperStrategy : public AXIS::TStrategyMsg<CMsgTTAStepperStrategy> {
    QEL_MESSAGE(CMsgTTAStepperStrategy);
    using TStrategyMsg::TStrategyMsg;
};

class CMsgTTAStepperMoveToTension : public AXIS::TOneFieldMsg<CMsgTTAStepperMoveToTension, double, CThreadTensionName> {
    QEL_MESSAGE(CMsgTTAStepperMoveToTension);
    using TOneFieldMsg::TOneFieldMsg;
    double getThreadTension() const { return getValue(); }
};

class CMsgTTAStepperStateChanged : public AXIS::TAxisState<CMsgTTAStepperStateChanged> {
    QEL_MESSAGE(CMsgTTAStepperStateChanged);

    CMsgTTAStepperStateChanged() = default;
    CMsgTTAStepperStateChanged(const AXIS::Steps& positionSteps, std::int32_t minSteps, std::int32_t maxSteps,
                               std::int32_t tensionState)
        : m_positionSteps(positionSteps), m_minSteps(minSteps), m_maxSteps(maxSteps), m_tensionState(tensionState)
    {
    }
    const AXIS::Steps& position() const { return m_positionSteps; }
    AXIS::Steps getPositionSteps() const { return m_positionSteps; }
    std::int32_t getMinSteps() const { return m_minSteps; }
    std::int32_t getMaxSteps() const { return m_maxSteps; }
    std::int32_t getTensionState() const { return m_tensionState; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "PositionSteps", m_positionSteps);
        SERI::stream(c, "MinSteps", m_minSteps);
        SERI::stream(c, "MaxSteps", m_maxSteps);
        SERI::stream(c, "TensionState", m_tensionState);
    }

private:
    AXIS::Steps m_positionSteps;
    std::int32_t m_minSteps = 0;
    std::int32_t m_maxSteps = 0;
    std::int32_t m_tensionState = 0;
};

}  // namespace TTAI
