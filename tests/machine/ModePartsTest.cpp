// The mode controller's parts: the previous-mode stack, the names and the check of mode pairs,
// and the controller before the start-up mode is set (every request refused, termination
// dropped).
#include "MachineTesting.h"

#include "machine/MAC/CPreviousModeStack.h"
#include "machine/MAC/CSystemMode.h"

using namespace machine_testing;

namespace {

using MAC::CSystemMode;

// Checks empty() before each pop, because popping an empty stack aborts the process. The result
// runs from the top of the stack down, and the stack is left empty for the next block of the test.
std::vector<CSystemMode> popAll(MAC::CPreviousModeStack& stack)
{
    std::vector<CSystemMode> popped;
    while (!stack.empty()) popped.push_back(stack.pop());
    return popped;
}

}  // namespace

TEST(PreviousModeStackTest, HoldsEachModeOnceAndAtMost29)
{
    MAC::CPreviousModeStack stack;
    const CSystemMode a{0, 0}, b{2, 1}, c{2, 14};
    stack.push(a);
    stack.push(b);
    // Pushing a mode that is already held moves it to the top instead of adding a second entry, so
    // a now comes off before b.
    stack.push(a);
    EXPECT_EQ(popAll(stack), (std::vector<CSystemMode>{a, b}));

    // Modes are equal only with both numbers equal.
    stack.push(b);
    stack.push(c);
    stack.push(CSystemMode{2, 1});
    EXPECT_EQ(popAll(stack), (std::vector<CSystemMode>{b, c}));

    // Thirty different modes are one more than fits. The oldest, {2, 0}, drops out at the front,
    // which leaves sub numbers 1 to 29.
    for (std::int32_t sub = 0; sub < 30; ++sub) stack.push(CSystemMode{2, sub});
    ASSERT_EQ(stack.size(), 29u);
    EXPECT_EQ(stack.getModes().front(), (CSystemMode{2, 1}));
    EXPECT_EQ(stack.getModes().back(), (CSystemMode{2, 29}));
}

TEST(PreviousModeStackDeathTest, PoppingAnEmptyStackIsAFailedCheck)
{
    MAC::CPreviousModeStack stack;
    EXPECT_DEATH(stack.pop(), "");
}

// A name does not make a mode enterable: {7, 0} and {0, 170} have names and are refused. A number
// without a name is printed as digits, each half on its own, so {99, 3} gives "99::IdleCover" and
// {3, -5} gives "Setup::-5".
TEST(SystemModeTest, OnlyModesTheSystemManagerCanEnterPassTheCheck)
{
    const struct {
        CSystemMode mode;
        bool enterable;
        const char* name;
    } cases[] = {
        {{0, 0}, true, "Sewing"},
        {{2, 1}, true, "Service::Idle"},
        {{6, 6}, true, "StitchRegulator::StitchRegulatorKMTSewing"},
        {{8, 169}, true, "Serger::RearHandlesTest"},
        {{7, 0}, false, "Lomvara"},
        {{9, 170}, false, "LAST_RUNMODE::LAST_SUBMODE"},
        {{0, 170}, false, "Sewing::LAST_SUBMODE"},
        {{-1, 0}, false, "-1"},
        {{99, 3}, false, "99::IdleCover"},
        {{3, -5}, false, "Setup::-5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.mode.isEnterable(), c.enterable) << c.name;
        EXPECT_EQ(c.mode.getName(), c.name);
    }
}

// A controller on its own, never given a start-up mode.
class ModeControllerBeforeStartTest : public MachineSystemTest {
protected:
    void SetUp() override
    {
        MachineSystemTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        journal = &makeOn<ModeJournal>(tst);
        owner = worker("MAC");
        controller = &makeOn<MAC::CModeController>(owner, owner.thread);
        // The ASSERT inside the lambda leaves only the lambda, not SetUp.
        owner.run([&] { ASSERT_TRUE(controller->startBehavior()); });
    }
    // Runs the action on the controller's own worker and returns the journal lines that follow it.
    // The size is read before the action, since a line arriving before a later reading would be
    // missed.
    std::vector<std::string> after(const std::function<void(MAC::CModeController&)>& action, std::size_t count)
    {
        const std::size_t from = journal->size();
        owner.run([&] { action(*controller); });
        return journal->waitForMore(from, count);
    }

    ModeJournal* journal = nullptr;
    Worker owner{};
    MAC::CModeController* controller = nullptr;
};

TEST_F(ModeControllerBeforeStartTest, EveryRequestIsRefusedAndTerminationIsDropped)
{
    EXPECT_EQ(after([](MAC::CModeController& c) { c.changeToService(1); }, 1), std::vector<std::string>{"notset 2,1"});
    // With no earlier mode to name, the refusal carries 9,170, the pair that getName() calls
    // LAST_RUNMODE::LAST_SUBMODE.
    EXPECT_EQ(after([](MAC::CModeController& c) { c.changeToPreviousMode(); }, 1),
              std::vector<std::string>{"notset 9,170"});
    EXPECT_EQ(after([](MAC::CModeController& c) { c.changeToPreviousRunMode(); }, 1),
              std::vector<std::string>{"notset 9,170"});
    // Only one line is awaited. Had terminate() been answered, its line would come first and the
    // comparison with 7,0 would fail.
    EXPECT_EQ(after(
                  [](MAC::CModeController& c) {
                      c.terminate();
                      c.changeSystemMode(7, 0);
                  },
                  1),
              std::vector<std::string>{"notset 7,0"});
    EXPECT_EQ(after(
                  [](MAC::CModeController& c) {
                      c.allowChangeRunMode(false);
                      c.changeToSetup(0);
                  },
                  1),
              std::vector<std::string>{"notset 3,0"});
    bool waiting = false;
    // State is read on the controller's worker. The one pending disallow shows that
    // allowChangeRunMode(false) was counted although no mode is set.
    owner.run([&] {
        waiting = controller->isIn(MAC::CModeController::wait);
        EXPECT_EQ(controller->getPendingDisallows(), 1);
    });
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(hasLine("MAC", "Changing Runmode to Setup is not allowed - pending CMsgAllowChangeRunMode(false)"));
}
