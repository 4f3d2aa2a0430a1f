// The window registry with receivers on two threads: who registers a window with the drive,
// who gets a replay of its last state, the order of announcements under concurrent changes,
// and a backlog of notifications that is traced while the process stays up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "WindowTesting.h"
#include "interfaces/UMSI/IWindowData.h"
#include "interfaces/UMSI/TraceChannel.h"
#include "messaging/MessagingTesting.h"
#include "support/TraceLineCollector.h"

using namespace messaging_testing;
using namespace window_testing;
using WindowSender = UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender;

namespace {

// The drive and two groups of watchers each have a thread of their own. What the drive is told
// about windows goes into registrations, and what the watchers receive goes into seen, so a test
// can check both ends of a step.
class WindowRegistryTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        drive = worker("Drive");
        threadA = worker("WatchersA");
        threadB = worker("WatchersB");
        makeOn<DriveLink>(drive, &registrations);
        notifier = &makeOn<WindowSender>(drive);
    }
    void TearDown() override
    {
        // One test raises the level to Info, while the backlog test expects it at Error. Resetting
        // it here keeps the tests independent of their order.
        UMSI::traceChannel().resetLevel();
        MessagingTest::TearDown();
    }
    void settle()
    {
        // One pass is not enough: a message that a watcher posts to the drive arrives after the
        // drive's flush of that pass and is handled in the next, and its effects may need another.
        for (int i = 0; i < 3; ++i) {
            drive.flush();
            threadA.flush();
            threadB.flush();
        }
    }
    void notify(const std::string& window, bool in)
    {
        // Sent on the thread where the sender was made. The direction is fixed at 1, which the
        // backlog test finds again as "Dir: 1" in the trace.
        drive.run([&] { notifier->send(window, in, std::int32_t(1), std::int32_t(900)); });
    }

    Worker drive;
    Worker threadA;
    Worker threadB;
    WindowSender* notifier = nullptr;
    Journal registrations;
    Journal seen;
};

