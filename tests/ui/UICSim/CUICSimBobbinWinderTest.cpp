// The simulated bobbin winder on stepped time with the answering fake emulator: with the motor
// on, the fill level rises by 0.2 a second up to 1.0 (and 1.0 repeats); an empty bobbin does not
// start; the motor at its minimum stops the requests and a restart begins a fresh period. A full
// bobbin throws the winder's switch off, and the switch and the display's winder flag (181)
// follow each other, against a fake of the display's parameter set that announces each request.
#include "ui/UICSim/UICSimTesting.h"

#include <algorithm>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UICSim/CUICSimBobbinWinder.h"

using namespace uicsim_testing;
using UICSim::CUICSimBobbinWinder;

namespace {

// The display's parameter set for the winder flag: it records each request and announces it.
class WinderFlag : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                   public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender {
public:
    WinderFlag() { subscribe(CUICSimBobbinWinder::kWinderParameter, true); }
    void receive(const PARI::CMsgPARChangeParameter& message) override
    {
        const bool on = message.getParameter()->getValue(PARI::CParameter::Temp, true)->getBool();
        requests.push_back(on);
        announce(on);
    }
    void announce(bool on)
    {
        send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(CUICSimBobbinWinder::kWinderParameter, new PARI::CVariant(on))));
    }
    std::vector<bool> requests;
};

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

TEST_F(CUICSimBobbinWinderTest, AFullBobbinThrowsTheSwitchOffAtTheNextTick)
{
    onWindow<CUICSimBobbinWinder>();
    describe(0.9, 1.0);
    emulator->describe(CUICSimBobbinWinder::kSwitchItem, 1.0);
    settle();
    const std::int64_t start = now();
    advance(2500);
    EXPECT_EQ(emulator->valuesOf(CUICSimBobbinWinder::kFillLevelItem), (std::vector<double>{1.0, 1.0}));
    const std::vector<FakeEmulator::Request> asked = emulator->requests();
    const auto off = std::find_if(asked.begin(), asked.end(), [](const FakeEmulator::Request& r) {
        return r.itemId == CUICSimBobbinWinder::kSwitchItem;
    });
    ASSERT_NE(off, asked.end()) << "the switch is thrown off";
    EXPECT_EQ(off->value, 0.0);
    EXPECT_EQ(off->at, start + 2000) << "at the first tick that finds the bobbin full";
    EXPECT_EQ(emulator->valuesOf(CUICSimBobbinWinder::kSwitchItem).size(), 1u);
}

TEST_F(CUICSimBobbinWinderTest, TheSwitchAndTheDisplaysWinderFlagFollowEachOther)
{
    WinderFlag* flag = nullptr;
    pfe.run([&] { flag = new WinderFlag; });
    onWindow<CUICSimBobbinWinder>();
    describe(0.5, 0.0);
    pfe.run([&] { flag->announce(false); });
    emulator->describe(CUICSimBobbinWinder::kSwitchItem, 0.0);
    settle();
    const auto flagRequests = [&] {
        std::vector<bool> seen;
        pfe.run([&] { seen = flag->requests; });
        return seen;
    };
    EXPECT_TRUE(flagRequests().empty()) << "both off: nothing to follow";

    // The display's bobbin button switches the winder on.
    pfe.run([&] { flag->announce(true); });
    settle();
    EXPECT_EQ(emulator->valuesOf(CUICSimBobbinWinder::kSwitchItem), (std::vector<double>{1.0}));
    EXPECT_TRUE(flagRequests().empty()) << "the echoed switch agrees with the flag";

    // The switch off in the picture (or by the winder's stop) switches the flag off.
    emulator->report(CUICSimBobbinWinder::kSwitchItem, 0.0);
    settle();
    EXPECT_EQ(flagRequests(), (std::vector<bool>{false}));

    // And on again.
    emulator->report(CUICSimBobbinWinder::kSwitchItem, 1.0);
    settle();
    EXPECT_EQ(flagRequests(), (std::vector<bool>{false, true}));
    EXPECT_EQ(emulator->valuesOf(CUICSimBobbinWinder::kSwitchItem), (std::vector<double>{1.0}));
    pfe.run([&] { delete flag; });
}
