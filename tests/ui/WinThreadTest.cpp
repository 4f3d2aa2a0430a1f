// The window thread against a host without a window: PEG messages travel through its one
// queue only while a host loop runs, moves in a burst fold (never across a press), purged
// messages are skipped, the thread's end reaches a nested pop as the exit message, and the
// loop's start, prepare-terminate and terminate requests keep their tokens' rules.
#include "ui/UITesting.h"

using namespace ui_testing;

namespace {

class WinThreadTest : public WindowThreadTest {};

std::vector<std::pair<std::uint16_t, int>> typesAndX(const std::vector<PegMessage>& messages)
{
    std::vector<std::pair<std::uint16_t, int>> out;
    for (const PegMessage& m : messages) out.emplace_back(m.wType, m.Point.x);
    return out;
}

}  // namespace

TEST_F(WinThreadTest, PegMessagesOnlyTravelWhileAHostLoopRuns)
{
    push(PM_LBUTTONDOWN, 1, 1);  // before the loop: dropped
    StepDone step;
    auto log = startFake(step);
    EXPECT_TRUE(eventually([&] { return step.done.load(); })) << "the host confirms the step once its loop runs";
    push(PM_LBUTTONUP, 2, 2);
    window->terminateWinLoop();
    EXPECT_TRUE(eventually([&] { return log->ended.load(); }));
    push(PM_POINTER_MOVE, 3, 3);  // after the loop: dropped
    EXPECT_EQ(log->types(), (std::vector<std::uint16_t>{PM_LBUTTONUP, PM_EXIT}));
    EXPECT_EQ(window->getAdapter(), nullptr);
    // The thread goes on as a plain framework thread.
    onWindowThread([] {});
}

TEST_F(WinThreadTest, MovesInABurstFoldIntoTheNewestMoveButNeverAcrossAPress)
{
    StepDone step;
    auto log = startFake(step);
    onWindowThread([&] {
        const auto move = [&](int x) {
            PegMessage m(PM_POINTER_MOVE);
            m.Point.x = std::int16_t(x);
            window->foldPegMessage(m);
        };
        move(10);
        move(20);  // folds into 10
        window->pushPegMessage(PegMessage(PM_LBUTTONDOWN));
        move(30);
        PegMessage pressed(PM_POINTER_MOVE);
        pressed.Point.x = 35;
        pressed.lData = 1;
        window->foldPegMessage(pressed);  // other data: a move of its own
        window->pushPegMessage(PegMessage(PM_LBUTTONUP));
        move(40);  // not into 30, which lies before the release
    });
    window->terminateWinLoop();
    ASSERT_TRUE(eventually([&] { return log->ended.load(); }));
    EXPECT_EQ(typesAndX(log->messages()), (std::vector<std::pair<std::uint16_t, int>>{{PM_POINTER_MOVE, 20},
                                                                                       {PM_LBUTTONDOWN, 0},
                                                                                       {PM_POINTER_MOVE, 30},
                                                                                       {PM_POINTER_MOVE, 35},
                                                                                       {PM_LBUTTONUP, 0},
                                                                                       {PM_POINTER_MOVE, 40},
                                                                                       {PM_EXIT, 0}}));
}

TEST_F(WinThreadTest, APurgedMessageIsNeverDeliveredAndTheNextOneIs)
{
    StepDone step;
    auto log = startFake(step);
    PegThing gone;
    PegThing staying;
    onWindowThread([&] {
        window->pushPegMessage(PegMessage(PM_TIMER, &gone));
        window->pushPegMessage(PegMessage(PM_TIMER, &staying));
        window->purgePegMessages(&gone);
    });
    window->terminateWinLoop();
    ASSERT_TRUE(eventually([&] { return log->ended.load(); }));
    const std::vector<PegMessage> popped = log->messages();
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0].pTarget, &staying);
    EXPECT_EQ(popped[1].wType, PM_EXIT);
}

TEST_F(WinThreadTest, TheThreadsEndReachesANestedPopAsTheExitMessage)
{
    StepDone step;
    auto log = startFake(step);
    push(FakeAdapter::kNestedPop);
    ASSERT_TRUE(eventually([&] { return log->types().size() == 1; }));
    owners.clear();  // they leave the window thread first, as the system's managers do
    holder->endWindowThread();
    EXPECT_TRUE(eventually([&] { return UUII::CUUIWinThread::findInstance() == nullptr; }));
    EXPECT_EQ(log->types(), (std::vector<std::uint16_t>{FakeAdapter::kNestedPop, PM_EXIT}));
    EXPECT_TRUE(log->ended);
    // Ended once: no thread again, and a second end does nothing.
    EXPECT_EQ(holder->getWindowThread(), nullptr);
    holder->endWindowThread();
    EXPECT_EQ(UUII::CUUIWinThread::findInstance(), nullptr);
}

TEST_F(WinThreadTest, PrepareTerminateConfirmsAtOnceWithoutAHostAndThroughTheHostWithOne)
{
    StepDone withoutHost;
    window->prepareTerminateWinLoop(withoutHost.token());
    EXPECT_TRUE(withoutHost.done);
    window->terminateWinLoop();  // no host: nothing

    StepDone start;
    auto log = startFake(start);
    StepDone withHost;
    window->prepareTerminateWinLoop(withHost.token());
    EXPECT_TRUE(eventually([&] { return withHost.done.load(); }));
    EXPECT_EQ(log->prepares, 1);
    window->terminateWinLoop();
    EXPECT_TRUE(eventually([&] { return log->ended.load(); }));
}

TEST_F(WinThreadTest, EventsQueuedWhileAHostRunsWakeIt)
{
    StepDone step;
    auto log = startFake(step);
    const int before = log->wakeUps;
    onWindowThread([] {});
    EXPECT_GT(log->wakeUps, before);
    window->terminateWinLoop();
    EXPECT_TRUE(eventually([&] { return log->ended.load(); }));
}
