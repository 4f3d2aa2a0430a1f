/*
 * Tests the thread manager, which gives each registered owner a working thread with the priority,
 * stack and name from ThreadOwnerData.xml, or from the owner's own answers where the file has no
 * entry. The usual course of a test is to write the file, create the manager, which reads it, and
 * then register owners. Results are checked both through the manager and at the operating system,
 * by thread name and stack size. Further tests cover reuse of threads left by their owners, the
 * shared window thread, faulty files, queries from other threads and misuse.
 */
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include "app/CConfigurationLoader.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/THM/CConfigurationItem.h"
#include "framework/THM/CTHMThreadPriorityBooster.h"
#include "framework/THMI/IWorkingThread.h"
#include "framework/ThreadManagerTesting.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "support/TraceTestSupport.h"

namespace {

using namespace thread_manager_testing;
using testing_support::eventually;
using testing_support::threadNameOf;

constexpr std::uint32_t MiB = 1024 * 1024;

std::int32_t recordedPriority(OXF::OMThread* thread)
{
    // Reads the priority stored in the thread's OS handle, on the Windows scale, not the one from
    // the configuration.
    OXF::OMOSThreadHandle handle;
    thread->getOSHandle(handle);
    return handle.priority();
}

TEST(CConfigurationItemTest, PriorityMapsToTheWindowsThreadPriority)
{
    // The rows stand at both edges of each band: up to 10 gives 2, 11 to 20 gives 1, 21 to 26
    // gives 0, 27 and 28 give -1, 29 and 30 give -2, and 31 or more gives -15. A lower number in
    // the file thus means a higher priority.
    const std::pair<std::uint32_t, std::int32_t> table[] = {
        {0, 2},   {10, 2},  {11, 1},  {20, 1},  {21, 0},    {26, 0},
        {27, -1}, {28, -1}, {29, -2}, {30, -2}, {31, -15}, {4000000000u, -15},
    };
    for (auto [priority, os] : table) {
        EXPECT_EQ(THM::CConfigurationItem::toOSPriority(priority), os) << priority;
    }
}

class CThreadMgrTest : public ThreadManagerTest {};

TEST_F(CThreadMgrTest, ConfiguredOwnersRunOnThreadsOfTheirOwnWithTheConfiguredPriorityStackAndName)
{
    // In OS terms 26 becomes 0, 5 becomes 2 and 27 becomes -1, which are the values expected
    // below. A stack size of 0 names no size, so only TCS and PFP have their stacks checked.
    writeConfiguration({{"TCS", 26, 12 * MiB, 100},
                        {"EXM", 5, 0, 100, true},
                        {"ASL", 5, 0, 100, true},
                        {"PFP", 27, 20 * MiB, 50}});
    THM::CThreadMgr& manager = createManager();
    // The owners' own answers differ: the file decides.
    Owner& tcs = registered("TCS", 1, 5 * MiB);
    // The owner's own 30 would give -2, so the 2 expected below can only come from the file's 5.
    Owner& exm = registered("EXM", 30);
    Owner& asl = registered("ASL", 30);
    Owner& pfp = registered("PFP", 0);

    // Two shareable entries of one priority still get two threads.
    std::set<OXF::OMThread*> threads{tcs.getThread(), exm.getThread(), asl.getThread(), pfp.getThread()};
    // A set drops duplicates, so a size of 4 means that no two owners share a thread.
    EXPECT_EQ(threads.size(), 4u);

    const std::pair<Owner*, std::int32_t> expected[] = {{&tcs, 0}, {&exm, 2}, {&asl, 2}, {&pfp, -1}};
    for (auto [owner, os] : expected) {
        OXF::OMThread* thread = owner->getThread();
        const std::uint32_t id = thread->getOSThreadId();
        EXPECT_EQ(recordedPriority(thread), os) << owner->getName();
        // The manager is asked by OS thread id, and its answers must agree with the handle and
        // with the name the system holds.
        EXPECT_EQ(manager.getPriority(id), os) << owner->getName();
        EXPECT_EQ(manager.findThread(id), thread);
        EXPECT_EQ(manager.getThreadName(id), owner->getName());
        EXPECT_EQ(threadNameOf(id), owner->getName());
    }

    const std::pair<Owner*, std::size_t> stacks[] = {{&tcs, 12 * MiB}, {&pfp, 20 * MiB}};
    for (auto [owner, size] : stacks) {
        std::size_t stack = 0;
        OXF::OMThread* seen = nullptr;
        auto& probe = make<OnThread>(owner->getThread());
        // The probe must run on the owner's thread, since pthread_self() and
        // getCurrentWorkingThread() both answer for the calling thread.
        ASSERT_TRUE(probe.run([&] {
            pthread_attr_t attributes;
            // A failed ASSERT leaves only this lambda; stack then stays 0 and the size check after
            // it fails as well.
            ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
            pthread_attr_getstacksize(&attributes, &stack);
            // pthread_getattr_np may allocate memory inside the attributes, which this call frees.
            pthread_attr_destroy(&attributes);
            seen = THM::CThreadMgr::instance().getCurrentWorkingThread();
        }));
        // Above the OS default of 8 MiB; the C library may hand out a larger cached stack.
        EXPECT_GE(stack, size) << owner->getName();
        EXPECT_EQ(seen, owner->getThread());
    }

    std::string report;
    // False means that nothing is missing, yet the text still gets its heading. Callers must go by
    // the result, not by an empty string.
    EXPECT_FALSE(manager.reportMissingConfiguration(report));
    EXPECT_EQ(report, "Following Thread-Owners have no configuration:");
}

TEST_F(CThreadMgrTest, OwnersWithoutEntryGetTheirOwnAnswersAndAreReportedInNameOrder)
{
    writeConfiguration({{"TCS", 26}});
    THM::CThreadMgr& manager = createManager();
    // Without an entry the owner's 12 gives OS priority 1, and alpha's 29 gives -2.
    Owner& zeta = registered("ZZZ", 12, 16 * MiB);
    Owner& alpha = registered("AAA", 29);
    // TCS has an entry in the file, so it must not turn up in the report.
    registered("TCS", 1);

    EXPECT_NE(zeta.getThread(), alpha.getThread());
    EXPECT_EQ(recordedPriority(zeta.getThread()), 1);
    EXPECT_EQ(recordedPriority(alpha.getThread()), -2);
    std::size_t stack = 0;
    ASSERT_TRUE(make<OnThread>(zeta.getThread()).run([&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }));
    EXPECT_GE(stack, 16 * MiB);

    std::string report;
    EXPECT_TRUE(manager.reportMissingConfiguration(report));
    // ZZZ registered first, but the list is sorted by name.
    EXPECT_EQ(report, "Following Thread-Owners have no configuration:\n    - AAA\n    - ZZZ");
}

TEST_F(CThreadMgrTest, WithoutTheFileEveryOwnerStillGetsAThreadAndTheReportSaysSo)
{
    THM::CThreadMgr& manager = createManager();
    // A missing file does not stop the creation of the manager; it only leaves this flag false and
    // changes the report.
    EXPECT_FALSE(manager.isConfigurationLoaded());
    Owner& owner = registered("TCS", 26);
    EXPECT_EQ(recordedPriority(owner.getThread()), 0);
    EXPECT_EQ(threadNameOf(owner.getThread()->getOSThreadId()), "TCS");

    std::string report;
    EXPECT_TRUE(manager.reportMissingConfiguration(report));
    // With no file the report names the file instead of listing the owners.
    EXPECT_EQ(report, "Configuration file 'ThreadOwnerData.xml' not found");
}

TEST_F(CThreadMgrTest, TheFileIsFoundByItsNameInAnyLetterCase)
{
    writeConfiguration({{"TCS", 29}}, "threadownerdata.XML");
    THM::CThreadMgr& manager = createManager();
    EXPECT_TRUE(manager.isConfigurationLoaded());
    // The file's 29 gives -2, while the owner's own 1 would give 2, so the value shows that the
    // file was read.
    EXPECT_EQ(recordedPriority(registered("TCS", 1).getThread()), -2);
}

TEST_F(CThreadMgrTest, MainIsNamedAtCreation)
{
    // The id is taken on the thread that creates the manager, since that is the thread to be named
    // "Main".
    const std::uint32_t self = OXF::getOSFactory()->getCurrentThreadId();
    THM::CThreadMgr& manager = createManager();
    EXPECT_EQ(manager.getThreadName(self), "Main");
    EXPECT_EQ(threadNameOf(self), "Main");
    // Main has a name in the manager but no framework thread object, so the lookup by id gives
    // null.
    EXPECT_EQ(manager.findThread(self), nullptr);
    EXPECT_EQ(manager.getThreadName(0x7FFFFFF0u), "???");
}

TEST_F(CThreadMgrTest, AnOwnerTakesOverTheThreadThatAllOwnersHaveLeft)
{
    writeConfiguration({{"EXM", 5}, {"TCS", 26}});
    THM::CThreadMgr& manager = createManager();
    Owner& exm = registered("EXM");
    OXF::OMThread* thread = exm.getThread();
    // Kept in a local because exm is dropped next, while the id is still needed for the queries.
    const std::uint32_t id = thread->getOSThreadId();

    drop(exm);
    EXPECT_EQ(manager.getThreadName(id), "No Owner");
    EXPECT_EQ(threadNameOf(id), "No Owner");
    // The thread lives on without an owner and keeps a name, but it is not handed out by id until
    // an owner takes it over.
    EXPECT_EQ(manager.findThread(id), nullptr);

    Owner& tcs = registered("TCS");
    // TCS gets the idle thread instead of a new one, and the thread takes on the name and priority
    // of its new owner: EXM's 5 had given 2, TCS's 26 gives 0.
    EXPECT_EQ(tcs.getThread(), thread);
    EXPECT_EQ(manager.getThreadName(id), "TCS");
    EXPECT_EQ(threadNameOf(id), "TCS");
    EXPECT_EQ(recordedPriority(thread), 0);
    EXPECT_EQ(manager.getPriority(id), 0);
    // The thread serves again: its objects can find it.
    EXPECT_EQ(manager.findThread(id), thread);
    OXF::OMThread* seen = nullptr;
    ASSERT_TRUE(make<OnThread>(thread).run([&] { seen = THM::CThreadMgr::instance().getCurrentWorkingThread(); }));
    EXPECT_EQ(seen, thread);

    // A thread that still has its owner is never shared.
    Owner& second = registered("TCS");
    // The second owner has the same name, but the first still holds the thread, so a new one is
    // made.
    EXPECT_NE(second.getThread(), thread);
}

TEST_F(CThreadMgrTest, WindowThreadOwnersShareTheHoldersThreadUnderItsConfiguration)
{
    // The window thread is configured under "WinThread", not under the name of an owner that uses
    // it. Its 29 gives -2.
    writeConfiguration({{"WinThread", 29, 32768, 500}, {"SYM", 0}});
    auto* holder = new FakeWinThread;
    // The holder has to be set before a window owner registers; without one the registration is a
    // failed check, as the death test at the end shows.
    THMI::IWinThread::setInstance(holder);
    THM::CThreadMgr& manager = createManager();

    // The last argument makes this an owner that asks for the window thread.
    Owner& ui = registered("UIC", 30, 0, true);
    Owner& uui = registered("UUI", 29, 0, true);
    OXF::OMThread* window = holder->thread;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui.getThread(), window);
    EXPECT_EQ(uui.getThread(), window);
    const std::uint32_t id = window->getOSThreadId();
    EXPECT_EQ(manager.getThreadName(id), "WinThread");
    EXPECT_EQ(threadNameOf(id), "WinThread");
    EXPECT_EQ(recordedPriority(window), -2);
    EXPECT_EQ(manager.findThread(id), window);
    // Even the highest limit leaves the list empty, so the window thread does not count as a
    // working thread.
    EXPECT_TRUE(manager.getWorkingThreads(0xFFFFFFFFu).empty());

