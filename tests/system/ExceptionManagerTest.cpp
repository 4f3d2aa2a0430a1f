/*
 * Runs the real exception manager and bus manager inside a started system and follows raised
 * exceptions to where they end up. An exception is traced on the thread that raises it, passes
 * through the manager's thread to the registered handlers' threads, and is posted on the bus if it
 * is severe enough or reports low memory. The tests compare trace lines, drain counts, handler
 * records, bus messages and the system's fatal error state. Time stands still unless a test moves
 * the tick, and a queue is known to be empty once a function queued behind it has run.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/MMU/CUntypedMemPool.h"
#include "framework/OSSI/CMemoryHolders.h"
#include "framework/OXF/OMThread.h"
#include "framework/ThreadManagerTesting.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "messaging/MSBI/CMsgException.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "parameters/PARI/CParameter.h"
#include "platform/SteppedTickSource.h"
#include "system/EXM/CExmMGR.h"
#include "system/EXM/CRegistrationServer.h"
#include "system/EXM/TraceChannel.h"
#include "system/EXMI/CMsgEXMThrowException.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/TraceChannel.h"
#include "system/ExceptionTesting.h"
#include "system/SystemManagerTesting.h"

using namespace exception_testing;
using namespace std::chrono_literals;

namespace {

// These numbers are what a trace line carries; the more severe the line, the lower its number.
constexpr std::int32_t kFatalErrorLevel = 1;
constexpr std::int32_t kErrorLevel = 2;
constexpr std::int32_t kWarningLevel = 3;
constexpr std::int32_t kInfoLevel = 4;

// What the display would get: the exception messages of the bus, taken on the bus thread.
class BusExceptions : public MSBI::CMsgHandler {
public:
    struct Posted {
        std::int32_t type;
        std::int32_t code;
        std::string text;
    };
    BusExceptions() { setAccepting(MSBI::CMsgException::kind, true); }
    // Unsubscribes while the members still exist: left to the base class, a message could reach a
    // handler whose mutex is already gone.
    ~BusExceptions() override { unsubscribe(); }
    std::string getName() const override { return "TEST"; }
    void onMsgException(const MSBI::CMsgException& message) override
    {
        {
            std::lock_guard lock(m_mutex);
            // getText may be null, and building a std::string from null is not allowed.
            m_posted.push_back(Posted{message.getType(), message.getCode(), message.getText() ? message.getText() : ""});
        }
        m_changed.notify_all();
    }
    std::vector<Posted> posted()
    {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before the wait, so messages that came earlier count too; after
        // 10 s the result is false instead of a hang.
        return m_changed.wait_for(lock, 10s, [&] { return m_posted.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Posted> m_posted;
};

// The system as the program entry builds it, with the real exception manager and bus manager
// ahead of a test manager "PROBE", on a stepped tick that only the test moves while the system
// runs; a bus handler takes the exception messages.
class ExceptionManagerTest : public sym_testing::Harness {
protected:
    void SetUp() override
    {
        // Set before the system is built, so that its timers start on the stepped tick.
        host::setTickSource(&ticks);
        Harness::SetUp();
        EXM::traceChannel().setLevel(TCSI::Level::Info);
        MSGI::IMsgChannel::startMessaging();
        exm = new EXM::CExmMGR;
        exm->registerWithThreadMgr();
        EXMI::IExmMGR::setInstance(exm);
        auto* busManager = new MSB::CMsgBusMGR;
        busManager->registerWithThreadMgr();
        MSBI::IMsgBusMGR::setInstance(busManager);
        add("PROBE");
        start();
        ASSERT_TRUE(journal.waitFor("PROBE", "doInitialize"));
        // The probes run functions on the managers' threads; they are made only once PROBE has
        // initialised, when the system is up.
        probe = std::make_unique<thread_manager_testing::OnThread>(exm->getThread());
        busProbe = std::make_unique<thread_manager_testing::OnThread>(busManager->getThread());
        ASSERT_TRUE(bus.subscribe(5));
    }
    void TearDown() override
    {
        // Handlers go first, while the manager they unregister from still exists.
        handlers.clear();
        bus.unsubscribe();
        // The shut-down's own timeouts run on a tick that moves by itself from here on.
        std::atomic<bool> ticking{true};
        std::thread ticker([&] {
            while (ticking) {
                ticks.advance(10ms);
                std::this_thread::sleep_for(1ms);
            }
        });
        Harness::TearDown();
        // The ticker must run until the harness is down, and be joined before the tick source is
        // taken away.
        ticking = false;
        ticker.join();
        probe.reset();
        busProbe.reset();
        sender.reset();
        MSGI::IMsgChannel::resetMessaging();
        EXM::traceChannel().resetLevel();
        EXMI::traceChannel().resetLevel();
        // ticks is a member of the fixture, so the global source must not point to it afterwards.
        host::setTickSource(nullptr);
    }

    // A started handler on a thread of its own, registered.
    template <class Handler>
    Handler& registeredHandler(const char* threadName)
    {
        auto* thread = new OXF::OMThread(threadName);
        thread->start();
        auto* handler = new Handler(thread);
        // Registration comes before the start; an exception that arrives in between is held, as a
        // test below checks. The handler is then owned by handlers, until TearDown or a test
        // erases it.
        handler->setRegistered(true);
        EXPECT_TRUE(handler->startBehavior());
        handlers.emplace_back(handler);
        return *handler;
    }
    // Waits until the manager's thread has taken everything queued for it so far.
    void settleServer() { ASSERT_TRUE(probe->run([] {})); }
    // Then the bus thread, which takes what the server posted.
    void settleBus()
    {
        // The server first, then the bus: the other way round the bus thread could be done before
        // the server has posted. An empty function is enough, as each thread takes its queue in
        // order.
        settleServer();
        ASSERT_TRUE(busProbe->run([] {}));
    }
    // The exception is handed over with the call; tests make it with new and do not touch it
    // again.
    void raise(EXMI::IException* exception) { exm->throwException(exception); }
    std::vector<testing_support::TraceLineCollector::Line> linesOf(const char* channel)
    {
        const std::uint32_t hash = TCSI::CTraceChannel::computeHashId(channel);
        std::vector<testing_support::TraceLineCollector::Line> result;
        for (const auto& line : traces.lines()) {
            if (line.channel == hash) result.push_back(line);
        }
        return result;
    }

    host::SteppedTickSource ticks;
    EXM::CExmMGR* exm = nullptr;
    std::unique_ptr<thread_manager_testing::OnThread> probe;
    std::unique_ptr<thread_manager_testing::OnThread> busProbe;
    BusExceptions bus;
    std::unique_ptr<thread_manager_testing::OnThread> sender;  // on a worker thread of the system
    std::vector<std::unique_ptr<EXMI::CExceptionHandler>> handlers;
};

TEST_F(ExceptionManagerTest, AHardwareErrorIsTracedOnTheRaisersThreadHandledOnEachHandlersThreadAndDrainedOnce)
{
    auto& first = registeredHandler<AllExceptions>("First");
    auto& second = registeredHandler<AllExceptions>("Second");
    // Lets the registrations finish first, so that the lines and drains counted below come from
    // the one exception alone.
    settleServer();
    traces.clear();

    raise(new EXMI::CQEL_HwError("Failed to read from EEProm", EXMI::Error));

    // No wait is needed: the line is written before raise returns, on the raising thread.
    const auto lines = linesOf("EXM");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Exception: QEL_HwError Info: Failed to read from EEProm");
    EXPECT_EQ(lines[0].level, kErrorLevel);
    EXPECT_EQ(lines[0].thread, host::currentThreadId());
    ASSERT_TRUE(first.waitFor(1));
    ASSERT_TRUE(second.waitFor(1));
    for (auto* handler : {&first, &second}) {
        const Seen seen = handler->seen().at(0);
        EXPECT_EQ(seen.operation, "onException");
        EXPECT_EQ(seen.id, EXMI::Kind::HwError);
        EXPECT_EQ(seen.text, "Failed to read from EEProm");
    }
    const std::uint32_t firstThread = first.seen()[0].thread;
    const std::uint32_t secondThread = second.seen()[0].thread;
    // Each handler runs on its own thread, which is neither the raiser's nor the server's.
    EXPECT_NE(firstThread, secondThread);
    EXPECT_NE(firstThread, host::currentThreadId());
    EXPECT_NE(firstThread, exm->getThread()->getOSThreadId());
    settleServer();
    EXPECT_EQ(traces.drains.load(), 1);
    ASSERT_TRUE(bus.waitFor(1));
    EXPECT_EQ(bus.posted()[0].type, EXMI::Error);
    EXPECT_EQ(bus.posted()[0].code, EXMI::Kind::HwError);
    EXPECT_EQ(bus.posted()[0].text, "Failed to read from EEProm");
}

TEST_F(ExceptionManagerTest, ErrorsFatalExceptionsAndLowMemoryArePostedForTheDisplay)
{
    // Six are raised and four posted. The plain warning and the informational one are left out;
    // low memory is posted though it is only a warning, and it is known by code 31 as well as by
    // its class.
    raise(new EXMI::CQEL_DataError("warning", EXMI::Warning));
    raise(new EXMI::CQEL_Info("informational", 7));
    raise(new EXMI::CQEL_MainDriveBlocked("blocked"));
    raise(new EXMI::CQEL_LowMemory);
    raise(new EXMI::CQEL_Info(31, 7, "low memory by code"));
    raise(new EXMI::CQEL_DataError("fatal", EXMI::Fatal));
    settleBus();
    ASSERT_TRUE(bus.waitFor(4));
    const auto posted = bus.posted();
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].text, "blocked");
    EXPECT_EQ(posted[0].type, EXMI::Error);
    EXPECT_EQ(posted[0].code, EXMI::Kind::MainDriveBlocked);
    EXPECT_EQ(posted[1].code, EXMI::Kind::LowMemory);
    EXPECT_EQ(posted[1].type, EXMI::Warning);
    EXPECT_EQ(posted[2].text, "low memory by code");
    EXPECT_EQ(posted[3].type, EXMI::Fatal);
}

TEST_F(ExceptionManagerTest, WarningsWithinTheDrainPauseCauseOneDrain)
{
    traces.clear();
    // One drain serves all ten warnings, since nine fall into the pause, but each is still traced.
    for (int i = 0; i < 10; ++i) raise(new EXMI::CQEL_DataError("burst", EXMI::Warning));
    settleServer();
    EXPECT_EQ(traces.drains.load(), 1);
    EXPECT_EQ(linesOf("EXM").size(), 10u);

    ticks.advance(490ms);
    settleServer();
    raise(new EXMI::CQEL_DataError("still within", EXMI::Warning));
    settleServer();
    EXPECT_EQ(traces.drains.load(), 1);

    // 490 + 20 = 510 ms after the first drain the pause is over. The warning at 490 ms did not
    // start it anew, or only 20 ms of it would have passed.
    ticks.advance(20ms);
    settleServer();
    raise(new EXMI::CQEL_DataError("after the pause", EXMI::Warning));
    settleServer();
    EXPECT_EQ(traces.drains.load(), 2);
}

// One exception and how it should be traced. make builds a fresh one, since raising hands it over;
// level is only looked at when traced is true.
struct LevelCase {
    const char* what;
    std::function<EXMI::IException*()> make;
    bool traced;
    std::int32_t level;
};

TEST_F(ExceptionManagerTest, TheTraceLevelFollowsTheSeverityAndSomeKindsAreNotTraced)
{
    // Some kinds leave no trace line and then cause no drain either; a code outside the table
    // falls back to the warning level.
    const std::vector<LevelCase> cases = {
        {"warning", [] { return new EXMI::CQEL_DataError("w", EXMI::Warning); }, true, kWarningLevel},
        {"error", [] { return new EXMI::CQEL_DataError("e", EXMI::Error); }, true, kErrorLevel},
        {"informational", [] { return new EXMI::CQEL_Info("i", 7); }, true, kInfoLevel},
        {"code outside the table", [] { return new EXMI::CQEL_Info(40, 0, "x"); }, true, kWarningLevel},
        {"main drive blocked", [] { return new EXMI::CQEL_MainDriveBlocked("blocked"); }, false, 0},
        {"condition violation", [] { return new EXMI::CQEL_Info(8, 1, "c"); }, false, 0},
        {"thread break", [] { return new EXMI::CQEL_Info(19, 1, "b"); }, false, 0},
        {"thread run-out", [] { return new EXMI::CQEL_Info(20, 1, "r"); }, false, 0},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        ticks.advance(600ms);  // past any drain pause
        settleServer();
        traces.clear();
        raise(c.make());
        settleServer();
        const auto lines = linesOf("EXM");
        ASSERT_EQ(lines.size(), c.traced ? 1u : 0u);
        EXPECT_EQ(traces.drains.load(), c.traced ? 1 : 0);
        if (c.traced) {
            EXPECT_EQ(lines[0].level, c.level);
        }
    }
}

TEST_F(ExceptionManagerTest, AnUntracedDriveBlockingStillReachesTheHandlersThatWantIt)
{
    auto& kinds = registeredHandler<SomeKinds>("Kinds");
    auto& all = registeredHandler<AllExceptions>("All");
    settleServer();
    raise(new EXMI::CQEL_MainDriveBlocked("blocked"));
    raise(new EXMI::CQEL_HwError("h", EXMI::Warning));
    // Once All has both exceptions, the server has handed out both, so Kinds is not checked too
    // early; it must have recorded the blocking alone.
    ASSERT_TRUE(all.waitFor(2));
    settleServer();
    ASSERT_TRUE(kinds.waitFor(1));
    EXPECT_EQ(kinds.seen().size(), 1u);
    EXPECT_EQ(kinds.seen()[0].operation, "onQEL_MainDriveBlocked");
}

TEST_F(ExceptionManagerTest, RegisteringTwiceKeepsOneEntryAndUnregisteringAStrangerChangesNothing)
{
    auto& handler = registeredHandler<AllExceptions>("Twice");
    // Were there two entries, the handler would get "first" twice and seen[1] would not be
    // "second".
    exm->registerHandler(&handler);
    auto* strangerThread = new OXF::OMThread("Stranger");
    strangerThread->start();
    AllExceptions stranger(strangerThread);
    exm->unregisterHandler(&stranger);
    raise(new EXMI::CQEL_Info("first", 0));
    raise(new EXMI::CQEL_Info("second", 0));
    ASSERT_TRUE(handler.waitFor(2));
    const auto seen = handler.seen();
    EXPECT_EQ(seen[0].text, "first");
    EXPECT_EQ(seen[1].text, "second");
}

TEST_F(ExceptionManagerTest, AFatalExceptionTakesTheSystemIntoItsFatalErrorStateWithoutADrainOfItsOwn)
{
    auto& handler = registeredHandler<AllExceptions>("Fatal");
    settleServer();
    traces.clear();
    raise(new EXMI::CQEL_DataError("broken", EXMI::Fatal));
    ASSERT_TRUE(traces.waitFor("SYM", "******* Fatal Error ******** in "));
    ASSERT_TRUE(handler.waitFor(1));
    const auto lines = linesOf("EXM");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, kFatalErrorLevel);
    EXPECT_EQ(lines[0].text, "Exception: QEL_DataError Info: broken");
    // The drain of the fatal state may come late, so it is waited for. After the settle a drain by
    // the exception manager would have been counted too, and the total must still be 1.
    ASSERT_TRUE(testing_support::eventually([&] { return traces.drains.load() >= 1; }));
    settleServer();
    EXPECT_EQ(traces.drains.load(), 1);  // the system manager's own
}

// Whoever receives the trace (a connected tool), the console names the cause of the fatal
// state at once.
TEST_F(ExceptionManagerTest, AFatalExceptionIsNamedOnTheErrorStreamAtOnce)
{
    settleServer();
    // The raise happens in the child of the death test, so the system of this process stays
    // intact. The child's exit code is 0 only if the cause can be read right after the raise, and
    // the last text is matched against its error stream.
    EXPECT_EXIT(
        {
            raise(new EXMI::CQEL_DataError("broken", EXMI::Fatal));
            std::exit(EXM::CExmMGR::getFatalCause() == "Exception: QEL_DataError Info: broken" ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "qel: fatal error: Exception: QEL_DataError Info: broken; the machine stays stopped until qel is ended");
}

TEST_F(ExceptionManagerTest, DestroyingAHandlerStillRegisteredWarnsOnceAndItIsCalledNoMore)
{
    EXMI::traceChannel().setLevel(TCSI::Level::Warning);
    auto& kept = registeredHandler<AllExceptions>("Kept");
    auto& dropped = registeredHandler<AllExceptions>("Dropped");
    auto& unregistered = registeredHandler<AllExceptions>("Unregistered");
    // Unregistered in the regular way, so its destruction gives no warning; Dropped alone accounts
    // for the single one below.
    unregistered.setRegistered(false);
    raise(new EXMI::CQEL_Info("before", 0));
    ASSERT_TRUE(dropped.waitFor(1));
    // Destroys Dropped and Unregistered; their references are invalid from here on.
    handlers.erase(handlers.begin() + 1, handlers.end());  // with exceptions maybe still queued
    raise(new EXMI::CQEL_Info("after", 0));
    ASSERT_TRUE(kept.waitFor(2));
    settleServer();
    const auto warnings = traces.texts("EXMI");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "EXMI::CExceptionHandler deleted while still registered - handler will be unregistered!");
    EXPECT_EQ(linesOf("EXMI")[0].level, kWarningLevel);
}

TEST_F(ExceptionManagerTest, AnExceptionBetweenRegistrationAndStartIsHeldUntilTheStart)
{
    auto* thread = new OXF::OMThread("Late");
    thread->start();
    auto* handler = new AllExceptions(thread);
    handlers.emplace_back(handler);
    handler->setRegistered(true);
    raise(new EXMI::CQEL_Info("early", 0));
    settleServer();
    // The server is done with the exception by now, yet the handler is not called before
    // startBehavior.
    EXPECT_TRUE(handler->seen().empty());
    ASSERT_TRUE(handler->startBehavior());
    ASSERT_TRUE(handler->waitFor(1));
    EXPECT_EQ(handler->seen()[0].text, "early");
}

TEST_F(ExceptionManagerTest, AStoppedServerHandsNoExceptionOn)
{
    auto* thread = new OXF::OMThread("Stopped");
    thread->start();
    auto* handler = new AllExceptions(thread);
    handlers.emplace_back(handler);
    handler->setRegistered(true);
    ASSERT_TRUE(handler->startBehavior());
    raise(new EXMI::CQEL_Info("before", 0));
    ASSERT_TRUE(handler->waitFor(1));

    ASSERT_TRUE(exm->getRegistrationServer()->stop());
    raise(new EXMI::CQEL_Info("after", 0));
    settleServer();
    // Whatever the server handed on is queued on the handler's thread ahead of this one.
    auto* marker = new EXMI::CQEL_Info("marker", 0);
    // The test keeps a reference of its own around the direct call, so the marker lives until
    // notifyException has returned.
    marker->addRef();
    handler->notifyException(*marker);
    marker->release();
    ASSERT_TRUE(handler->waitFor(2));
    ASSERT_EQ(handler->seen().size(), 2u);
    EXPECT_EQ(handler->seen()[0].text, "before");
    EXPECT_EQ(handler->seen()[1].text, "marker");
}

TEST_F(ExceptionManagerTest, MemoryWatchRaisesLowMemoryThenOutOfMemoryOnceEach)
{
    auto& handler = registeredHandler<SomeKinds>("Memory");
    settleServer();
    EXPECT_FALSE(exm->isMemoryLow());
    const std::uint32_t limit = 50'176'000;

    // The limit is 49000 kB. With 47,000,000 bytes in use 3,176,000 are left, which already counts
    // as low; the call with 48,000,000 must not raise the same exception again.
    EXM::CExmMGR::onMemoryWatch(limit, 47'000'000);
    EXPECT_TRUE(exm->isMemoryLow());
    EXM::CExmMGR::onMemoryWatch(limit, 48'000'000);
    ASSERT_TRUE(handler.waitFor(1));
    EXPECT_EQ(handler.seen()[0].operation, "onQEL_LowMemory");
    EXPECT_TRUE(traces.waitFor("EXM", "Exception: QEL_LowMemory Info: Low Memory. Please Save your Data and restart Machine"));

    // The fatal end names what holds a megabyte or more, the most first, and what to do.
    const auto holders = {OSSI::CMemoryHolders::add("a small holder", [] { return std::size_t(1000 * 1024); }),
                          OSSI::CMemoryHolders::add("the second", [] { return std::size_t(2000 * 1024); }),
                          OSSI::CMemoryHolders::add("the first", [] { return std::size_t(30000 * 1024); })};
    // Only 76,000 bytes are left, which counts as out of memory. That this exception is seen()[1]
    // shows that no second low memory came between.
    EXM::CExmMGR::onMemoryWatch(limit, 50'100'000);
    ASSERT_TRUE(handler.waitFor(2));
    for (const OSSI::CMemoryHolders::Holder holder : holders) OSSI::CMemoryHolders::remove(holder);
    EXPECT_EQ(handler.seen()[1].operation, "onQEL_OutOfMemory");
    EXPECT_TRUE(traces.waitFor("SYM", "******* Fatal Error ******** in "));
    ASSERT_TRUE(traces.waitFor("EXM", "Out of memory: "));
    for (const std::string& line : traces.texts("EXM")) {
        if (line.rfind("Out of memory: ", 0) != 0) continue;
        // The small holder has 1000 kB, less than the 1024 kB of a megabyte, and is left out; the
        // others are listed by size, not in the order they were added.
        EXPECT_NE(line.find(" kB budget in use, the most by the first 30000 kB, the second 2000 kB; "), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("; nothing stored is lost: restart qel, nothing else is needed")) << line;
    }

    // Use falls and then climbs close to the limit again; neither exception is raised a second
    // time, so the count stays at 2.
    EXM::CExmMGR::onMemoryWatch(limit, 47'000'000);
    EXM::CExmMGR::onMemoryWatch(limit, 50'150'000);
    settleServer();
    settleServer();
    EXPECT_EQ(handler.seen().size(), 2u);
}

TEST_F(ExceptionManagerTest, APoolRunningEmptyIsReportedThroughThePoolHooksAsAWarning)
{
    auto& handler = registeredHandler<SomeKinds>("Pools");
    settleServer();
    traces.clear();
    std::vector<MMU::CRcPtr<PARI::CParameter>> parameters;
    // Enough objects of parameter 157 to be listed, and a single one of 158, which must not appear
    // in the lines below.
    for (int i = 0; i < EXM::CExmMGR::manyParameterObjects; ++i) parameters.emplace_back(new PARI::CParameter(157));
    parameters.emplace_back(new PARI::CParameter(158));

    MMU::CUntypedMemPool pool(2, 16, "evTestBurst");
    void* a = pool.allocate();
    void* b = pool.allocate();  // leaves 0 free: the low mark of 2 blocks is 1
    void* c = pool.allocate();  // from the heap
    ASSERT_TRUE(handler.waitFor(1));
    EXPECT_EQ(handler.seen()[0].operation, "onQEL_MemoryPoolEmpty");
    EXPECT_EQ(handler.seen()[0].severity, EXMI::Warning);
    EXPECT_EQ(handler.seen()[0].text, "Memory Pool empty: evTestBurst");

    // Each pool event gives two lines, one with the pool's name and one for the exception raised;
    // the parameter count follows once the pool has run empty.
    const std::vector<std::string> expected = {
        "MemoryPoolLow: evTestBurst",
        "Exception: QEL_MemoryPoolLow Info: Memory Pool low",
        "MemoryPoolEmpty: evTestBurst",
        "Exception: QEL_MemoryPoolEmpty Info: Memory Pool empty: evTestBurst",
        "Param: QEL_ACTUAL_MAX_SPEED Instances: 50",
    };
    EXPECT_EQ(traces.texts("EXM"), expected);
    for (const auto& line : linesOf("EXM")) EXPECT_EQ(line.level, kWarningLevel) << line.text;
    pool.free(a);
    pool.free(b);
    // This block came from the heap, but it goes back through the pool like the others.
    pool.free(c);
    settleServer();
    // An empty pool is only a warning and must not bring the system into its fatal state.
    for (const std::string& line : traces.texts("SYM")) EXPECT_EQ(line.find("Fatal Error"), std::string::npos);
}

TEST_F(ExceptionManagerTest, TheExceptionMessageRaisesAnInfoWithItsCodeAndFromOutsideNeverAFatalOne)
{
    EXMI::traceChannel().setLevel(TCSI::Level::Error);
    auto& handler = registeredHandler<SomeKinds>("Message");
    settleServer();
    traces.clear();
    auto send = [&](std::int32_t id, std::int32_t severity, const char* info, bool fromOutside) {
        // As the message gateway makes it: from the heap, filled from the peer's text.
        auto* message = EXMI::CMsgEXMThrowException::create(false, id, severity, std::string(info));
        message->setFromOutside(fromOutside);
        if (!sender) sender = std::make_unique<thread_manager_testing::OnThread>(lookUp("PROBE")->getThread());
        ASSERT_TRUE(sender->run([&] {
            EXMI::CMsgEXMThrowException::CMsgEXMThrowExceptionSender s;
            s.sendMessage(*message);
        }));
    };
    send(28, 1, "test", false);
    ASSERT_TRUE(handler.waitFor(1));
    EXPECT_EQ(handler.seen()[0].operation, "onQEL_Info");
    EXPECT_EQ(handler.seen()[0].id, 28);
    EXPECT_EQ(handler.seen()[0].severity, 1);
    EXPECT_EQ(handler.seen()[0].text, "test");
    EXPECT_TRUE(traces.texts("EXM").empty());  // code 28 is not traced

    // From outside, the severity 2 asked for arrives as EXMI::Error, with one line on the EXMI
    // channel, and the system stays out of its fatal state. The traced name QEL_DataError follows
    // from code 3, as the message names no class.
    send(3, 2, "remote", true);
    ASSERT_TRUE(handler.waitFor(2));
    EXPECT_EQ(handler.seen()[1].severity, EXMI::Error);
    ASSERT_EQ(traces.texts("EXMI").size(), 1u);
    EXPECT_EQ(traces.texts("EXM"), std::vector<std::string>{"Exception: QEL_DataError Info: remote"});
    EXPECT_EQ(linesOf("EXM")[0].level, kErrorLevel);
    for (const std::string& line : traces.texts("SYM")) EXPECT_EQ(line.find("Fatal Error"), std::string::npos);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The death test's child exits while the fixture's threads still run: the records of their
// thread-local destructors are not leaks.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker's runtime finds this function by its plain C name and ignores leaks whose
    // stack contains the function named here.
    return "leak:__cxa_thread_atexit_impl\n";
}
#endif
