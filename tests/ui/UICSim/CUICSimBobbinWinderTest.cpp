// The simulated bobbin winder on stepped time with the answering fake emulator: with the motor
// on, the fill level rises by 0.2 a second up to 1.0 (and 1.0 repeats); an empty bobbin does not
// start; the motor at its minimum stops the requests and a restart begins a fresh period.
#include "ui/UICSim/UICSimTesting.h"

#include "ui/UICSim/CUICSimBobbinWinder.h"

using namespace uicsim_testing;
using UICSim::CUICSimBobbinWinder;

namespace {

class CUICSimBobbinWinderTest : public SimTest {
protected:
    void describe(double fill, double motor)
    {
        emulator->describe(CUICSimBobbinWinder::kFillLevelItem, fill, 100.0, 0.0, 1.0);
        emulator->describe(CUICSimBobbinWinder::kMotorItem, motor, 1.0, 0.0, 1.0);
        settle();
    }
    std::vector<FakeEmulator::Request> fills()
    {
        std::vector<FakeEmulator::Request> found;
        for (const FakeEmulator::Request& r : emulator->requests()) {
            if (r.itemId == CUICSimBobbinWinder::kFillLevelItem) found.push_back(r);
        }
        return found;
    }
    bool winding(CUICSimBobbinWinder* winder)
    {
        bool running = false;
        onWindowThread([&] { running = winder->isWinding(); });
        return running;
    }
};

}  // namespace

TEST_F(CUICSimBobbinWinderTest, WithTheMotorOnTheLevelRisesEverySecondUpToFull)
{
    auto* winder = onWindow<CUICSimBobbinWinder>();
    describe(0.5, 0.0);
    EXPECT_FALSE(winding(winder));
    const std::int64_t start = now();
    emulator->report(CUICSimBobbinWinder::kMotorItem, 1.0);
    settle();
    EXPECT_TRUE(winding(winder));
    advance(4500);
    const std::vector<FakeEmulator::Request> asked = fills();
    const double expected[] = {0.7, 0.9, 1.0, 1.0};
    ASSERT_EQ(asked.size(), 4u);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_NEAR(asked[i].value, expected[i], 1e-6) << i;
        EXPECT_EQ(asked[i].at, start + 1000 * std::int64_t(i + 1)) << i;
    }

    // The motor at its range minimum stops the requests.
    emulator->report(CUICSimBobbinWinder::kMotorItem, 0.0);
    settle();
    EXPECT_FALSE(winding(winder));
    advance(2500);
    EXPECT_EQ(fills().size(), 4u);

    // On again: a fresh period of a second.
    emulator->clear();
    advance(370);
    const std::int64_t again = now();
    emulator->report(CUICSimBobbinWinder::kMotorItem, 1.0);
    settle();
    advance(1500);
    ASSERT_EQ(fills().size(), 1u);
    EXPECT_EQ(fills()[0].at, again + 1000);
    EXPECT_EQ(fills()[0].value, 1.0);
}

TEST_F(CUICSimBobbinWinderTest, AnEmptyBobbinDoesNotStartWinding)
{
    auto* winder = onWindow<CUICSimBobbinWinder>();
    describe(0.0, 1.0);
    advance(3000);
    EXPECT_FALSE(winding(winder));
    EXPECT_TRUE(fills().empty());
}

TEST_F(CUICSimBobbinWinderTest, TheMotorsMinimumIsTheRangeTheEmulatorGives)
{
    auto* winder = onWindow<CUICSimBobbinWinder>();
    emulator->describe(CUICSimBobbinWinder::kFillLevelItem, 0.2, 100.0, 0.0, 1.0);
    emulator->describe(CUICSimBobbinWinder::kMotorItem, -1.0, 1.0, -1.0, 1.0);
    settle();
    EXPECT_FALSE(winding(winder)) << "at its minimum of -1";
    emulator->report(CUICSimBobbinWinder::kMotorItem, -0.5);
    settle();
    EXPECT_TRUE(winding(winder));
}
