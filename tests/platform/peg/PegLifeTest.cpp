// Timers on things in and out of the tree, deferred destroy with its purge, and modal windows
// whose loops nest.
#include "platform/peg/PegTesting.h"

#include "platform/peg/PegWindow.h"

using namespace peg_testing;

namespace {

class PegLifeTest : public KitTest {
protected:
    void tick(int n)
    {
        // The ticks all run before the queue is served, so their messages are dispatched together
        // after the last one.
        for (int i = 0; i < n; ++i) queue->TimerTick();
        serve();
    }
    std::vector<std::string> log;
};

std::vector<std::uint16_t> timerMessages(const Recorder& r)
{
    std::vector<std::uint16_t> out;
    for (std::uint16_t t : r.types) {
        if (t == PM_TIMER) out.push_back(t);
    }
    return out;
}

}  // namespace

TEST_F(PegLifeTest, ATimerOutsideTheTreeFiresAfterItsTicksAndThenEveryPeriod)
{
    Recorder thing(PegRect(0, 0, 9, 9));
    std::vector<std::int32_t> ids;
    thing.onMessage = [&](Recorder&, const PegMessage& m) {
        if (m.wType == PM_TIMER) ids.push_back(m.lData);
        return false;
    };
    // The arguments are id, ticks to the first message, and period. Timer 9 fires at tick 1 and,
    // with period 0, not again; timer 7 fires at ticks 3 and 5. Without KillTimer the last four
    // ticks would bring 7 again at ticks 7 and 9.
    thing.SetTimer(7, 3, 2);
    thing.SetTimer(9, 1, 0);
    tick(1);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{9}));
    tick(2);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{9, 7}));
    tick(2);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{9, 7, 7})) << "timer 9 ran once, 7 every 2 ticks";
    thing.KillTimer(7);
    tick(4);
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(queue->TimerEntries(), 0u);
}

TEST_F(PegLifeTest, SettingARunningTimerAgainRestartsIt)
{
    Recorder thing(PegRect(0, 0, 9, 9));
    thing.SetTimer(1, 2, 0);
    tick(1);
    // The same id on the same thing starts the count anew: one of two ticks had passed, and the
    // message now comes at tick 3 instead of tick 2. The single message at the end also shows that
    // no second entry was left running.
    thing.SetTimer(1, 2, 0);
    tick(1);
    EXPECT_TRUE(timerMessages(thing).empty());
    tick(1);
    EXPECT_EQ(timerMessages(thing).size(), 1u);
}

TEST_F(PegLifeTest, DestroyDeletesAfterTheMessageAndDropsWhatWasQueuedForTheThingAndItsChildren)
{
    bool parentDeleted = false;
    bool childDeleted = false;
    auto* doomed = new Recorder(PegRect(0, 0, 99, 99));
    auto* child = new Recorder(PegRect(10, 10, 20, 20));
    doomed->deleted = &parentDeleted;
    child->deleted = &childDeleted;
    doomed->Add(child, false);
    presentation->Add(doomed, false);
    child->SetTimer(1, 1, 1);
    bool aliveAfterDestroy = false;
    doomed->onMessage = [&](Recorder& self, const PegMessage& m) {
        if (m.wType != FIRST_USER_MESSAGE) return false;
        // The handler is stored in the thing it destroys and goes on using its captures after this
        // call, so deletion must wait until the message is done.
        self.Destroy(&self);
        aliveAfterDestroy = !parentDeleted;
        return true;
    };
    // Goes first in the queue, so the two PM_DRAW messages and the child's timer are still pending
    // when Destroy runs; left there, they would be sent to freed memory. After serve both pointers
    // are dangling, so the checks use the flags and the tree.
    post(FIRST_USER_MESSAGE, 0, 0, doomed);
    post(PM_DRAW, 0, 0, doomed);
    post(PM_DRAW, 0, 0, child);
    queue->TimerTick();
    serve();
    EXPECT_TRUE(aliveAfterDestroy);
    EXPECT_TRUE(parentDeleted);
    EXPECT_TRUE(childDeleted);
    EXPECT_EQ(presentation->First(), nullptr);
    EXPECT_EQ(queue->TimerEntries(), 0u);
}

