// The pointing message: pressed flag, last position and deltas, moves folded into a move
// still waiting in the UI's queue (never into one the UI is handling), and the scripted click.
#include "commands/CommandTesting.h"

#include <memory>
#include <vector>

#include "interfaces/PDCI/PointingCommands.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "support/HandlerGate.h"
#include "support/ThreadTesting.h"

using namespace command_testing;
using PDCI::CMsgPDCPointingStateChanged;

namespace {

struct Seen {
    // The expected lists fill these by position: action, x, y, the two deltas, then the position
    // at the end.
    std::int32_t action, x, y, deltaX, deltaY;
    // The position once the handler was done with the message.
    std::int32_t xAtEnd, yAtEnd;
    // Compares all seven fields, so comparing two vectors also checks order and count.
    bool operator==(const Seen&) const = default;
};

// The UI: records every message; a test may hold it inside its handler.
class Pointer : public CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedReceiver, public HandlerGate {
public:
    void receive(const CMsgPDCPointingStateChanged& m) override
    {
        std::unique_lock lock(m_mutex);
        // The position is read here and again after the hold; if the message were changed while
        // being handled, the two readings would differ.
        Seen seen{m.getAction(), m.getPositionX(), m.getPositionY(), m.getDeltaX(), m.getDeltaY(), 0, 0};
        holdIfBlocked(lock);
        seen.xAtEnd = m.getPositionX();
        seen.yAtEnd = m.getPositionY();
        // Stored only when the handler is done, so a message that is being held does not count in
        // waitForCount yet.
        m_seen.push_back(seen);
    }
    std::vector<Seen> seen()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy made under the lock, so a test can compare it while the UI thread goes on
        // recording.
        return m_seen;
    }
    bool waitForCount(std::size_t count)
    {
        // Waits for at least this many; the comparison of the whole list then shows that there
        // were no more.
        return testing_support::eventually([&] { return seen().size() >= count; });
    }

private:
    std::vector<Seen> m_seen;
};

class PointingDeviceTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The pressed flag and last position are static and would carry over from one test to the
        // next; the first delta is counted from 0, 0.
        CMsgPDCPointingStateChanged::resetState();
        ui = &make<thread_manager_testing::OnThread>(registered("UI").getThread());
        // The receiver lives on the UI thread and the sender on the script thread; TearDown
        // destroys each on the thread that made it.
        ASSERT_TRUE(ui->run([&] { pointer = std::make_unique<Pointer>(); }));
        onScriptThread([&] { sender = std::make_unique<CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender>(); });
    }
    void TearDown() override
    {
        // Must come first: a test that stopped early may have left the handler held, and the UI
        // thread could then not run the next line's lambda.
        pointer->release();
        ui->run([&] { pointer.reset(); });
        onScriptThread([&] { sender.reset(); });
        CMsgPDCPointingStateChanged::resetState();
        CommandTest::TearDown();
    }
    void send(std::int32_t action, std::int32_t x, std::int32_t y)
    {
        onScriptThread([&] { sender->send(action, std::int32_t(1), x, y); });
    }
    thread_manager_testing::OnThread* ui = nullptr;
    std::unique_ptr<Pointer> pointer;
    std::unique_ptr<CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender> sender;
};

// An unscoped enum, so the values pass as std::int32_t to send() and into Seen without a cast.
enum { kRelease = 0, kPress = 1, kMove = 2 };

}  // namespace

TEST_F(PointingDeviceTest, MovesBehindABusyUIAreFoldedIntoTheOneStillQueued)
{
    EXPECT_FALSE(CMsgPDCPointingStateChanged::isPressed());
    EXPECT_EQ(CMsgPDCPointingStateChanged::getLastPositionX(), 0);
    pointer->block();
    send(kPress, 10, 10);
    // The press has now left the queue and is held in the handler, so the first move becomes a new
    // queued message and the next two can be folded into it.
    ASSERT_TRUE(pointer->waitUntilBlocked());
    send(kMove, 20, 10);
    send(kMove, 30, 15);
    send(kMove, 40, 20);
    pointer->release();
    ASSERT_TRUE(pointer->waitForCount(2));
    EXPECT_TRUE(CMsgPDCPointingStateChanged::isPressed());
    EXPECT_EQ(CMsgPDCPointingStateChanged::getLastPositionX(), 40);
    EXPECT_EQ(CMsgPDCPointingStateChanged::getLastPositionY(), 20);

    // Done with: the next move is a message of its own.
    send(kMove, 45, 20);
    ASSERT_TRUE(pointer->waitForCount(3));
    // The folded move spans all three sends: from the press at 10, 10 to 40, 20 gives deltas 30
    // and 10. The later move counts from there, 45 - 40 = 5.
    EXPECT_EQ(pointer->seen(), (std::vector<Seen>{{kPress, 10, 10, 10, 10, 10, 10},
                                                   {kMove, 40, 20, 30, 10, 40, 20},
                                                   {kMove, 45, 20, 5, 0, 45, 20}}));
}

TEST_F(PointingDeviceTest, AMoveTheUIHasBegunToHandleIsNeverChanged)
{
    send(kMove, 50, 20);
    ASSERT_TRUE(pointer->waitForCount(1));
    pointer->block();
    send(kMove, 60, 20);
    // The move to 60 is being handled from here on, so the move to 70 has to queue as a message of
    // its own and the one to 75 is folded into that.
    ASSERT_TRUE(pointer->waitUntilBlocked());
    send(kMove, 70, 25);
    send(kMove, 75, 25);
    pointer->release();
    ASSERT_TRUE(pointer->waitForCount(3));
    send(kPress, 75, 25);
    send(kRelease, 75, 25);
    ASSERT_TRUE(pointer->waitForCount(5));
    // The second move keeps 60 at its end. The third has deltas 75 - 60 = 15 and 25 - 20 = 5, and
    // the press and release at the same place have 0.
    EXPECT_EQ(pointer->seen(), (std::vector<Seen>{{kMove, 50, 20, 50, 20, 50, 20},
                                                   {kMove, 60, 20, 10, 0, 60, 20},
                                                   {kMove, 75, 25, 15, 5, 75, 25},
                                                   {kPress, 75, 25, 0, 0, 75, 25},
                                                   {kRelease, 75, 25, 0, 0, 75, 25}}));
    EXPECT_FALSE(CMsgPDCPointingStateChanged::isPressed());
}

TEST_F(PointingDeviceTest, AScriptedClickPressesAndReleasesAtOnce)
{
    RecordingClient client;
    EXPECT_EQ(run(script({element("CCmdPDCClick", attribute("Button", "1") + attribute("PositionX", "100") +
                                                      attribute("PositionY", "50"))}),
                  client),
              0);
    EXPECT_EQ(client.heard(), "S");
    ASSERT_TRUE(pointer->waitForCount(2));
    // One command yields two messages. The press counts its deltas from the reset position 0, 0;
    // the release happens on the spot and has none.
    EXPECT_EQ(pointer->seen(), (std::vector<Seen>{{kPress, 100, 50, 100, 50, 100, 50}, {kRelease, 100, 50, 0, 0, 100, 50}}));
}