// Entries from two threads can arrive in either order, so they are compared sorted. The vector is
// taken by value, and the caller's stays as it was.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST_F(WindowRegistryTest, TheScenarioTable)
{
    WindowWatcher* a1 = &makeOn<WindowWatcher>(threadA, &seen, "a1:");
    WindowWatcher* b1 = &makeOn<WindowWatcher>(threadB, &seen, "b1:");
    WindowWatcher* b2 = &makeOn<WindowWatcher>(threadB, &seen, "b2:");
    enum Op { Add, Remove, In, Out };
    struct Step {
        const char* what;
        // Null for the steps in which the drive reports an edge.
        WindowWatcher* who;
        Op op;
        const char* window;
        // Exactly what the drive hears in this step; an empty list means that it must hear
        // nothing. The list for seen has to be written in sorted order, because the journal is
        // sorted before the comparison.
        std::vector<std::string> registrations;
        std::vector<std::string> seen;
    };
    // The steps build on each other and cannot be reordered. For example, the edge sent while ST_W
    // is idle reaches nobody and b2 gets no replay of it, but a1, registering after b2, receives
    // that "in".
    const std::vector<Step> steps = {
        {"the first receiver registers the window", a1, Add, "ST_W", {"+ST_W"}, {}},
        {"an edge reaches it", nullptr, In, "ST_W", {}, {"a1:ST_W in"}},
        {"a second one on the other thread gets the replay alone", b1, Add, "ST_W", {}, {"b1:ST_W in"}},
        {"registering again replays again", b1, Add, "ST_W", {}, {"b1:ST_W in"}},
        {"an edge reaches both", nullptr, Out, "ST_W", {}, {"a1:ST_W out", "b1:ST_W out"}},
        {"a receiver leaves, one stays", a1, Remove, "ST_W", {}, {}},
        {"the last one leaves", b1, Remove, "ST_W", {"-ST_W"}, {}},
        {"leaving an empty list announces it again", b1, Remove, "ST_W", {"-ST_W"}, {}},
        {"an edge of the idle window updates its state only", nullptr, In, "ST_W", {}, {}},
        {"an unknown window's edge reaches nobody", nullptr, In, "ST_Unknown", {}, {}},
        {"idle to watched: registered again, no replay", b2, Add, "ST_W", {"+ST_W"}, {}},
        {"the kept state is replayed to the next", a1, Add, "ST_W", {}, {"a1:ST_W in"}},
        {"another window of b2", b2, Add, "ST_V", {"+ST_V"}, {}},
        {"b2 leaves it", b2, Remove, "ST_V", {"-ST_V"}, {}},
        {"a1 leaves", a1, Remove, "ST_W", {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.op == In || s.op == Out) {
            notify(s.window, s.op == In);
        } else {
            // A receiver registers and leaves on its own thread: a1 lives on the first, b1 and b2
            // on the second.
            Worker& on = s.who == a1 ? threadA : threadB;
            const std::string window = s.window;
            on.run([&] {
                if (s.op == Add) {
                    s.who->registerWindow(window, 0);
                } else {
                    s.who->unregisterWindow(window);
                }
            });
        }
        settle();
        EXPECT_EQ(about(registrations.take(), "ST_"), s.registrations);
        EXPECT_EQ(sorted(seen.take()), s.seen);
    }
    // Destroying b2, the last receiver of ST_W, announces every empty list: the idle ST_V too.
    destroyOn(threadB, *b2);
    settle();
    // ST_V was already announced as left when b2 gave it up and is announced once more here. The
    // order of the two windows is not fixed, hence the sorting.
    EXPECT_EQ(sorted(about(registrations.take(), "ST_")), (std::vector<std::string>{"-ST_V", "-ST_W"}));
}

TEST_F(WindowRegistryTest, AnnouncementsFromTwoThreadsReachTheDriveInTheRegistrysOrder)
{
    WindowWatcher& a = makeOn<WindowWatcher>(threadA, &seen);
    WindowWatcher& b = makeOn<WindowWatcher>(threadB, &seen);
    const auto churn = [](Worker& on, WindowWatcher& w) {
        on.run([&] {
            for (int i = 0; i < 300; ++i) {
                w.registerWindow("CO_W", 0);
                w.unregisterWindow("CO_W");
            }
        });
    };
    // Worker::run waits for its work to finish, so two helper threads are needed for the loops of
    // 300 register and leave pairs to overlap.
    std::thread first([&] { churn(threadA, a); });
    std::thread second([&] { churn(threadB, b); });
    first.join();
    second.join();
    settle();
    const std::vector<std::string> heard = about(registrations.take(), "CO_W");
    // Stops the test here when nothing was heard, because front and back need at least one entry.
    ASSERT_FALSE(heard.empty());
    // Add true only when the list was empty, which was announced in between.
    for (std::size_t i = 1; i < heard.size(); ++i) {
        ASSERT_FALSE(heard[i] == "+CO_W" && heard[i - 1] == "+CO_W") << "at " << i;
    }
    EXPECT_EQ(heard.front(), "+CO_W");
    // A leave overtaken by an older registration would leave the drive watching a window that
    // nobody wants.
    EXPECT_EQ(heard.back(), "-CO_W") << "the drive's last word is the registry's: nobody watches";
}

TEST_F(WindowRegistryTest, ABacklogIsTracedOnceUntilItClearsAndTheProcessStaysUp)
{
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    WindowWatcher& slow = makeOn<WindowWatcher>(threadA, &seen);
    threadA.run([&] { slow.registerWindow("BL_W", 0); });
    settle();
    // The next message will hold the receiver's thread until release. Waiting until it is blocked
    // makes sure that the first message is in delivery, so that the following ones must queue
    // behind it.
    slow.block();
    notify("BL_W", true);
    ASSERT_TRUE(slow.waitUntilBlocked());
    EXPECT_TRUE(lines.texts("UMSI").empty()) << "one message for one receiver is no backlog";
    // Two messages are now in use for one receiver, which starts the backlog. The third finds it
    // still there and adds no second headline.
    notify("BL_W", false);
    notify("BL_W", true);
    const std::vector<std::string> traced = lines.texts("UMSI");
    ASSERT_GE(traced.size(), 3u);
    EXPECT_EQ(traced[0], "There are more Messages Pending than Receivers registered on BL_W");
    EXPECT_EQ(traced[1], "Pending Messages: ");
    EXPECT_EQ(std::count(traced.begin(), traced.end(), traced[0]), 1) << "traced once while it lasts";
    // The rfind with position 0 tests how the line begins. The list was written when the second
    // message came, so it names two messages and not three.
    const auto pending = std::count_if(traced.begin(), traced.end(), [](const std::string& t) {
        return t.rfind(" - Msg ", 0) == 0 && t.find(" WindowName: BL_W Dir: 1 In: ") != std::string::npos;
    });
    EXPECT_EQ(pending, 2) << "the held message and the one being delivered";
    EXPECT_EQ(UMSI::traceChannel().getLevel(), TCSI::Level::Error);

    slow.release();
    settle();
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"BL_W in", "BL_W out", "BL_W in"})) << "nothing lost";
    // This notification goes through with nothing else pending, so the earlier backlog is over
    // before the receiver is blocked again.
    notify("BL_W", false);
    settle();
    slow.block();
    notify("BL_W", true);
    ASSERT_TRUE(slow.waitUntilBlocked());
    notify("BL_W", false);
    // The collector keeps its earlier lines, so the headline of the first backlog is counted again
    // and the total is 2.
    const std::vector<std::string> again = lines.texts("UMSI");
    EXPECT_EQ(std::count(again.begin(), again.end(), traced[0]), 2) << "a new backlog is traced anew";
    slow.release();
    settle();
    // Puts the fixture's own collector back before the local one is destroyed.
    TCSI::setTraceController(&traces);
}

