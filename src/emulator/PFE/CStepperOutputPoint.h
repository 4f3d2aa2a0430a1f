// The emulated stepper motor ("StepperOutputPoint" in the namespace file): an input expression
// whose value is the position of the driven axis, registered as a stepper under its "PointId".
// A motion plays all its steps inside the call that executes it: every step moves the electrical
// phase (0..15 quarter steps) and the position by phase change / (16 x "Reduction"), kept
// between "MinValue" and "MaxValue", and propagates the position through the network, so an
// end condition on a digital input (a light barrier on the position) is up to date at the next
// step. The step times of the strategy are recorded but take no emulated time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "emulator/PFE/CEmulatedPoint.h"
#include "emulator/PFE/CInputExpression.h"
#include "io/IOPI/CStepperRampSingleStep.h"
#include "io/IOPI/IStepper.h"

namespace PFE {

class CStepperOutputPoint : public TNumericPoint<CInputExpression, IOPI::IExtendedStepper> {
    QEL_EXPRESSION_TYPE("StepperOutputPoint");

    CStepperOutputPoint();
    ~CStepperOutputPoint() override;

    // "PointId", "Description", "RangeMin", "RangeMax", "SynchStep", "Reduction",
    // "InitialValue" (or the stored value), "MinValue", "MaxValue".
    void resolve() override;

    // Plays the prepared motion from a step table, watching the input: when the condition
    // fires, the motion goes on with the deceleration from the present speed and the steps made
    // after it are reported. False (no callback) when the strategy does not use every step or
    // the motion cannot be played (traced).
    bool doExecuteMotion(std::int32_t endConditionKind, IOPI::IDigitalInput* input,
                         IStepperMotionDoneCB* done) override;
    // Plays the prepared motion step by step as the strategy makes it; true, and onInterrupt,
    // only when the strategy used every step, gave a current table and selected one.
    bool doExecuteMotion(IOPI::IInterruptCB* callback) override;
    // False (traced) while the stepper has no motion strategy. A motion of 0 steps is an empty
    // backward one.
    bool doPrepareMotion(std::int32_t quarterSteps, std::int32_t timeBudgetUs) override;
    void setMotionStrategy(IOPI::CStepperRampStrategyRef strategy) override;
    void setEndCondition(std::int32_t endConditionKind, IOPI::IDigitalInput* input) override;
    void doExecuteStepList(IOPI::IInterruptCB* callback, const IOPI::CStepTimeList& stepTimes, std::int32_t stepMode,
                           bool reserved1, bool forward, std::uint32_t repeatCount, bool setPhase, std::int32_t phase,
                           bool reserved2, std::int32_t reserved3) override;

    // Also read on other threads (the operating items, tests).
    double getPosition() const { return m_position.load(std::memory_order_relaxed); }
    std::int32_t getPhase() const { return m_phase; }

private:
    class CStepperRampStrategyListener;

    // Moves the position by a number of quarter steps of phase, within the bounds, and
    // propagates it.
    void moveByPhase(std::int32_t quarterSteps);
    // Sets the position to the one nearest to it that the phase implies.
    void alignPositionToPhase();
    void setPosition(double position);

    std::atomic<double> m_position{0.0};
    std::int32_t m_phase = 0;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    double m_reduction = 1.0;
    std::uint32_t m_synchStep = 0;
    IOPI::CStepperRampStrategyRef m_strategy;
    std::unique_ptr<CStepperRampStrategyListener> m_listener;
    // The condition set with setEndCondition (motions executed with one of their own do not
    // use it).
    std::int32_t m_endConditionKind = 0;
    IOPI::IDigitalInput* m_endConditionInput = nullptr;
    std::int32_t m_endConditionValue = 0;
    bool m_continue = false;
};

}  // namespace PFE