    // Leaving the window thread changes nothing.
    drop(ui);
    EXPECT_EQ(uui.getThread(), window);
    EXPECT_EQ(manager.findThread(id), window);

    // The system manager's thread, registered by name.
    OXF::OMThread* sym = startedThread("mainThread");
    // A thread that already exists is entered under a name; it takes that name and the priority of
    // the matching entry, where 0 gives 2.
    manager.registerThread(sym, "SYM");
    EXPECT_EQ(manager.getThreadName(sym->getOSThreadId()), "SYM");
    EXPECT_EQ(threadNameOf(sym->getOSThreadId()), "SYM");
    EXPECT_EQ(recordedPriority(sym), 2);
    THM::CTHMThreadPriorityBooster booster(sym);
    EXPECT_EQ(booster.getThread(), sym);
    EXPECT_EQ(booster.getOSPriority(), 2);
    // The thread already stands at 2, the highest value in the mapping, and must be back there
    // after the restore.
    booster.raise();
    booster.restore();
    EXPECT_EQ(recordedPriority(sym), 2);

    std::string report;
    // UIC and UUI have no entries of their own, but they run under "WinThread" and so are not
    // missing.
    EXPECT_FALSE(manager.reportMissingConfiguration(report));
}

TEST_F(CThreadMgrTest, EndingTheHolderEndsTheWindowThreadAndFreesTheSlot)
{
    auto* holder = new FakeWinThread;
    THMI::IWinThread::setInstance(holder);
    OXF::OMThread* window = holder->getWindowThread();
    ASSERT_NE(window, nullptr);
    // Takes the instance away and ends its thread. The test does not delete holder itself.
    THMI::IWinThread::endInstance();
    EXPECT_EQ(THMI::IWinThread::findInstance(), nullptr);
    // The thread ends some time after endInstance() returns, hence the polling. From here window
    // is passed only as a key and not dereferenced by the test.
    EXPECT_TRUE(eventually([&] { return !OXF::OMThreadManager::instance().containsThread(window); }));
}

