// Helpers of the ramp-strategy tests: the OS service and a trace collector for the length of
// a test, the strategy classes registered once, a consumer that records what a strategy
// produces as short texts, and small makers for strategies built in code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/TCSI/ITraceController.h"
#include "io/IOPI/CStepperRampComposites.h"
#include "io/IOPI/CStepperRampGenerators.h"
#include "io/IOPI/CStepperRampSettings.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "io/IOPI/IStepperRampStrategy.h"
#include "io/IOPI/RampStrategyClass.h"
#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"

namespace ramp_testing {

using namespace IOPI;

inline void registerStrategiesOnce()
{
    registerRampStrategyClasses();
}

class RampTest : public ::testing::Test {
protected:
    RampTest()
    {
        registerStrategiesOnce();
        TCSI::setTraceController(&lines);
    }
    ~RampTest() override { TCSI::setTraceController(nullptr); }

    std::vector<std::string> errors() { return lines.texts("IOPI"); }

    ::ScopedOSService service;
    testing_support::TraceLineCollector lines;
};

// Records the consumer calls: "[n" block start, "]" block end, a step time as its number,
// "d<us>" a delay, "~" a direction change, "T<index>/<size>" a table, "U<index>" a table
// selected, "I<index>" an item index, "/<divisor>" a divisor.
class Recorder : public IStepperRampStrategy::IStepperRampCB {
public:
    void onBlockStart(std::int32_t repeatCount) override { calls.push_back("[" + std::to_string(repeatCount)); }
    void onBlockEnd() override { calls.push_back("]"); }
    void addStep(std::uint16_t stepTimeUs) override
    {
        calls.push_back(std::to_string(stepTimeUs));
        stepTimes.push_back(stepTimeUs);
    }
    void addDelay(std::int32_t delayUs) override
    {
        calls.push_back("d" + std::to_string(delayUs));
        delays.push_back(delayUs);
    }
    void invertDirection() override { calls.push_back("~"); }
    void setCurrentTable(const std::vector<std::int32_t>& table, std::uint16_t index, IStepperRampStrategy*) override
    {
        calls.push_back("T" + std::to_string(index) + "/" + std::to_string(table.size()));
        lastTable = table;
    }
    void useCurrentTable(std::uint16_t index) override { calls.push_back("U" + std::to_string(index)); }
    void useCurrentTableItemIndex(const std::uint32_t& index) override { calls.push_back("I" + std::to_string(index)); }
    void useStepDivisor(std::uint16_t divisor) override { calls.push_back("/" + std::to_string(divisor)); }

    std::vector<std::string> calls;
    std::vector<std::uint16_t> stepTimes;
    std::vector<std::int32_t> delays;
    std::vector<std::int32_t> lastTable;
};

// The remaining steps and time after a run.
struct Outcome {
    std::int32_t steps;
    std::int32_t timeUs;
};

inline Outcome run(IStepperRampStrategy& strategy, std::int32_t steps, std::int32_t timeUs,
                   IStepperRampStrategy::IStepperRampCB* consumer)
{
    strategy.runRamp(steps, timeUs, consumer);
    return {steps, timeUs};
}

template <class T>
T* named(T* strategy, const std::string& name)
{
    strategy->setStrategyName(name);
    return strategy;
}

inline CStepperRampStrategySimpleRamp* simpleRamp(std::initializer_list<std::uint16_t> times, const std::string& name = "")
{
    auto* s = named(new CStepperRampStrategySimpleRamp, name);
    s->ramp() = times;
    return s;
}

inline CStepperRampStrategyCalculatedRamp* calculatedRamp(std::uint16_t minUs, std::uint16_t maxUs,
                                                          const std::string& name = "")
{
    auto* s = named(new CStepperRampStrategyCalculatedRamp, name);
    s->setStepTimes(minUs, maxUs);
    return s;
}

inline CStepperRampStrategyDelay* delay(std::int32_t us, const std::string& name = "")
{
    auto* s = named(new CStepperRampStrategyDelay, name);
    s->setValue(us);
    return s;
}

// A strategy with children holding the strategies given.
template <class T>
T* withChildren(std::initializer_list<IStepperRampStrategy*> children, const std::string& name = "")
{
    auto* s = named(new T, name);
    for (IStepperRampStrategy* child : children) s->appendChild(child);
    return s;
}

// A table of 16 entries (the values 0..15), selected, and a step divisor.
inline std::vector<IStepperRampStrategy*> motorSetUp(std::uint16_t divisor, std::size_t tableSize = 16)
{
    auto* table = new CStepperRampStrategySetCurrentTable;
    for (std::size_t i = 0; i < tableSize; ++i) table->values().push_back(std::int32_t(i));
    table->build();
    auto* use = new CStepperRampStrategyUseCurrentTable;
    auto* divide = new CStepperRampStrategyUseStepDivisor;
    divide->setValue(divisor);
    return {table, use, divide};
}

// A root holding the motor set-up and then the strategies given.
inline CStepperRampStrategyRoot* motion(std::initializer_list<IStepperRampStrategy*> strategies,
                                        std::uint16_t divisor = 4, std::size_t tableSize = 16)
{
    auto* root = new CStepperRampStrategyRoot;
    for (IStepperRampStrategy* s : motorSetUp(divisor, tableSize)) root->appendChild(s);
    for (IStepperRampStrategy* s : strategies) root->appendChild(s);
    return root;
}

inline std::vector<std::string> texts(std::initializer_list<const char*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}

}  // namespace ramp_testing
