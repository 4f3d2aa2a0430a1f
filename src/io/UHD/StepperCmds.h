// The four stepper commands:
//
//   CStepperCmdMove       a move to a target position; merges a newer move of the same trigger
//                         and executor (takes its strategy and target).
//   CStepperCmdCalibrate  a calibration run of a number of steps; at its end it writes the
//                         calibration position to the owner's position (after 10 ms), before
//                         the done report.
//   CStepperCmdScript     a command script by archive path ("archive.zip|member.xml"); merges
//                         (drops) a newer one of the same script, trigger and executor.
//   CStepperCmdComposite  two commands one after the other on a thread of its own: prepared
//                         once the first is prepared; when triggered the first runs, then the
//                         second is prepared and run at once; done after the second. A failure
//                         of a part is not passed on.
//
// The calculated time of a move: its time calculator's exact time, else a dry run of its
// strategy within 3000 µs (without trigger) or within the trigger's window time; of a
// calibration 10000 µs plus its ramp; of a script 0; of a composite the sum of its parts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMTableReactive.h"
#include "io/UHD/IStepperCmd.h"
#include "io/UHD/UHDEvents.h"

namespace IOPI {
class CStepperRampTraversingTimeCalculator;
}

namespace UHD {

class CStepperCmdMove : public IStepperCmd {
    QEL_DECLARE_POOL(CStepperCmdMove);

    CStepperCmdMove(IStepperCmdTrigger* trigger, IStepperCmdExecutor* executor, IOPI::CStepperRampStrategyRef strategy,
                    std::int32_t targetPosition, const std::int32_t* position,
                    IOPI::CStepperRampTraversingTimeCalculator* calculator = nullptr);

    bool merge(IStepperCmd* other) override;
    std::int32_t getPosition() override { return m_targetPosition; }
    std::int32_t getCalculatedTimeUs() override;
    std::int32_t getStepsToGo() override { return m_targetPosition - *m_position; }
    IOPI::CStepperRampStrategyRef getMotionStrategy() override { return m_strategy; }

private:
    const std::int32_t* m_position;
    IOPI::CStepperRampStrategyRef m_strategy;
    std::int32_t m_targetPosition;
    IOPI::CStepperRampTraversingTimeCalculator* m_calculator;
};

class CStepperCmdCalibrate : public IStepperCmd {
    QEL_DECLARE_POOL(CStepperCmdCalibrate);

    // The executor must be given (a failed check).
    CStepperCmdCalibrate(IStepperCmdTrigger* trigger, IStepperCmdExecutor* executor,
                         IOPI::CStepperRampStrategyRef strategy, std::int32_t calibrationPosition, std::int32_t steps,
                         std::int32_t* position);

    bool merge(IStepperCmd* other) override;
    std::int32_t getPosition() override { return m_calibrationPosition; }
    std::int32_t getCalculatedTimeUs() override;
    std::int32_t getStepsToGo() override { return m_steps; }
    IOPI::CStepperRampStrategyRef getMotionStrategy() override { return m_strategy; }
    void onExecuted() override;

private:
    std::int32_t m_steps;
    std::int32_t* m_position;
    std::int32_t m_calibrationPosition;
    IOPI::CStepperRampStrategyRef m_strategy;
};

class CStepperCmdScript : public IStepperCmd {
public:
    CStepperCmdScript(IStepperCmdTrigger* trigger, IStepperCmdExecutor* executor, std::string scriptName,
                      const std::int32_t* position);

    bool merge(IStepperCmd* other) override;
    std::int32_t getPosition() override { return *m_position; }
    std::int32_t getCalculatedTimeUs() override { return 0; }
    std::int32_t getStepsToGo() override { return 0; }
    IOPI::CStepperRampStrategyRef getMotionStrategy() override { return {}; }
    const std::string& getScriptName() const { return m_scriptName; }

private:
    const std::int32_t* m_position;
    std::string m_scriptName;
};

class CStepperCmdComposite : public OXF::OMTableReactive<CStepperCmdComposite>,
                             public IStepperCmd,
                             public IStepperCmd::IStepperCmdCB {
public:
    enum State { kRoot, kIdle, kPreparingCmd1, kCmd1Prepared, kExecutingCmd1, kPreparingCmd2, kExecutingCmd2, kDone };

    // Both commands (owned) and the thread must be given (failed checks); rests in idle.
    CStepperCmdComposite(IStepperCmdTrigger* trigger, IStepperCmd* first, IStepperCmd* second, OXF::OMThread* thread);
    ~CStepperCmdComposite() override;

    void prepare() override;
    void execute() override;
    bool merge(IStepperCmd* other) override;
    std::int32_t getPosition() override { return m_second->getPosition(); }
    std::int32_t getCalculatedTimeUs() override;
    std::int32_t getStepsToGo() override { return 0; }
    IOPI::CStepperRampStrategyRef getMotionStrategy() override { return {}; }

    // From its parts.
    void onCmdDone() override;
    void onCmdPrepared() override;
    void onCmdTriggered() override {}

private:
    struct CChart;

    // The statechart's actions.
    void prepareFirst();
    void takeOverFirst();
    void executeFirst();
    void handOverToSecond();
    void executeSecond();
    void reportPrepared();
    void reportDone();

    evStepperCmdDone m_evDone;
    evStepperCmdPrepared m_evPrepared;
    evStepperCmdTriggered m_evTriggered;
    IStepperCmd* m_first;
    IStepperCmd* m_second;
};

}  // namespace UHD
