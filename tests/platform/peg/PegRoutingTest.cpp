// Where the presentation manager sends input: pen messages to the deepest visible thing under
// the point or to the holder of the capture, with pointer-exit and pointer-enter when the thing
// under the pointer changes; keys to the focus or the topmost window; targeted messages to
// their target.
#include "platform/peg/PegTesting.h"

using namespace peg_testing;

namespace {

class PegRoutingTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        parent = std::make_unique<Recorder>(PegRect(0, 0, 199, 199), 0, &log, "P");
        // The parent owns its children.
        a = new Recorder(PegRect(10, 10, 59, 59), 0, &log, "A");
        b = new Recorder(PegRect(100, 10, 149, 59), 0, &log, "B");
        hidden = new Recorder(PegRect(10, 100, 59, 149), 0, &log, "H");
        parent->Add(a, false);
        parent->Add(b, false);
        parent->Add(hidden, false);
        presentation->Add(parent.get(), false);
        // Has to come after the parent joins the tree, since joining shows the whole subtree. The
        // log is then cleared so that a test starts without these show and hide entries.
        hidden->Message(PegMessage(PM_HIDE, hidden));
        log.clear();
    }
    void TearDown() override
    {
        parent.reset();
        KitTest::TearDown();
    }
    // The log of a sequence of pen messages, without show and hide.
    std::vector<std::string> run(const std::vector<std::tuple<std::uint16_t, int, int>>& pens)
    {
        for (const auto& [type, x, y] : pens) post(type, x, y, nullptr, type == PM_LBUTTONUP ? 0 : 1);
        serve();
        // The log is not cleared here, so the result holds everything since the last clear.
        return log;
    }

    std::vector<std::string> log;
    std::unique_ptr<Recorder> parent;
    Recorder* a = nullptr;
    Recorder* b = nullptr;
    Recorder* hidden = nullptr;
};

// Takes the capture on pen down and gives it back on pen up.
bool capturing(Recorder& thing, const PegMessage& mesg)
{
    if (mesg.wType == PM_LBUTTONDOWN) thing.CapturePointer();
    // The check keeps a pen up that comes without a capture from releasing one that is not held.
    if (mesg.wType == PM_LBUTTONUP && thing.StatusIs(PSF_OWNS_POINTER)) thing.ReleasePointer();
    return false;
}

}  // namespace

TEST_F(PegRoutingTest, PenMessagesGoToTheDeepestVisibleThingUnderThePoint)
{
    struct Case {
        int x, y;
        const char* to;
    };
    for (const Case& c : {Case{20, 20, "A"}, Case{120, 20, "B"}, Case{180, 180, "P"}, Case{20, 120, "P"} /* H is hidden */}) {
        log.clear();
        // Makes the manager forget which thing is under the pointer, so each case starts with a
        // pointer-enter (19) before the pen down (10). Otherwise the second case would begin with
        // an exit from A, and the last, where P follows P, would have no enter.
        presentation->ForgetThing(a);
        presentation->ForgetThing(b);
        presentation->ForgetThing(parent.get());
        EXPECT_EQ(run({{PM_LBUTTONDOWN, c.x, c.y}}), (std::vector<std::string>{std::string(c.to) + ":19", std::string(c.to) + ":10"}))
            << c.x << ", " << c.y;
    }
}

TEST_F(PegRoutingTest, MovingFromOneThingToAnotherSendsExitThenEnter)
{
    EXPECT_EQ(run({{PM_POINTER_MOVE, 20, 20}, {PM_POINTER_MOVE, 30, 30}, {PM_POINTER_MOVE, 120, 20}}),
              (std::vector<std::string>{"A:19", "A:9", "A:9", "A:20", "B:19", "B:9"}));
}

TEST_F(PegRoutingTest, TheCaptureHolderGetsThePenWhereverItIs)
{
    a->onMessage = capturing;
    // Enter (19) and exit (20) follow the pointer even during the capture, while the move (9) and
    // pen up (11) go to A. B has had its enter by the time the capture ends, so the last move
    // brings it just a 9.
    EXPECT_EQ(run({{PM_LBUTTONDOWN, 20, 20}, {PM_POINTER_MOVE, 120, 20}, {PM_LBUTTONUP, 120, 20}, {PM_POINTER_MOVE, 125, 20}}),
              (std::vector<std::string>{"A:19", "A:10", "A:20", "B:19", "A:9", "A:11", "B:9"}));
    EXPECT_FALSE(a->StatusIs(PSF_OWNS_POINTER));
}

TEST_F(PegRoutingTest, AReleaseOutsideTheScreenReachesTheHolder)
{
    a->onMessage = capturing;
    // No thing lies under (-10, 300), so A gets its exit and no other thing gets an enter.
    EXPECT_EQ(run({{PM_LBUTTONDOWN, 20, 20}, {PM_LBUTTONUP, -10, 300}}),
              (std::vector<std::string>{"A:19", "A:10", "A:20", "A:11"}));
    EXPECT_EQ(presentation->GetPointerOwner(), nullptr);
}

TEST_F(PegRoutingTest, ACaptureTakenTwiceIsHeldUntilReleasedTwice)
{
    a->CapturePointer();
    a->CapturePointer();
    a->ReleasePointer();
    EXPECT_TRUE(a->StatusIs(PSF_OWNS_POINTER));
    EXPECT_EQ(presentation->GetPointerOwner(), a);
    a->ReleasePointer();
    EXPECT_FALSE(a->StatusIs(PSF_OWNS_POINTER));
    EXPECT_EQ(presentation->GetPointerOwner(), nullptr);
}

TEST_F(PegRoutingTest, KeysGoToTheFocusElseTheTopmostThing)
{
    post(PM_KEY, 0, 0, nullptr, 'a');
    // Served before the focus is set, so that this key finds no focus and goes to P.
    serve();
    presentation->SetInputFocus(b);
    post(PM_KEY_RELEASE, 0, 0, nullptr, 'a');
    post(PM_COPY);
    serve();
    EXPECT_EQ(log, (std::vector<std::string>{"P:32", "B:33", "B:35"}));
}

TEST_F(PegRoutingTest, ATargetedMessageGoesToItsTargetWhereverThePointIs)
{
    // The point lies in B and the target is hidden, yet the message goes to H and causes no enter
    // or exit.
    post(PM_LBUTTONUP, 120, 20, hidden);
    post(PegSignal(3, 8), 0, 0, b);
    serve();
    EXPECT_EQ(log, (std::vector<std::string>{"H:11", "B:" + std::to_string(PegSignal(3, 8))}));
}

TEST_F(PegRoutingTest, ASignalReachesAVisibleParentOnlyFromAThingWithAnIdAndTheSignalInItsMask)
{
    Recorder child(PegRect(60, 60, 70, 70), 5, &log, "C");
    parent->Add(&child, false);
    log.clear();
    child.CheckSendSignal(8);  // not in the mask
    child.SetSignals(1 << 8);
    // Arrives at the parent during the call, as the log is checked without serving the queue. The
    // number is id * 16 + signal + 128, here 5 * 16 + 8 + 128 = 216.
    child.CheckSendSignal(8);
    child.Id(0);
    child.CheckSendSignal(8);
    EXPECT_EQ(log, (std::vector<std::string>{"P:" + std::to_string(5 * 16 + 8 + 128)}));
    // The child is on the stack, while the parent deletes its children in TearDown, so it must be
    // taken out before that.
    parent->Remove(&child, false);
}
