// The script activator: an activation polls its digital input every 200 ms and starts its
// script on every change of the input to its value.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "commands/CommandTesting.h"
#include "emulator/PFE/CListenerMGR.h"
#include "emulator/PFE/CScriptActivator.h"
#include "emulator/PFE/TraceChannel.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "support/FileAccessTesting.h"

using namespace command_testing;
using Activation = PFE::CScriptActivator::CScriptActivation;

namespace {

// A digital input whose value the test sets; it counts how often it was started and enabled.
class SettableInput : public IOPI::IDigitalInput {
public:
    bool disable() override { return true; }
    // The comma operator bumps the counter and still answers true, so a test can tell a second
    // start-up of the point from a mere re-read.
    bool enable() override { return ++enabled, true; }
    bool startup() override { return ++started, true; }
    std::int32_t getRangeMax() override { return 1; }
    std::int32_t getRangeMin() override { return 0; }
    bool getValue(std::int32_t& v) override { return v = value, true; }
    bool setInterruptCB(IOPI::IInterruptCB*) override { return true; }
    void removeInterruptCB(IOPI::IInterruptCB*) override {}

    // Atomic because the test sets the value while an activation made on another thread may be
    // reading it.
    std::atomic<std::int32_t> value{0};
    std::atomic<int> started{0};
    std::atomic<int> enabled{0};
};

// A valid point of the wrong kind. Under the name aiPedal the lookup finds a point that then fails
// as IDigitalInput, whereas for diMissing it finds no point at all.
class Analogue : public IOPI::IAnalogInput {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    std::int32_t getRangeMax() override { return 255; }
    std::int32_t getRangeMin() override { return 0; }
    bool getValue(std::int32_t& v, std::int32_t) override { return v = 1, true; }
};

class ScriptActivatorTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        IOPMgr::CIOPointMGR::create();
        // The manager is handed the addresses of fixture members, so it has to be destroyed before
        // the fixture is; TearDown does that.
        IOPI::IIOPointMGR::getInstance()->registerIOPoint("diKey", &key);
        IOPI::IIOPointMGR::getInstance()->registerIOPoint("aiPedal", &pedal);
        // The script holds a single probe that records 7, so each run of it adds one 7 to
        // CCmdTSTProbe::values().
        testing_support::writeFile(root / "key.xml", script({probe(7)}));
    }
    void TearDown() override
    {
        // The activations go first, on the thread that made them: they may still use points of the
        // manager destroyed next, and the script thread is still needed here, before the base
        // tears down.
        onScriptThread([this] { activations.clear(); });
        IOPMgr::CIOPointMGR::destroy();
        CommandTest::TearDown();
    }

    // An activation made on the script thread.
    Activation& make(const std::string& pointId, std::uint32_t value, const std::string& scriptName = "key.xml")
    {
        // The lambda captures by reference and the next line reads the new element, so this relies
        // on onScriptThread() returning after the work is done.
        onScriptThread([&] { activations.push_back(std::make_unique<Activation>(pointId, value, scriptName)); });
        return *activations.back();
    }
    // One poll period.
    void poll() { step(Activation::kPollMs / 10); }
    std::vector<std::string> traced() { return lines.texts("PFE"); }

    SettableInput key;
    Analogue pedal;
    // Held by pointer so that the references make() returned stay valid when the vector grows.
    std::vector<std::unique_ptr<Activation>> activations;
};

}  // namespace

