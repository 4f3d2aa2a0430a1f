// The ramp-strategy files shipped in the data folder: each loads, holds the strategies its
// stepper's package asks for by name, and every one of them makes whole motions that a
// stepper can play (a current table given and selected, a step divisor, every step used).
#include "support/BuildPaths.h"
#include "RampTesting.h"

#include <filesystem>

#include "io/IOPI/CStepperRampSingleStep.h"
#include "support/FileAccessTesting.h"

using namespace ramp_testing;

class ShippedRampStrategiesTest : public testing_support::FileAccessTest {
protected:
    ShippedRampStrategiesTest()
    {
        registerStrategiesOnce();
        TCSI::setTraceController(&lines);
    }
    ~ShippedRampStrategiesTest() override { TCSI::setTraceController(nullptr); }

    CStepperRampStrategyRef load(const std::string& file)
    {
        std::filesystem::copy_file(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / file, root / file);
        auto* tree = new CStepperRampStrategyRoot;
        CStepperRampStrategyRef held(tree);
        EXPECT_TRUE(tree->loadFromFile(file)) << testing::PrintToString(lines.texts("IOPI"));
        return held;
    }

    // Plays motions of several sizes in both directions through the step recorder.
    void expectWholeMotions(const CStepperRampStrategyRef& strategy, const std::string& name)
    {
        ASSERT_FALSE(strategy.isNull()) << name;
        for (std::int32_t steps : {0, 1, 2, 7, 40, 41, 200, 1000, -1, -41, -600}) {
            CStepperRampSingleStep recorder;
            EXPECT_TRUE(recorder.start(strategy, steps, 200000)) << name << " " << steps;
            EXPECT_EQ(recorder.getEntryCount(), std::abs(steps)) << name << " " << steps;
            for (std::int32_t i = 0; i < recorder.getEntryCount(); ++i) {
                ASSERT_GT(recorder.getEntry(i).stepTimeUs, 0) << name << " " << steps;
                ASSERT_EQ(recorder.getEntry(i).stepDivisor, 4) << name << " " << steps;
            }
        }
    }

    testing_support::TraceLineCollector lines;
};

TEST_F(ShippedRampStrategiesTest, ThreadTensionRamps)
{
    CStepperRampStrategyRef tree = load("ThreadTensionRamps.xml");
    for (const char* name : {"Default", "Static", "Dynamic", "Calibrate"}) expectWholeMotions(tree->findStrategy(name), name);
    // The dynamic strategy ends with its budget: the wait comes first.
    Recorder recorder;
    run(*tree->findStrategy("Dynamic").get(), 100, 200000, &recorder);
    ASSERT_GE(recorder.calls.size(), 7u);
    EXPECT_EQ(recorder.calls[5], "[1");
    EXPECT_EQ(recorder.calls[6], "d10000");
    EXPECT_TRUE(lines.texts("IOPI").empty());
}

TEST_F(ShippedRampStrategiesTest, PresserFootRamps)
{
    CStepperRampStrategyRef tree = load("PresserFootRamps.xml");
    for (const char* name : {"Default", "Calibrate"}) expectWholeMotions(tree->findStrategy(name), name);
    // Long moves run their constant part on the lower current table.
    Recorder recorder;
    run(*tree->findStrategy("Default").get(), 200, 0, &recorder);
    std::vector<std::string> tables;
    for (const std::string& call : recorder.calls) {
        if (call[0] == 'U') tables.push_back(call);
    }
    EXPECT_EQ(tables, texts({"U0", "U1", "U0", "U1", "U0"}));
    EXPECT_TRUE(lines.texts("IOPI").empty());
}
