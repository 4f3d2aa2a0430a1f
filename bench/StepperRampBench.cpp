// Generating and recording a stepper motion of 4000 quarter steps (the step recorder's whole
// table), and playing it back step by step, against the motion's own duration: the counter
// "realTimeRatio" is how many times faster than the motor the work is done.
#include <benchmark/benchmark.h>

#include <memory>

#include "io/IOPI/CStepperRampGenerators.h"
#include "io/IOPI/CStepperRampSettings.h"
#include "io/IOPI/CStepperRampSingleStep.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "OSService.h"

namespace {

constexpr std::int32_t kSteps = 4000;

IOPI::CStepperRampStrategyRef motionStrategy()
{
    ensureOSService();
    auto* root = new IOPI::CStepperRampStrategyRoot;
    auto* table = new IOPI::CStepperRampStrategySetCalculatedCurrentTable;
    table->build();
    auto* divisor = new IOPI::CStepperRampStrategyUseStepDivisor;
    divisor->setValue(4);
    auto* ramp = new IOPI::CStepperRampStrategyCalculatedRamp;
    ramp->setStepTimes(400, 2500);
    root->appendChild(table);
    root->appendChild(new IOPI::CStepperRampStrategyUseCurrentTable);
    root->appendChild(divisor);
    root->appendChild(ramp);
    return IOPI::CStepperRampStrategyRef(root);
}

// The motion's duration in microseconds.
double motionUs(const IOPI::CStepperRampSingleStep& recorder)
{
    double sum = 0;
    for (std::int32_t i = 0; i < recorder.getEntryCount(); ++i) sum += recorder.getEntry(i).stepTimeUs;
    return sum;
}

void report(benchmark::State& state, double durationUs)
{
    state.counters["motionMs"] = durationUs / 1000.0;
    // Iterations per second times the motion's duration: motions done per motion time.
    state.counters["realTimeRatio"] = benchmark::Counter(durationUs / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RecordMotion4000(benchmark::State& state)
{
    IOPI::CStepperRampStrategyRef strategy = motionStrategy();
    auto recorder = std::make_unique<IOPI::CStepperRampSingleStep>();
    for (auto _ : state) {
        if (!recorder->start(strategy, kSteps, 0)) state.SkipWithError("motion refused");
        benchmark::ClobberMemory();
    }
    report(state, motionUs(*recorder));
}
BENCHMARK(BM_RecordMotion4000);

void BM_RecordAndPlayMotion4000(benchmark::State& state)
{
    IOPI::CStepperRampStrategyRef strategy = motionStrategy();
    auto recorder = std::make_unique<IOPI::CStepperRampSingleStep>();
    for (auto _ : state) {
        recorder->start(strategy, kSteps, 0);
        std::int32_t phase = 0;
        std::int32_t value = 0;
        std::uint16_t time = 0;
        while (recorder->getNextStep(phase, value, time)) benchmark::DoNotOptimize(value);
    }
    report(state, motionUs(*recorder));
}
BENCHMARK(BM_RecordAndPlayMotion4000);

}  // namespace