TEST_F(ScriptActivatorTest, EveryChangeToTheValueStartsTheScript)
{
    Activation& activation = make("diKey", 1);
    // Construction alone does not observe; it takes start().
    EXPECT_FALSE(activation.isObserving());
    activation.start();
    settle();
    EXPECT_TRUE(activation.isObserving());
    EXPECT_EQ(key.started, 1);
    EXPECT_EQ(key.enabled, 1);
    // From the initial 0: the first 1 is a change and starts the script, the second 1 is none, 0
    // is a change away from the value, and the last 1 starts it again. That makes two runs.
    for (std::int32_t value : {1, 1, 0, 1}) {
        key.value = value;
        poll();
    }
    EXPECT_EQ(CCmdTSTProbe::values(), (std::vector<std::int32_t>{7, 7}));
    // Stopped, it sees nothing; started again, it reuses the input and only reads it anew.
    activation.stop();
    settle();
    EXPECT_FALSE(activation.isObserving());
    key.value = 0;
    poll();
    key.value = 1;
    poll();
    // The input went 0 to 1 while nobody watched. The restart takes the present 1 as its starting
    // level, so the poll after it finds no change and the count stays at 2.
    activation.start();
    settle();
    poll();
    EXPECT_EQ(CCmdTSTProbe::values().size(), 2u);
    key.value = 0;
    poll();
    key.value = 1;
    poll();
    EXPECT_EQ(CCmdTSTProbe::values().size(), 3u);
    // Still one start-up of the point after two calls of start().
    EXPECT_EQ(key.started, 1);
    EXPECT_TRUE(traced().empty()) << testing::PrintToString(traced());
}

TEST_F(ScriptActivatorTest, AnInputAtTheValueAlreadyOrAPulseBetweenTwoPollsStartsNothing)
{
    // Set before start(), so 1 is the level the activation begins with and not a change to it.
    key.value = 1;
    Activation& activation = make("diKey", 1);
    activation.start();
    settle();
    poll();
    poll();
    EXPECT_TRUE(CCmdTSTProbe::runs().empty());
    // 1 -> 0 -> 1 between two polls.
    key.value = 0;
    key.value = 1;
    // A poll compares the level now with the level at the last poll: 1 against 1, so the pulse
    // goes unseen.
    poll();
    EXPECT_TRUE(CCmdTSTProbe::runs().empty());
    // This 0 lasts through a poll, so the following 1 counts as a change and gives the single run.
    key.value = 0;
    poll();
    key.value = 1;
    poll();
    EXPECT_EQ(CCmdTSTProbe::values().size(), 1u);
}

TEST_F(ScriptActivatorTest, APointThatIsNotADigitalInputOrAScriptThatCannotBeLoadedIsAWarning)
{
    struct Case {
        std::string pointId;
        std::string scriptName;
        std::string warning;
    };
    // The first two fail at the point, the third at the script, whose point is a good one.
    const Case cases[] = {
        {"aiPedal", "key.xml", "pointId 'aiPedal' could not be resolved as IDigitalInput!"},
        {"diMissing", "key.xml", "pointId 'diMissing' could not be resolved as IDigitalInput!"},
        {"diKey", "missing.xml", "Script 'missing.xml' could not be loaded"},
    };
    for (const Case& c : cases) {
        // Drops the lines of the case before, so that the comparison below sees exactly one
        // warning, from this activation.
        lines.clear();
        // The case before left the input at 1; without the 0 the later 1 would be no change and
        // the check that nothing runs would prove nothing.
        key.value = 0;
        Activation& activation = make(c.pointId, 1, c.scriptName);
        activation.start();
        settle();
        EXPECT_EQ(traced(), std::vector<std::string>{c.warning}) << c.pointId;
        key.value = 1;
        poll();
        // A failed start still counts as observing: the flag tells that start() was called, not
        // that the point or the script was found.
        EXPECT_TRUE(activation.isObserving());
        EXPECT_TRUE(CCmdTSTProbe::runs().empty()) << c.pointId;
        // Earlier activations stay in the vector until TearDown, so each is stopped before the
        // next case moves the same input.
        activation.stop();
        settle();
    }
}

TEST_F(ScriptActivatorTest, TheListenerMakesOneActivatorWhoseConfigurationStepReadsNothing)
{
    PFE::CListenerMGR listener;
    listener.doCreateSubSystem();
    ASSERT_NE(listener.getScriptActivator(), nullptr);
    EXPECT_TRUE(listener.doReadConfiguration());
    EXPECT_TRUE(listener.doResolveRelations());
    EXPECT_TRUE(listener.getScriptActivator()->getActivations().empty());
    // Its only item type is the activation; others are refused.
    EXPECT_EQ(listener.getScriptActivator()->create("PFE_Other"), nullptr);
    // This is the whole trace, so the creating, configuring and resolving above wrote nothing to
    // it.
    EXPECT_EQ(traced(), std::vector<std::string>{"PFE_ScriptActivator: no item of the type 'PFE_Other'"});
}
