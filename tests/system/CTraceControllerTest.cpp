/*
 * Drives a trace controller through its states: commands arrive on one port of a fake protocol,
 * ticks move the time, and the outcome is read back from the protocol, the console or the log
 * file. A controller begins in newStarting, goes to Connected on a command or to Disconnected when
 * the start window passes, and falls back to Disconnected on a connection failure. Much of the
 * work runs on the TCS thread, so tests let it catch up before they look. The last test uses a
 * forked child, because the failed check it provokes ends the process.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <thread>

#include "TraceTesting.h"
#include "framework/TCSI/CTraceWriter.h"
#include "system/TCS/CLogWriter.h"
#include "system/TCS/TCSEvents.h"

namespace {

using namespace trace_testing;
using TCS::CTraceController;
using TCS::CTraceRecord;
namespace monitor = TCS::MonitorProtocol;
constexpr std::uint8_t kTrace = monitor::tracePortId;
constexpr std::uint8_t kMonitor = monitor::monitorPortId;

// A test that calls holdTcsThread must also call what it returns: m_blocker is joined only there,
// and destroying a std::thread that is still joinable ends the process.
class CTraceControllerTest : public TraceTest {
protected:
    // A controller that took command 0 and whose replies and dump have been taken.
    void connect()
    {
        makeController();
        monitorSends(command(monitor::cmdConnect));
        ASSERT_TRUE(controller->isInState(CTraceController::Connected));
        // Taking the messages empties both ports, so that a test counts from zero and at(0) is the
        // first message it caused itself.
        protocol.takeSent(kMonitor);
        protocol.takeSent(kTrace);
    }
    // Holds the TCS thread in a handler until the returned gate is opened.
    std::function<void()> holdTcsThread()
    {
        // Both promises are shared because the gate is needed after this function has returned,
        // and because std::function can only hold a callable that can be copied, which a promise
        // cannot.
        auto gate = std::make_shared<std::promise<void>>();
        auto held = std::make_shared<std::promise<void>>();
        std::shared_future<void> opened = gate->get_future().share();
        std::future<void> holding = held->get_future();
        // The runner is called from a thread of its own, which leaves the test thread free to
        // queue events while the handler waits.
        m_blocker = std::thread([this, opened, held] { runner->run([&] { held->set_value(); opened.wait(); }); });
        // Return only once the handler is running; otherwise events queued next could still be
        // taken before the hold begins.
        holding.wait();
        return [this, gate] {
            // Can be called once only: a second set_value would throw. The gate must open before
            // the join, or the join would wait for ever.
            gate->set_value();
            m_blocker.join();
        };
    }
    void trace(std::int32_t level, const char* text)
    {
        QEL_TRACE(TCS::traceChannel(), level, TCSI::Category::Out, text);
    }

private:
    std::thread m_blocker;
};

TEST_F(CTraceControllerTest, WithoutACommandFor2sLinesGoToTheConsole)
{
    makeController();
    TCS::traceChannel().setLevel(4);
    settle();
    EXPECT_TRUE(controller->isInState(CTraceController::newStarting));
    // The window in milliseconds divided by 10 gives its ticks; this stops one short, and the
    // single tick below completes it.
    tick(CTraceController::startWindowMs / 10 - 1);
    settle();
    EXPECT_TRUE(controller->isInState(CTraceController::newStarting));
    tick();
    settle();
    EXPECT_TRUE(controller->isInState(CTraceController::Disconnected));
    EXPECT_FALSE(controller->isConnected());
    EXPECT_EQ(TCS::traceChannel().getLevel(), 3);  // every level back to its default
    const std::string out = testing_support::captureStdout([&] { trace(TCSI::Level::Error, "hello"); });
    EXPECT_EQ(out, "TCS/Error/Out> hello\n");
    EXPECT_TRUE(protocol.sent(kTrace).empty());
    controller->waitForThreadReport();  // signalled on entering Disconnected: returns at once
}

TEST_F(CTraceControllerTest, ConnectCommandRepliesThreeKindsAndSendsTheLog)
{
    makeController();
    monitorSends(command(monitor::cmdConnect));
    EXPECT_TRUE(controller->isInState(CTraceController::Connected));
    EXPECT_TRUE(controller->isConnected());
    tick(CTraceController::startWindowMs / 10 + 10);  // the start timeout was cancelled
    settle();
    EXPECT_TRUE(controller->isInState(CTraceController::Connected));

    const std::vector<std::string> replies = protocol.sent(kMonitor);
    ASSERT_EQ(replies.size(), 3u);
    Reader first(replies[0]);
    EXPECT_EQ(first.ul(), monitor::replyChannels);
    const std::string version = first.s();
    EXPECT_EQ(version, controller->getVersion().getLongText());
    EXPECT_EQ(version.rfind("SimulatorHalvornZorva_V34.51.41 Rev: 16517 ", 0), 0u) << version;
    EXPECT_EQ(channelLevels(replies[0]).at("TCS"), 3u);
    Reader second(replies[1]);
    EXPECT_EQ(second.ul(), monitor::replyThreads);
    // After its kind the thread reply is a run of pairs, id and then name, up to the end of the
    // message. The name is read in the condition, so each pass takes a whole pair.
    bool tcsListed = false;
    while (!second.atEnd()) {
        const std::uint32_t id = second.ul();
        if (second.s() == "TCS") tcsListed = id == tcsThread->getOSThreadId();
    }
    EXPECT_TRUE(tcsListed);
    EXPECT_EQ(Reader(replies[2]).ul(), monitor::replyObservables);

    // The dump of the log, then every enabled line as one record.
    const std::vector<std::string> dump = protocol.sent(kTrace);
    ASSERT_EQ(dump.size(), 1u);
    const std::vector<CTraceRecord> logged = parse(dump[0]);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(afterStamp(logged[0].getText()), TCS::CLogController::syncMarker);
    const std::string out = testing_support::captureStdout([&] { trace(TCSI::Level::Error, "to the monitor"); });
    EXPECT_EQ(out, "");
    // sent leaves the messages in place: at(0) is still the dump and at(1) is the new record.
    const std::vector<CTraceRecord> records = parse(protocol.sent(kTrace).at(1));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(afterStamp(records[0].getText()), "to the monitor");
    EXPECT_EQ(records[0].getLevel(), 2);
    EXPECT_EQ(records[0].getCategory(), 4);
}

TEST_F(CTraceControllerTest, LevelCommandAndConnectionFailureRestoresTheLevels)
{
    connect();
    // Made after the connection and with a default other than 3, to show that a level command
    // finds a channel by its hash id and that each channel returns to its own default.
    TCSI::CTraceChannel other("OTHER_PKG", 2);
    monitorSends(Bytes().ul(monitor::cmdSetLevel).ul(TCS::traceChannel().getHashId()).ul(4));
    monitorSends(Bytes().ul(monitor::cmdSetLevel).ul(other.getHashId()).ul(0));
    EXPECT_EQ(TCS::traceChannel().getLevel(), 4);
    // A connect command while connected answers with the channel list again. That it is at(0)
    // shows that the two level commands sent no reply.
    monitorSends(command(monitor::cmdConnect));
    const std::map<std::string, std::uint32_t> levels = channelLevels(protocol.sent(kMonitor).at(0));
    EXPECT_EQ(levels.at("TCS"), 4u);
    EXPECT_EQ(levels.at("OTHER_PKG"), 0u);

    // A failure on the trace port alone ends the connection; TCS goes from 4 to 3, OTHER_PKG from
    // 0 to 2.
    protocol.fail(kTrace);
    settle();
    EXPECT_TRUE(controller->isInState(CTraceController::Disconnected));
    EXPECT_FALSE(controller->isConnected());
    EXPECT_EQ(TCS::traceChannel().getLevel(), 3);
    EXPECT_EQ(other.getLevel(), 2);
    const std::string out = testing_support::captureStdout([&] { trace(TCSI::Level::Warning, "console again"); });
    EXPECT_EQ(out, "TCS/Warning/Out> console again\n");

    // The next command connects again, with a new dump.
    protocol.takeSent(kTrace);
    monitorSends(command(monitor::cmdAlive));
    EXPECT_TRUE(controller->isConnected());
    EXPECT_EQ(protocol.sent(kTrace).size(), 1u);
}

TEST_F(CTraceControllerTest, AllLevelsAndResetCommands)
{
    connect();
    // One number serves all channels. With level 1 an Error line, whose level is 2, is above the
    // limit and is dropped.
    monitorSends(Bytes().ul(monitor::cmdSetAllLevels).ul(1));
    EXPECT_EQ(TCS::traceChannel().getLevel(), 1);
    trace(TCSI::Level::Error, "disabled now");  // a disabled level sends nothing
    settle();
    EXPECT_TRUE(protocol.sent(kTrace).empty());
    monitorSends(command(monitor::cmdResetLevels));
    EXPECT_EQ(TCS::traceChannel().getLevel(), 3);
    EXPECT_TRUE(controller->isConnected());
}

// A command that answers with exactly one message, and the kind number that message begins with.
struct ReplyCase {
    std::uint32_t command;
    std::uint32_t kind;
};

TEST_F(CTraceControllerTest, SingleReplyCommands)
{
    connect();
    for (const ReplyCase c : {ReplyCase{monitor::cmdObservables, monitor::replyObservables},
                              ReplyCase{monitor::cmdReactives, monitor::replyReactives},
                              ReplyCase{monitor::cmdAlive, monitor::replyAlive}}) {
        monitorSends(command(c.command));
        const std::vector<std::string> replies = protocol.takeSent(kMonitor);
        ASSERT_EQ(replies.size(), 1u) << c.command;
        EXPECT_EQ(Reader(replies[0]).ul(), c.kind);
    }
    monitorSends(command(monitor::cmdAlive));
    EXPECT_EQ(protocol.sent(kMonitor).at(0), Bytes().ul(monitor::replyAlive).str());  // the kind alone
}

TEST_F(CTraceControllerTest, DumpCommandSendsBannerDumpAndEndBanner)
{
    connect();
    monitorSends(command(monitor::cmdDumpLog));
    const std::vector<std::string> sent = protocol.sent(kTrace);
    ASSERT_EQ(sent.size(), 3u);
    const std::vector<CTraceRecord> banner = parse(sent[0]);
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0].getLevel(), 4);
    EXPECT_EQ(banner[0].getCategory(), 16);
    EXPECT_NE(banner[0].getText().find("*** Trace Log File                                    ***\n"), std::string::npos);
    EXPECT_EQ(parse(sent[1]).size(), 1u);  // the sync record of this start
    // The middle message is the log file byte for byte; as it parses to one record, the opening
    // banner has not been written to the file.
    EXPECT_EQ(sent[1], testing_support::readFile(logFile()));
    const std::vector<CTraceRecord> end = parse(sent[2]);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_NE(end[0].getText().find("*** Trace Log End                                     ***\n"), std::string::npos);
}

TEST_F(CTraceControllerTest, ThreadReportCommandTellsTheMissingConfiguration)
{
    connect();
    monitorSends(command(monitor::cmdThreadReport));
    const std::vector<CTraceRecord> report = parse(protocol.sent(kTrace).at(0));
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].getLevel(), 3);
    EXPECT_EQ(report[0].getCategory(), 1);
    EXPECT_EQ(afterStamp(report[0].getText()), "Configuration file 'ThreadOwnerData.xml' not found");
    controller->waitForThreadReport();

    TCS::traceChannel().setLevel(2);  // the report needs "TCS" at level 3
    monitorSends(command(monitor::cmdThreadReport));
    EXPECT_EQ(protocol.sent(kTrace).size(), 1u);
}

TEST_F(CTraceControllerTest, BadCommandsAreRefusedWithoutHarm)
{
    makeController();
    const std::string out = testing_support::captureStdout([&] { monitorSends(command(99)); });
    EXPECT_NE(out.find("TCS/Error/In> monitor command refused: unknown command 99"), std::string::npos) << out;
    EXPECT_TRUE(controller->isConnected());  // any command connects
    protocol.takeSent(kTrace);
    // Four ways to be too short: no bytes, two bytes where a command number is due, a level
    // command without its level, and an all-levels command without its level. The explicit length
    // 2 keeps the zero byte, at which a C string would end.
    for (const std::string& bad : {std::string(), std::string("\x03\x00", 2), Bytes().ul(monitor::cmdSetLevel).ul(1).str(),
                                   Bytes().ul(monitor::cmdSetAllLevels).str()}) {
        monitorSends(bad);
    }
    EXPECT_TRUE(protocol.sent(kMonitor).empty());
    const std::vector<std::string> errors = protocol.sent(kTrace);
    ASSERT_EQ(errors.size(), 4u);
    for (const std::string& error : errors) {
        EXPECT_EQ(afterStamp(parse(error).at(0).getText()), "monitor command refused: incomplete");
    }
    EXPECT_EQ(TCS::traceChannel().getLevel(), 3);
}

TEST_F(CTraceControllerTest, RecordsWhileAFailureIsPendingGoToTheLogAndTheNextDump)
{
    connect();
    const std::function<void()> release = holdTcsThread();
    // The failure is only queued, as the TCS thread is held. From this call on records are no
    // longer sent, though isConnected still answers true; they are kept in the log, and the next
    // connection's dump brings them.
    controller->onConnectionFailed();
    EXPECT_TRUE(controller->isConnected());  // not handled yet
    trace(TCSI::Level::Error, "kept for the next dump");
    EXPECT_TRUE(protocol.sent(kTrace).empty());
    release();
    settle();
    EXPECT_FALSE(controller->isConnected());
    monitorSends(command(monitor::cmdAlive));
    const std::vector<CTraceRecord> dumped = parse(protocol.sent(kTrace).at(0));
    ASSERT_EQ(dumped.size(), 2u);
    EXPECT_EQ(afterStamp(dumped[1].getText()), "kept for the next dump");
}

TEST_F(CTraceControllerTest, AtMostTenConnectionFailuresWait)
{
    connect();
    const std::function<void()> release = holdTcsThread();
    // Each waiting failure is one event taken from the pool, so the pool's used count tells how
    // many are queued. Of the 15 reports, those beyond maximumPendingFailures must queue nothing.
    for (int n = 0; n < 15; ++n) controller->onConnectionFailed();
    EXPECT_EQ(TCS::evTCSConnectionFailed::getPool().getUsedCount(), CTraceController::maximumPendingFailures);
    release();
    settle();
    EXPECT_EQ(TCS::evTCSConnectionFailed::getPool().getUsedCount(), 0u);
    EXPECT_TRUE(controller->isInState(CTraceController::Disconnected));
}

TEST_F(CTraceControllerTest, CommandsBeyondEightAreAllAnsweredInOrder)
{
    connect();
    {
        const std::function<void()> release = holdTcsThread();
        for (std::uint32_t n = 0; n < 10; ++n) {
            protocol.deliver(kMonitor, n % 2 == 0 ? command(monitor::cmdAlive) : command(monitor::cmdObservables));
        }
        release();
    }
    settle();
    const std::vector<std::string> replies = protocol.sent(kMonitor);
    ASSERT_EQ(replies.size(), 10u);
    for (std::uint32_t n = 0; n < 10; ++n) {
        EXPECT_EQ(Reader(replies[n]).ul(), n % 2 == 0 ? monitor::replyAlive : monitor::replyObservables) << n;
    }
    monitorSends(command(monitor::cmdAlive));
    EXPECT_EQ(protocol.sent(kMonitor).size(), 11u);
    EXPECT_LE(TCS::evTCSMonitorReceived::getPool().getUsedCount(), 1u);
}

TEST_F(CTraceControllerTest, CommandsComingTogetherBeforeTheConnectionAreCarriedOutInOrderWithOneDump)
{
    makeController();
    settle();
    {
        // Held before the first delivery, so that all three commands are waiting while the state
        // is still newStarting. The first one connects, and the other two must neither be lost nor
        // cause a dump of their own.
        const std::function<void()> release = holdTcsThread();
        protocol.deliver(kMonitor, command(monitor::cmdAlive));
        protocol.deliver(kMonitor, command(monitor::cmdObservables));
        protocol.deliver(kMonitor, command(monitor::cmdAlive));
        release();
    }
    settle();
    EXPECT_TRUE(controller->isInState(CTraceController::Connected));
    const std::vector<std::string> replies = protocol.sent(kMonitor);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(Reader(replies[0]).ul(), monitor::replyAlive);
    EXPECT_EQ(Reader(replies[1]).ul(), monitor::replyObservables);
    EXPECT_EQ(Reader(replies[2]).ul(), monitor::replyAlive);
    EXPECT_EQ(protocol.sent(kTrace).size(), 1u);
}

TEST_F(CTraceControllerTest, FailureWhileConnectedIsReleasedWhenTheMonitorMessageIsSent)
{
    connect();
    // The fake protocol no longer confirms what it sends; the test confirms by hand through
    // monitorCB, and until then the failing thread has to stay blocked.
    protocol.reportSent = false;
    std::atomic<bool> returned{false};
    std::thread failing([&] {
        controller->onAssertionFailed(0x4321, "x/tcs/defaultconfig/cfoo.cpp", 77);
        returned = true;
    });
    ASSERT_TRUE(protocol.waitForSent(kMonitor, 1));
    settle();
    EXPECT_TRUE(controller->isInState(CTraceController::AssertionFailed));
    EXPECT_FALSE(returned.load());
    Reader report(protocol.sent(kMonitor).at(0));
    EXPECT_EQ(report.ul(), monitor::replyAssertionFailed);
    EXPECT_EQ(report.ul(), 0x4321u);
    EXPECT_EQ(report.s(), "x/tcs/defaultconfig/cfoo.cpp");
    EXPECT_EQ(report.l(), 77);
    monitorCB.onSent();
    failing.join();
    EXPECT_TRUE(returned.load());
    settle();
    EXPECT_TRUE(controller->isInState(CTraceController::Connected));
    // Back in Connected the log is dumped again, with the failure record last.
    const std::vector<CTraceRecord> dumped = parse(protocol.sent(kTrace).back());
    ASSERT_FALSE(dumped.empty());
    EXPECT_EQ(afterStamp(dumped.back().getText()), "Assertion failed! (x/tcs/defaultconfig/cfoo.cpp:77)");
}

TEST_F(CTraceControllerTest, FailureWhileDisconnectedIsReleasedOnceWritten)
{
    makeController();
    passStartWindow();
    // Called on the test thread, as no monitor is there to confirm anything: writing the record is
    // what releases the caller. The time limit catches a wait that only runs out.
    const auto before = std::chrono::steady_clock::now();
    controller->onAssertionFailed(7, "file.cpp", 3);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1500ms);
    const std::vector<CTraceRecord> records = parse(testing_support::readFile(logFile()));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(afterStamp(records.back().getText()), "Assertion failed! (file.cpp:3)");
    EXPECT_TRUE(protocol.sent(kMonitor).empty());
}

TEST_F(CTraceControllerTest, DrainAndSnapshotFromAnyThreadAlsoTheTraceThread)
{
    makeController();
    passStartWindow();
    { TCSI::CTraceWriterPtr record(new TCS::CLogWriter(controller->getLogController())); }
    { TCSI::CTraceWriter line(TCS::traceChannel().getHashId(), 3, 1, controller->createLogWriter()); line.writeCString("drained"); }
    // The blocks above end both writers. The first wrote nothing and leaves no record; the
    // second's record must be in the file when drain returns.
    controller->drain();
    EXPECT_EQ(afterStamp(parse(testing_support::readFile(logFile())).back().getText()), "drained");

    std::vector<CTraceRecord> fromTest;
    controller->logSnapshot(fromTest);
    std::vector<CTraceRecord> fromTcs;
    // The same calls on the TCS thread itself: an implementation that queued work for that thread
    // and waited would never return here.
    runOnTcs([&] {
        controller->logSnapshot(fromTcs);
        controller->drain();
    });
    EXPECT_EQ(fromTest.size(), 2u);  // the sync record and "drained"; the empty record adds nothing
    EXPECT_EQ(fromTcs.size(), fromTest.size());
}

TEST_F(CTraceControllerTest, TimeSinceStartInSecondsAndMilliseconds)
{
    std::int32_t seconds = -1;
    std::int32_t milliseconds = -1;
    // The first member holds microseconds and the second seconds: 500999 microseconds are cut to
    // 500 ms, not rounded to 501.
    CTraceController::splitTime(OSSI::CTimeValue{500999, 61}, seconds, milliseconds);
    EXPECT_EQ(seconds, 61);
    EXPECT_EQ(milliseconds, 500);
    makeController();
    controller->getTime(seconds, milliseconds);
    EXPECT_EQ(seconds, 0);
    EXPECT_GE(milliseconds, 0);
    EXPECT_LT(milliseconds, 1000);
}

TEST_F(CTraceControllerTest, LogToFileControllerIsMadeRightAfterTheStart)
{
    makeController();
    EXPECT_FALSE(controller->isLogToFileEnabled());
    settle();
    ASSERT_NE(controller->getLogToFileController(), nullptr);
    EXPECT_FALSE(controller->isLogToFileEnabled());
}

}  // namespace

namespace {

// The trace subsystem in a child process, disconnected, and then a failed check of the child's
// main thread, whose line goes through the pipe first.
[[noreturn]] void failACheckWhileDisconnected(const std::filesystem::path& root, int progress)
{
    OSSI::IOSServiceMGR::setInstance(new OSSWin32::COSServiceMGR);
    static host::SteppedTickSource ticks;
    host::setTickSource(&ticks);
    // _exit ends the child without running the exit handlers or flushing the buffered output it
    // inherited from the test process. Each step has its own code, which shows in the parent's
    // status message.
    if (!OXF::init(10, 100, true)) _exit(2);
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(root));
    THM::CThreadMgr::create();
    auto* owner = new thread_manager_testing::Owner("TCS", 26);
    THM::CThreadMgr::instance().registerThreadOwner(owner);
    auto* controller = new CTraceController(owner->getThread());
    TCSI::setTraceController(controller);
    controller->startBehavior();
    ticks.advance(std::chrono::milliseconds(CTraceController::startWindowMs));
    if (!eventually([&] { return controller->isInState(CTraceController::Disconnected); })) _exit(3);
    // Adding 2 gives the line of the failing check below. The check and this statement must keep
    // their distance, or the parent would look for the wrong record text.
    const int line = __LINE__ + 2;
    if (write(progress, &line, sizeof line) != sizeof line) _exit(4);
    QEL_ASSERT(line == 0);
    _exit(5);
}

TEST(CTraceControllerChildTest, FailedCheckWhileDisconnectedEndsTheProcessWithItsRecordLast)
{
    testing_support::TemporaryDataRoot folder;
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(progress[0]);
        failACheckWhileDisconnected(folder.root, progress[1]);
    }
    // The parent must close its own writing end, or the read below would not see the end of the
    // pipe if the child died before writing.
    close(progress[1]);
    int line = 0;
    // Blocks until the child is about to fail its check, so the time measured afterwards leaves
    // out the start-up.
    const bool started = read(progress[0], &line, sizeof line) == sizeof line;
    close(progress[0]);
    const auto failedAt = std::chrono::steady_clock::now();
    int status = 0;
    const bool ended = eventually([&] { return waitpid(child, &status, WNOHANG) == child; });
    const auto endedAfter = std::chrono::steady_clock::now() - failedAt;
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    // The assertions come after the clean-up, so a failure here leaves no child behind.
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);
    EXPECT_LT(endedAfter, 2500ms);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;

    // Record names come through the thread manager.
    ScopedOSService service;
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.root));
    THM::CThreadMgr::create();
    const std::vector<CTraceRecord> records = parse(testing_support::readFile(folder.root / "logData.log"));
    THM::CThreadMgr::destroy();
    FSAI::IAbstractFactory::deleteInstance();
    ASSERT_FALSE(records.empty());
    const CTraceRecord& last = records.back();
    EXPECT_EQ(last.getChannelName(), "TCS");
    EXPECT_EQ(last.getLevel(), 1);
    // The child sent its line through the pipe, so the exact text can be expected; as the last
    // record it also shows that nothing was logged after the failure.
    EXPECT_EQ(afterStamp(last.getText()),
              std::string("Assertion failed! (") + __FILE__ + ":" + std::to_string(line) + ")");
}

}  // namespace