TEST_F(WindowRegistryTest, ANotificationHeldBehindABusyReceiverIsTracedAsDelayed)
{
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    // The lines about delayed messages are expected at this level.
    UMSI::traceChannel().setLevel(TCSI::Level::Info);
    WindowWatcher& busy = makeOn<WindowWatcher>(threadA, &seen);
    // A second receiver, so that two messages in use are no backlog.
    WindowWatcher& other = makeOn<WindowWatcher>(threadB, &seen);
    threadA.run([&] { busy.registerWindow("DL_W", 0); });
    threadB.run([&] { other.registerWindow("DL_Other", 0); });
    busy.block();
    notify("DL_W", true);
    ASSERT_TRUE(busy.waitUntilBlocked());
    notify("DL_W", false);
    // The second message was sent before this pause and cannot be delivered until the release, so
    // its delay is at least 30 ms. The first went into delivery at once and gets no such line.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    busy.release();
    settle();
    std::vector<std::string> delayed;
    for (const std::string& t : lines.texts("UMSI")) {
        if (t.rfind("CMsgUMSPositionWindowReached: DL_W delayed: ", 0) == 0) delayed.push_back(t);
    }
    ASSERT_EQ(delayed.size(), 1u) << "only the one that waited";
    // The number starts right after the fixed text, and stoi stops at the blank before "ms".
    const int ms = std::stoi(delayed[0].substr(std::string("CMsgUMSPositionWindowReached: DL_W delayed: ").size()));
    EXPECT_GE(ms, 30);
    EXPECT_EQ(delayed[0].substr(delayed[0].size() - 3), " ms");
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"DL_W in", "DL_W out"}));
    TCSI::setTraceController(&traces);
}

namespace {

// The drive's window definitions: "W" from step 10 to 19, "Z" across the encoder's zero.
class WindowTable : public UMSI::IWindowData {
public:
    // For an unknown name both limits keep the values the caller passed in.
    bool getWindowLimits(const std::string& name, std::int16_t& start, std::int16_t& stop) override
    {
        if (name == "W") {
            start = 10;
            stop = 19;
        } else if (name == "Z") {
            // A start above the stop means that the window runs across zero. Its size of 18 is 12
            // steps from 500 to 511 and 6 from 0 to 5; W counts both ends as well, 10 to 19 being
            // 10 steps.
            start = 500;
            stop = 5;
        } else {
            return false;
        }
        return true;
    }
    std::int16_t getWindowSize(const std::string& name) override
    {
        return name == "W" ? 10 : name == "Z" ? 18 : -1;
    }
};

}  // namespace

TEST(WindowDataTest, QueriesGoToTheInstalledTableAndAnswerNothingWithoutOne)
{
    std::int16_t start = 0;
    std::int16_t stop = 0;
    EXPECT_FALSE(UMSI::IWindowData::queryWindowLimits("W", start, stop));
    EXPECT_EQ(UMSI::IWindowData::queryWindowSize("W"), -1);
    {
        // Constructing the table installs it and leaving this block removes it, so the queries
        // after the block answer as they did before it.
        WindowTable table;
        ASSERT_TRUE(UMSI::IWindowData::queryWindowLimits("W", start, stop));
        EXPECT_EQ(start, 10);
        EXPECT_EQ(stop, 19);
        EXPECT_EQ(UMSI::IWindowData::queryWindowSize("Z"), 18);
        EXPECT_FALSE(UMSI::IWindowData::queryWindowLimits("unknown", start, stop));
        EXPECT_EQ(UMSI::IWindowData::queryWindowSize("unknown"), -1);
        // This style runs the test program anew for the dying statement instead of continuing in a
        // forked copy, which matters once other threads exist.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Only one table may be installed at a time. The second one is made in the child process,
        // so the table of this test stays in place.
        EXPECT_DEATH(WindowTable second, "Assertion failed! \\(iwindowdata");
    }
    EXPECT_EQ(UMSI::IWindowData::queryWindowSize("W"), -1) << "left with its table";
}

namespace {

// The minimum window times the drive is asked for, as "<window> <µs> <brake|free>".
class MinTimeLink : public UMSI::CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeReceiver {
public:
    // The journal is only borrowed.
    explicit MinTimeLink(Journal* journal) : m_journal(journal) {}
    void receive(const UMSI::CMsgUMSPositionSetMinWindowTime& m) override
    {
        m_journal->add(m.getWindowName() + " " + std::to_string(m.getMinTimeUs()) + (m.getUseBrake() ? " brake" : " free"));
    }

private:
    Journal* m_journal;
};

}  // namespace

TEST_F(WindowRegistryTest, AWatchersMinimumWindowTimeLetsTheDriveBrake)
{
    Journal asked;
    makeOn<MinTimeLink>(drive, &asked);
    WindowWatcher* watcher = &makeOn<WindowWatcher>(threadA, &seen, "a:");
    threadA.run([&] {
        // Registering with a time above 0 also sends the drive a request, and it allows braking.
        watcher->registerWindow("ST_W", 2500);
        // An explicit call sends its request even with 0, whereas registering with 0 sends none.
        // That is why ST_V is missing from the expected list.
        watcher->setMinWindowTime("ST_W", 0);
        // No time, no request.
        watcher->registerWindow("ST_V", 0);
    });
    settle();
    EXPECT_EQ(asked.take(), (std::vector<std::string>{"ST_W 2500 brake", "ST_W 0 brake"}));
}
