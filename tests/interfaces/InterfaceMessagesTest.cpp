// The machine-controller and main-drive messages the conditions use: the latest-value caches
// of the system mode and the drive state, and the window registry that delivers window
// notifications only to the receivers of their window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/CMsgUMSPositionRegisterWindow.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/TraceChannel.h"
#include "support/TraceLineCollector.h"
#include "WindowTesting.h"
#include "messaging/MessagingTesting.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"

using namespace messaging_testing;

namespace {

using window_testing::DriveLink;
using window_testing::Journal;
using window_testing::WindowWatcher;

// The object XML form.
std::string textOf(MSGI::IMessage& message)
{
    // The writer fills the string it was given, so it is flushed before the string is returned;
    // otherwise text it still holds could be missing.
    std::string text;
    SERI::CStringBufferWriter buffer(text);
    SERI::CObj2XMLStreamer streamer(&buffer);
    streamer.streamComplexType(message);
    buffer.flush();
    return text;
}

using WindowSender = UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender;

// The window sender and the DriveLink, which journals registrations, live on the drive worker, and
// the watchers on a second worker. Registrations and notifications therefore cross threads, and a
// test has to settle before it reads either journal.
class InterfaceMessagesTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        // The caches are static and outlive a test. Without the reset, the values sent by one test
        // would be the starting values of the next.
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        UMSI::CMsgUMSDriveState::resetLastState();
        MSGI::IMsgChannel::startMessaging();
        drive = worker("Drive");
        watchers = worker("Watchers");
        makeOn<DriveLink>(drive, &registrations);
        notifier = &makeOn<WindowSender>(drive);
    }
    void TearDown() override
    {
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        UMSI::CMsgUMSDriveState::resetLastState();
        MessagingTest::TearDown();
    }
    // Sends from the worker that owns the notifier and returns once the watchers have had their
    // turn, so a caller can check the journal at once.
    void notify(const std::string& window, bool in)
    {
        drive.run([&] { notifier->send(window, in, std::int32_t(1), std::int32_t(900)); });
        settle();
    }
    // One message can cause another on the other worker: a registration goes from the watchers to
    // the drive, and a notification comes back. Flushing drive then watchers three times lets such
    // a chain run out; a longer exchange would need more rounds.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drive.flush();
            watchers.flush();
        }
    }

    Worker drive;
    Worker watchers;
    WindowSender* notifier = nullptr;
    Journal registrations;
    Journal seen;
};

TEST_F(InterfaceMessagesTest, TheCachesHoldTheLastValueSentAndTheirInitialOnesBefore)
{
    std::int32_t run = 0;
    std::int32_t sub = 0;
    // Both variables start at 0, so 9 and 170 can only come from the call.
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(run, sub);
    EXPECT_EQ(run, 9);
    EXPECT_EQ(sub, 170);
    EXPECT_EQ(UMSI::CMsgUMSDriveState::getLastState(), 0);

    auto& modes = makeOn<MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender>(drive);
    auto& states = makeOn<UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender>(drive);
    drive.run([&] {
        modes.send(std::int32_t(1), std::int32_t(3));
        states.send(std::int32_t(1));
    });
    // There is no settle() before these checks: the caches must hold the new values as soon as the
    // senders have run, without waiting for a delivery.
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(run, sub);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(sub, 3);
    EXPECT_EQ(UMSI::CMsgUMSDriveState::getLastState(), 1);
}

TEST_F(InterfaceMessagesTest, TheFirstReceiverRegistersTheWindowAndALaterOneGetsItsLastState)
{
    auto& first = makeOn<WindowWatcher>(watchers, &seen);
    auto& second = makeOn<WindowWatcher>(watchers, &seen);
    watchers.run([&] { first.registerWindow("W1", 0); });
    settle();
    // take() also empties the journal, so each later check sees only what happened since the
    // previous one.
    EXPECT_EQ(registrations.take(), std::vector<std::string>{"+W1"});

    notify("W1", true);
    notify("W2", true);  // never watched: nobody gets it
    EXPECT_EQ(seen.take(), std::vector<std::string>{"W1 in"});

    watchers.run([&] { second.registerWindow("W1", 0); });
    settle();
    // W1 is already registered through the first watcher, so the second adds no "+W1". The single
    // "W1 in" is the replay to the newcomer; a replay to both watchers would give two entries.
    EXPECT_TRUE(registrations.take().empty());
    EXPECT_EQ(seen.take(), std::vector<std::string>{"W1 in"}) << "the replay of the window's state";

    watchers.run([&] { first.unregisterWindow("W1"); });
    settle();
    // The second watcher still uses W1, so its registration stays and no "-W1" appears. The next
    // notification then reaches one watcher instead of two.
    EXPECT_TRUE(registrations.take().empty());
    notify("W1", false);
    EXPECT_EQ(seen.take(), std::vector<std::string>{"W1 out"});

    // Leaving every window announces every idle window, those of other tests too.
    destroyOn(watchers, second);
    settle();
    // Taken once into a variable because two checks read it. They count entries instead of
    // comparing the whole list, as other windows may be announced along with W1.
    const std::vector<std::string> left = registrations.take();
    EXPECT_EQ(std::count(left.begin(), left.end(), "-W1"), 1);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& e) { return e[0] == '+'; }), 0);
}