TEST_F(CThreadMgrTest, WorkingThreadsAreSelectedByTheirOSPriorityAsAnUnsignedNumber)
{
    // The OS priorities are A 0, B 1, C 2, D -1 and E -15.
    writeConfiguration({{"A", 26}, {"B", 15}, {"C", 5}, {"D", 28}, {"E", 31}});
    THM::CThreadMgr& manager = createManager();
    for (const char* name : {"A", "B", "C", "D", "E"}) registered(name);

    auto namesAt = [&](std::uint32_t limit) {
        std::set<std::string> names;
        for (THMI::IWorkingThread* worker : manager.getWorkingThreads(limit)) {
            std::string name;
            worker->getName(name);
            names.insert(name);
            // The limit compares unsigned numbers: -1 turns into 4294967295 and -15 into
            // 4294967281. Limit 2 therefore takes in 0, 1 and 2, and the negative ones, though
            // lower in priority, need a very high limit.
            EXPECT_LE(static_cast<std::uint32_t>(worker->getOSPriority()), limit);
            EXPECT_EQ(worker->getThreadId(), worker->getThread()->getOSThreadId());
        }
        return names;
    };
    EXPECT_EQ(namesAt(0), (std::set<std::string>{"A"}));
    EXPECT_EQ(namesAt(2), (std::set<std::string>{"A", "B", "C"}));
    EXPECT_EQ(namesAt(0xFFFFFFFFu), (std::set<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(CThreadMgrTest, TheThreadTableListsWorkersThenNamedThreads)
{
    writeConfiguration({{"TCS", 26}});
    THM::CThreadMgr& manager = createManager();
    Owner& tcs = registered("TCS");
    const std::uint32_t self = OXF::getOSFactory()->getCurrentThreadId();

    std::string bytes;
    SERI::CBinaryBufferWriter writer(bytes);
    manager.writeThreadTable(writer);
    // The writer is still alive when the bytes are read, so they have to be flushed out
    // explicitly.
    writer.flush();

    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    while (reader.hasMore()) {
        std::uint32_t id = 0;
        std::string name;
        // Each row is the thread id followed by the name, and the reads must keep that order.
        reader.readULong(id);
        reader.readString(name);
        rows.emplace_back(id, name);
    }
    const std::vector<std::pair<std::uint32_t, std::string>> expected{
        {tcs.getThread()->getOSThreadId(), "TCS"}, {self, "Main"}};
    // A vector is compared, so the order counts too: the worker TCS comes before Main, although
    // Main was named first.
    EXPECT_EQ(rows, expected);
}

TEST_F(CThreadMgrTest, BadEntriesOfTheFileAreRefusedAndTheRestIsRead)
{
    // A value the reader cannot create ends the map: the wrong type stands last.
    writeConfiguration({{"TCS", 26},
                        {"MAC", 25, 0xF0000000u, 100},
                        {"MSS", 13, 0, 0x7FFFFFFFu},
                        {"EXM", 5, 0, 100, false, "THM::Other"}});
    // The messages about bad entries appear while the manager is being created, so the capture
    // wraps that call and the manager is fetched through instance() afterwards.
    std::string out = testing_support::captureStdout([&] { createManager(); });
    THM::CThreadMgr& manager = THM::CThreadMgr::instance();
    EXPECT_NE(out.find("THM::Other"), std::string::npos) << out;
    // MAC is refused for its stack size and MSS for its last number; the TCS entry before them
    // remains valid.
    EXPECT_NE(out.find("entry 'MAC' refused"), std::string::npos) << out;
    EXPECT_NE(out.find("entry 'MSS' refused"), std::string::npos) << out;

    // Owners of refused entries can still register; they count as having no configuration.
    for (const char* name : {"TCS", "EXM", "MAC", "MSS"}) registered(name);
    std::string report;
    EXPECT_TRUE(manager.reportMissingConfiguration(report));
    EXPECT_EQ(report, "Following Thread-Owners have no configuration:\n    - EXM\n    - MAC\n    - MSS");
}

TEST_F(CThreadMgrTest, AMalformedFileLeavesEveryOwnerWithoutEntry)
{
    // The text breaks off inside a tag on the second line, which is where the message must point.
    // Binary mode keeps \r\n as written, and the temporary stream closes the file before the
    // manager reads it.
    std::ofstream(root / "ThreadOwnerData.xml", std::ios::binary) << "<root>\r\n<ThreadOwnerConfiguration";
    const std::string out = testing_support::captureStdout([&] { createManager(); });
    EXPECT_NE(out.find("the error is in ThreadOwnerData.xml, line 2"), std::string::npos) << out;
    registered("TCS");
    std::string report;
    EXPECT_TRUE(THM::CThreadMgr::instance().reportMissingConfiguration(report));
    // The file exists but yields no entries, so the report lists the owners instead of saying that
    // the file was not found.
    EXPECT_EQ(report, "Following Thread-Owners have no configuration:\n    - TCS");
}

TEST_F(CThreadMgrTest, QueriesFromOtherThreadsWhileOwnersComeAndGo)
{
    writeConfiguration({{"A", 26}, {"B", 5}});
    THM::CThreadMgr& manager = createManager();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            // Each reader has a string of its own, because reportMissingConfiguration() writes
            // into it.
            std::string text;
            while (!stop.load()) {
                for (THMI::IWorkingThread* worker : manager.getWorkingThreads(0xFFFFFFFFu)) {
                    manager.findThread(worker->getThreadId());
                    manager.getThreadName(worker->getThreadId());
                }
                manager.reportMissingConfiguration(text);
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        Owner& a = registered("A");
        Owner& b = registered("B");
        // Both owners leave before the next round, so two idle threads are waiting when A and B
        // register again.
        drop(a);
        drop(b);
    }
    stop.store(true);
    // The readers use the manager, so they must have ended before the test goes on and finishes.
    for (auto& reader : readers) reader.join();
    // The two threads were reused every round.
    EXPECT_EQ(manager.getWorkingThreads(0xFFFFFFFFu).size(), 2u);
}

TEST_F(CThreadMgrTest, TheShippedConfigurationNamesEveryThreadOwner)
{
    const char* source = std::getenv("QEL_TEST_SOURCE_DIR");
    if (source == nullptr) GTEST_SKIP() << "QEL_TEST_SOURCE_DIR not set";
    // The file is copied into the test's own directory, where the manager looks for it, and must
    // be there before createManager().
    std::filesystem::copy_file(std::filesystem::path(source) / "data" / "ThreadOwnerData.xml",
                               root / "ThreadOwnerData.xml");
    THM::CThreadMgr& manager = createManager();
    ASSERT_TRUE(manager.isConfigurationLoaded());
    const char* names[] = {"BCP", "CSI", "DSS", "EXM", "MGC", "MSB", "PAC", "PFE", "TCS",
                           "SPD", "ADX", "AUC", "CCV", "MAC", "PLA", "ASL", "UMS", "PFP",
                           "TTA", "MSS", "PDO", "USS", "KIC", "MIE", "LTO", "PFRPelmo2"};
    // The owner's own 31 would give -15. None of the values below is -15, so each of them shows
    // that the file's entry was used.
    for (const char* name : names) registered(name, 31);
    const std::pair<const char*, std::int32_t> known[] = {{"TCS", 0}, {"EXM", 2}, {"PDO", 2}, {"TTA", 2},
                                                          {"PFP", 0}, {"UMS", 1}, {"MAC", 0}};
    for (const auto& [name, os] : known) {
        const std::string owner = name;
        // The result is used without a check against end(), which requires each name in known to
        // stand in names as well.
        auto found = std::find_if(owners.begin(), owners.end(), [&](auto& o) { return o->getName() == owner; });
        EXPECT_EQ(recordedPriority((*found)->getThread()), os) << name;
    }
    auto* holder = new FakeWinThread;
    THMI::IWinThread::setInstance(holder);
    // A window owner can only register once a holder is set. It and SYM bring the remaining
    // entries into use before the report is asked for.
    registered("UUI", 29, 0, true);
    manager.registerThread(startedThread("mainThread"), "SYM");

    std::string report;
    EXPECT_FALSE(manager.reportMissingConfiguration(report)) << report;
}

using CThreadMgrDeathTest = CThreadMgrTest;

TEST_F(CThreadMgrDeathTest, MisuseIsAFailedCheck)
{
    // The "threadsafe" style starts the test program anew for each death check instead of only
    // forking, which matters because threads are running here. The child runs this test again from
    // its beginning up to the statement in question.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_DEATH matches against stderr, so the hook prints the file of the failed check there.
    // The patterns can then tell which class refused the call.
    traces.onAssertion = [](std::uint32_t, const char* file, std::int32_t) {
        std::fprintf(stderr, "failed check in %s\n", file);
    };
    // This stands before createManager(), as it needs a process without a manager.
    EXPECT_DEATH(THM::CThreadMgr::instance(), "failed check in .*(CThreadMgr|IThreadOwner)");
    EXPECT_DEATH(MAIN::CConfigurationLoader(nullptr), "failed check in .*CConfigurationLoader");
    THM::CThreadMgr& manager = createManager();
    // A manager exists by now, and a second create() is refused.
    EXPECT_DEATH(THM::CThreadMgr::create(), "failed check in .*(CThreadMgr|IThreadOwner)");
    EXPECT_DEATH(manager.registerThreadOwner(nullptr), "failed check in .*(CThreadMgr|IThreadOwner)");
    EXPECT_DEATH(manager.registerThread(nullptr, "SYM"), "failed check in .*(CThreadMgr|IThreadOwner)");
    // "Main" has no configuration, and it is no framework thread.
    EXPECT_DEATH(manager.getPriority(OXF::getOSFactory()->getCurrentThreadId()), "failed check in .*(CThreadMgr|IThreadOwner)");
    // The test runs on the main thread, which is not a working thread.
    EXPECT_DEATH(manager.getCurrentWorkingThread(), "failed check in .*(CThreadMgr|IThreadOwner)");
    // This owner was never registered and so has no thread to give.
    EXPECT_DEATH(Owner("X").getThread(), "failed check in .*(CThreadMgr|IThreadOwner)");
    // No window-thread holder.
    Owner ui("UUI", 29, 0, true);
    EXPECT_DEATH(manager.registerThreadOwner(&ui), "failed check in .*(CThreadMgr|IThreadOwner)");
    registered("TCS");
    // TCS is still registered, and the manager must not go while it has an owner. The failure
    // happens in the child, so the manager here stays in place.
    EXPECT_DEATH(THM::CThreadMgr::destroy(), "failed check in .*(CThreadMgr|IThreadOwner)");
}

}  // namespace