TEST_F(PegLifeTest, AThingDestroyedBeforeAModalLoopLivesUntilItsOwnMessageIsDone)
{
    bool deleted = false;
    bool aliveInside = false;
    PegDialog dialog(PegRect(0, 0, 99, 99));
    auto* doomed = new Recorder(PegRect(100, 100, 120, 120));
    doomed->deleted = &deleted;
    presentation->Add(doomed, false);
    Recorder probe(PegRect(200, 200, 210, 210));
    probe.onMessage = [&](Recorder&, const PegMessage& m) {
        if (m.wType == FIRST_USER_MESSAGE) aliveInside = !deleted;
        return false;
    };
    doomed->onMessage = [&](Recorder& self, const PegMessage& m) {
        if (m.wType != FIRST_USER_MESSAGE) return false;
        self.Destroy(&self);
        // Both messages must be queued before Execute, which returns on the close. The nested loop
        // first hands the probe its message, while the handler of doomed is still on the call
        // stack, and then closes the dialog.
        post(FIRST_USER_MESSAGE, 0, 0, &probe);
        post(PM_CLOSE, 0, 0, &dialog);
        dialog.Execute();
        return true;
    };
    post(FIRST_USER_MESSAGE, 0, 0, doomed);
    serve();
    EXPECT_TRUE(aliveInside) << "the nested loop does not delete what its caller destroyed";
    EXPECT_TRUE(deleted);
}

TEST_F(PegLifeTest, ModalDialogsNestAndEachAnswersItsOwnClose)
{
    std::vector<std::string> order;
    PegDialog outer(PegRect(0, 0, 199, 199));
    PegDialog inner(PegRect(50, 50, 99, 99));
    Recorder starter(PegRect(300, 0, 310, 10));
    starter.onMessage = [&](Recorder&, const PegMessage& m) {
        if (m.wType != FIRST_USER_MESSAGE) return false;
        order.push_back("inner starts");
        PegMessage close(PM_CLOSE, &inner);
        close.lData = 2;
        // This lands behind the close of outer, which is already queued. The inner loop therefore
        // handles the outer close first and must run on until its own arrives; outer returns 1
        // after the inner call has returned 2.
        queue->Push(close);
        order.push_back("inner answers " + std::to_string(inner.Execute()));
        return true;
    };
    post(FIRST_USER_MESSAGE, 0, 0, &starter);
    PegMessage close(PM_CLOSE, &outer);
    close.lData = 1;
    queue->Push(close);
    order.push_back("outer answers " + std::to_string(outer.Execute()));
    EXPECT_EQ(order, (std::vector<std::string>{"inner starts", "inner answers 2", "outer answers 1"}));
    EXPECT_EQ(outer.Parent(), nullptr);
    EXPECT_EQ(inner.Parent(), nullptr);
}

TEST_F(PegLifeTest, AnExitInsideAModalLoopEndsEveryLoop)
{
    PegDialog dialog(PegRect(0, 0, 99, 99));
    Recorder starter(PegRect(300, 0, 310, 10));
    bool returned = false;
    starter.onMessage = [&](Recorder&, const PegMessage& m) {
        if (m.wType != FIRST_USER_MESSAGE) return false;
        // Ends the dialog's loop, with no PM_CLOSE sent to it, and then the loop of the
        // presentation manager. Execute still returns to this handler in the normal way.
        post(PM_EXIT);
        post(FIRST_USER_MESSAGE, 0, 0, &starter);  // never reached
        dialog.Execute();
        returned = true;
        return true;
    };
    post(FIRST_USER_MESSAGE, 0, 0, &starter);
    EXPECT_EQ(presentation->Execute(), 0);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(presentation->IsExiting());
    EXPECT_EQ(starter.types.size(), 1u);
}

TEST_F(PegLifeTest, ShowAndHideFollowAddAndRemoveDownTheSubtree)
{
    Recorder parent(PegRect(0, 0, 99, 99));
    Recorder child(PegRect(10, 10, 20, 20));
    parent.Add(&child, false);
    EXPECT_FALSE(child.StatusIs(PSF_VISIBLE)) << "not in a shown tree yet";
    presentation->Add(&parent, false);
    EXPECT_TRUE(child.StatusIs(PSF_VISIBLE));
    EXPECT_EQ(child.types, (std::vector<std::uint16_t>{PM_SHOW}));
    presentation->Remove(&parent, false);
    EXPECT_FALSE(child.StatusIs(PSF_VISIBLE));
    EXPECT_EQ(child.types, (std::vector<std::uint16_t>{PM_SHOW, PM_HIDE}));
    // Moving a thing moves its children with it.
    parent.Resize(PegRect(50, 60, 149, 159));
    EXPECT_EQ(child.mReal, PegRect(60, 70, 70, 80));
    // A parent deletes its children, and this one is on the stack, so it has to leave the parent
    // first.
    parent.Remove(&child, false);
}

TEST_F(PegLifeTest, AMessageWindowClosesOnItsButtonOrEnter)
{
    PegMessageWindow window("Error", "Something failed\nin two lines");
    post(PM_LBUTTONUP, 0, 0, &window);  // not on the button
    // Key 13 is Enter. It is queued before Execute because that call does not return until the
    // window closes.
    post(PM_KEY, 0, 0, &window, 13);
    window.Execute();
    EXPECT_EQ(window.Parent(), nullptr);
    EXPECT_GT(window.mReal.Width(), PegThing::TextWidth("Something failed", &PegFont13));
}