TEST_F(InterfaceMessagesTest, RegisteringTwiceKeepsOneEntryAndReplaysTheStateToIt)
{
    auto& watcher = makeOn<WindowWatcher>(watchers, &seen);
    watchers.run([&] { watcher.registerWindow("W3", 0); });
    notify("W3", true);
    EXPECT_EQ(seen.take(), std::vector<std::string>{"W3 in"});
    // The window is already in, so registering again replays "W3 in" although no new notification
    // was sent.
    watchers.run([&] { watcher.registerWindow("W3", 0); });
    settle();
    EXPECT_EQ(seen.take(), std::vector<std::string>{"W3 in"});
    notify("W3", false);
    EXPECT_EQ(seen.take(), std::vector<std::string>{"W3 out"}) << "one entry: one notification";
    // Read only at the end, so it covers both registrations: the repeated one sent nothing further
    // to the drive.
    EXPECT_EQ(registrations.take(), std::vector<std::string>{"+W3"});
}

TEST_F(InterfaceMessagesTest, AWindowNotificationHandedOverLateIsTraced)
{
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    UMSI::traceChannel().setLevel(TCSI::Level::Info);
    auto& watcher = makeOn<WindowWatcher>(watchers, &seen);
    // Built and dispatched by hand on the test's own thread, without a sender or worker, so the
    // time between the dispatch stamp and the hand-over is under the test's control.
    UMSI::CMsgUMSPositionWindowReached notification("W5", true, 1, 900);
    OSSI::TimeStamp dispatched = 0;
    OSSI::IOSServiceMGR::getTimeStamp(dispatched);
    notification.setDispatchTime(dispatched);
    notification.dispatchTo(watcher);
    EXPECT_TRUE(lines.texts("UMSI").empty());
    // The dispatch time is not renewed, so the second hand-over comes at least 25 ms after it,
    // while the first came right behind it and left no trace.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    notification.dispatchTo(watcher);
    const std::vector<std::string> traced = lines.texts("UMSI");
    ASSERT_EQ(traced.size(), 1u);
    // rfind with position 0 matches only at the start of the line. The delay that follows varies
    // from run to run and is not compared.
    EXPECT_EQ(traced[0].rfind("CMsgUMSPositionWindowReached: W5 delayed: ", 0), 0u) << traced[0];
    // Being late only adds the trace line; the watcher gets both notifications.
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"W5 in", "W5 in"}));
    UMSI::traceChannel().resetLevel();
    // The collector is local to this test, so the controller is switched back before it goes out
    // of scope.
    TCSI::setTraceController(&traces);
}

TEST_F(InterfaceMessagesTest, TheSystemModeIsTracedByItsName)
{
    // The last pair, 9 and 170, is also what the cache reports before any mode was sent, so the
    // initial state has a readable name too.
    const struct {
        std::int32_t run, sub;
        const char* name;
    } cases[] = {{1, 0, "Embroidery"}, {0, 0, "Sewing"}, {9, 170, "LAST_RUNMODE::LAST_SUBMODE"}};
    for (const auto& c : cases) {
        MACI::CMsgMACSystemModeChanged mode(c.run, c.sub);
        std::string text;
        SERI::CStringBufferWriter buffer(text);
        mode.writeTraceText(buffer);
        buffer.flush();
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
    }
}

TEST_F(InterfaceMessagesTest, UseBrakeIsLeftOutOfTheXmlFormWhileItIsTrue)
{
    UMSI::CMsgUMSPositionSetMinWindowTime braking(2000, "W4");
    // Only this object passes the third argument. Leaving it out gives true, the default, which is
    // not written; false differs from the default and must appear, or a reader would take it for
    // true.
    UMSI::CMsgUMSPositionSetMinWindowTime free(2000, "W4", false);
    EXPECT_TRUE(braking.getUseBrake());
    EXPECT_EQ(textOf(braking).find("UseBrake"), std::string::npos) << textOf(braking);
    EXPECT_NE(textOf(free).find("UseBrake"), std::string::npos) << textOf(free);
}

}  // namespace
