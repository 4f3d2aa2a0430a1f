// A child process stores the same objects and EEPROM contents over and over, or changes the
// entries of a persistence device, and is killed with SIGKILL in the middle; the archive, the
// EEPROM image and the device's catalogue must then hold what one of the stores wrote, whole.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "DeviceTesting.h"
#include "PersistenceTesting.h"
#include "persistence/PLA/CStorageHandler.h"
#include "persistence/PLAI/CAccessSynch.h"
#include "persistence/SDD/CEepromDevice.h"
#include "persistence/SDD/CEepromLayout.h"
#include "persistence/SDDI/CStitchCounterData.h"
#include "persistence/SDDWin32/CFileIicDevice.h"

// POSIX leaves this declaration to the program; spawnChild copies the variables from it.
extern char** environ;

using namespace persistence_testing;
using testing_support::captureStdout;

namespace {

// Has to stay well above the largest kill point, 250. A child that got through all its stores
// would exit by itself, and killAfter would report that as a failure.
constexpr int kStores = 1000;
// Carries the data root to the child and also switches the child tests on; without it they skip.
constexpr const char* kRootVariable = "QEL_CRASH_CHILD_ROOT";

// What store i writes: objects whose parts all tell i, of sizes that change with i.
std::string titleOf(int i)
{
    return "store " + std::to_string(i);
}
std::vector<std::int32_t> valuesOf(int i)
{
    // Store 5 gives six values of 5, store 299 gives 300 values and store 300 a single one. As
    // length and content both depend on i, a mixture of two stores cannot pass for either.
    return std::vector<std::int32_t>(static_cast<std::size_t>(1 + i % 300), i);
}
std::string blockOf(int i)
{
    // The bar ends the title, so a reader can cut it off and rebuild the block from its number.
    // Store 5 asks for 50 + 185 = 235 bytes of text after it.
    return titleOf(i) + "|" + testing_support::textBytes(static_cast<std::size_t>(50 + (i * 37) % 1800), unsigned(i));
}
SDDI::CStitchCounterData countersOf(int i)
{
    SDDI::CStitchCounterData record;
    // Store 5 sets value 1 to 51, and checkStoredWhole turns it back with (51 - 1) / 10 = 5.
    for (int v = 1; v <= SDDI::CStitchCounterData::kValueCount; ++v) record.setValue(v, i * 10 + v);
    return record;
}
// The i a store wrote, from its title; 0 when there is none.
int storeOf(const std::string& title)
{
    // Six is the length of the prefix. The child counts from 1, so 0 cannot be a real store.
    return title.rfind("store ", 0) == 0 ? std::atoi(title.c_str() + 6) : 0;
}

// Runs a child test from this same program, follows its progress through a pipe, kills it and then
// reads the data root as a new start would. A number the child reported is a lower bound: it
// prints only after the work is done and may have gone further before the signal arrives.
class CrashSafetyTest : public PersistenceTest {
protected:
    // Starts the child test on the data root; returns its pid and the read end of its output.
    pid_t spawnChild(int& output, const char* childTest)
    {
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The write end becomes the child's standard output, so its printf lines reach awaitStore.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
        environment.push_back(std::string(kRootVariable) + "=" + root.string());
        // Pointers are taken only once the environment vector is complete; a later push_back could
        // move the strings and leave them dangling.
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        // Starts the running test binary again, with a filter that leaves just the one child test.
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = std::string("--gtest_filter=CrashSafetyChildProcess.") + childTest;
        char* argv[] = {self.data(), filter.data(), nullptr};
        // Stays 0 if the spawn fails, which killAfter tests for. Passing 0 on to kill would signal
        // the test's own process group.
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        // The parent's copy of the write end has just been closed, so reading can come to an end
        // once the child is gone. The caller closes the read end.
        output = pipeEnds[0];
        return pid;
    }

    // Reads the child's output until it reports store n done; answers the last store
    // reported, 0 when the output ended or 60 s passed first.
    int awaitStore(int output, int n)
    {
        std::string text;
        int last = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (last < n && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{output, POLLIN, 0};
            // Waits one second at most, so a silent child cannot keep the loop from seeing its
            // deadline.
            if (::poll(&ready, 1, 1000) <= 0) continue;
            char block[4096];
            const ssize_t got = ::read(output, block, sizeof block);
            if (got <= 0) break;
            // One read may stop in the middle of a line, so the text is collected and searched
            // again from the start.
            text.append(block, static_cast<std::size_t>(got));
            for (std::size_t at = text.find("stored "); at != std::string::npos; at = text.find("stored ", at + 1)) {
                const std::size_t end = text.find('\n', at);
                // A report without its newline is left for the next read; otherwise a cut "stored
                // 250" could be taken for 25.
                if (end == std::string::npos) break;
                last = std::max(last, std::atoi(text.c_str() + at + 7));
            }
        }
        return last;
    }

    // Kills the child once it has reported the store; the last store it reported.
    int killAfter(const char* childTest, int afterStore)
    {
        int output = -1;
        const pid_t child = spawnChild(output, childTest);
        if (child <= 0) {
            ADD_FAILURE() << "the child did not start";
            return -1;
        }
        const int reported = awaitStore(output, afterStore);
        ::kill(child, SIGKILL);
        // Waiting for the child means that it writes nothing more by the time the files are
        // checked.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(output);
        EXPECT_GE(reported, afterStore) << "the child did not get going";
        // Shows that the child was still running when the signal came, not that it had finished or
        // failed before.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended before it was killed";
        return reported;
    }

    // The next start-up clears what the killed stores left.
    void expectTemporariesCleared()
    {
        { FSAWin32::CFileAccessFactory restarted(root); }
        // Creating the factory above is what a start-up does; after it, no name ending in .tmp may
        // be left anywhere under the root.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
        }
    }

    void killDuringStores(int afterStore)
    {
        const int reported = killAfter("StoresUntilKilled", afterStore);
        ASSERT_GE(reported, afterStore);
        // The contents are read while leftovers of the killed store may still lie about; only then
        // is the start-up clearing checked.
        checkStoredWhole(reported);
        expectTemporariesCleared();
    }

    // Everything on disk is what one store at or after the reported one wrote, whole.
    void checkStoredWhole(int reported)
    {
        std::string out;
        {
            PLA::CStorageHandler handler(thread);
            CTestPacker packer(3);
            CTestCfg cfg(1);
            bool loaded[2] = {false, false};
            out = captureStdout([&] {
                loaded[0] = handler.loadObject(packer);
                loaded[1] = handler.loadObject(cfg);
            });
            ASSERT_TRUE(loaded[0] && loaded[1]) << out;
            // The title tells which store won, and all other parts must match that number. The
            // packer and the configuration are stored separately, so each is checked against its
            // own number and the two may differ.
            const int stored = storeOf(packer.title);
            EXPECT_GE(stored, reported);
            EXPECT_EQ(packer.set.values, valuesOf(stored));
            EXPECT_GE(storeOf(cfg.label), reported);
            EXPECT_EQ(cfg.speed, storeOf(cfg.label));
        }
        SDDWin32::CFileIicDevice iic;
        SDD::CEepromDevice eeprom(iic);
        SDDI::CStitchCounterData record;
        std::string block;
        bool read[2] = {false, false};
        out += captureStdout([&] {
            read[0] = eeprom.readStitchCounter(record);
            read[1] = eeprom.readParamData(block);
        });
        ASSERT_TRUE(read[0]) << out;
        // Undoes countersOf, then compares the whole record. The counters are the child's last
        // step, so they can be one store behind the rest but not behind the reported one.
        const int counted = (record.getValue(1) - 1) / 10;
        EXPECT_GE(counted, reported);
        EXPECT_EQ(record, countersOf(counted));
        ASSERT_TRUE(read[1]) << out;
        const int written = storeOf(block.substr(0, block.find('|')));
        EXPECT_GE(written, reported);
        EXPECT_EQ(block, blockOf(written));
        // A device that repaired or formatted its contents could still read well, so its log must
        // not mention either.
        EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
        EXPECT_EQ(out.find("formatting"), std::string::npos) << out;
    }
};

}  // namespace

// Change i of the device's burst: a new entry "e<i>" (property 43 = i) with its content;
// every third change also negates the property of the entry before; every fifth deletes
// the entry made four changes earlier.
void deviceChange(SDDI::ILogicDevice& device, const device_testing::FolderPtr& root, int i)
{
    using namespace device_testing;
    const Answer made = ask([&](auto* c) {
        device.createCatalogEntry("e" + std::to_string(i), properties({property(43, new PARI::CVariant(std::int32_t(i)))}),
                                  root.get(), c);
    });
    ASSERT_EQ(made.kind, Kind::Entry);
    CTestProgram program;
    // The content repeats the entry's name, so the check afterwards can tell whether a content
    // belongs to its entry.
    program.title = "e" + std::to_string(i);
    program.stitches.assign(static_cast<std::size_t>(i % 50), i);
    ASSERT_TRUE(ask([&](auto* c) { device.openCatalogEntryWriter(made.entry.get(), c); }).writer->write(program));
    // Change 6 turns the property of e5 from 5 into -5. That entry is always there, since a
    // deletion comes four changes after the creation and this only one.
    if (i % 3 == 0) {
        const PCC::CCatalogFolder::CNodePtr before = root->findChild("e" + std::to_string(i - 1));
        ASSERT_FALSE(before.isNull());
        ASSERT_EQ(ask([&](auto* c) {
                      device.changeCatalogEntry(static_cast<PCC::CCatalogEntry*>(before.get()),
                                                properties({property(43, new PARI::CVariant(std::int32_t(1 - i)))}), false, c);
                  }).kind,
                  Kind::Entry);
    }
    // Change 5 deletes e1 and change 10 deletes e6, so the deleted numbers are those with k % 5 ==
    // 1.
    if (i % 5 == 0) {
        ASSERT_EQ(ask([&](auto* c) { device.deleteCatalogEntry("e" + std::to_string(i - 4), root.get(), c); }).kind,
                  Kind::Success);
    }
}

TEST_F(CrashSafetyTest, KilledDuringDeviceChangesLeavesAReadableCatalogue)
{
    using namespace device_testing;
    for (int afterChange : {5, 60, 250}) {
        SCOPED_TRACE(afterChange);
        const int reported = killAfter("ChangesDeviceUntilKilled", afterChange);
        ASSERT_GE(reported, afterChange);
        expectTemporariesCleared();
        SDD::CDeviceMGR manager;
        MMU::CRcPtr<PLA::CPersistenceDevice> personal;
        const std::string out = captureStdout(
            [&] { personal = new PLA::CPersistenceDevice("Personal", "PLA/Personal", root, manager.getManagerThread()); });
        EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
        const FolderPtr top = ask([&](auto* c) { personal->openCatalog(c); }).folder;
        ASSERT_FALSE(top.isNull());
        // Looks only at entries up to the reported change; later ones may or may not have been
        // made.
        for (int k = 1; k <= reported; ++k) {
            const PCC::CCatalogFolder::CNodePtr node = top->findChild("e" + std::to_string(k));
            // With 62 reported, e56 must be gone because change 60 deleted it. For e61 the
            // deletion belongs to change 65, which may or may not have happened, so neither flag
            // is set and both states pass.
            const bool deleted = k % 5 == 1 && k + 4 <= reported;
            const bool kept = k % 5 != 1;
            if (deleted) {
                EXPECT_TRUE(node.isNull()) << k;
            }
            if (kept) {
                ASSERT_FALSE(node.isNull()) << k;
            }
            if (node.isNull()) continue;
            const std::string value = valueOf(node, 43);
            // The sign is certain once change k + 1 is reported: with 60 reported, e5 must hold
            // -5. Otherwise both signs pass, as the change may have been done without its report.
            if ((k + 1) % 3 == 0 && k + 1 <= reported) {
                EXPECT_EQ(value, std::to_string(-k)) << k;
            } else {
                EXPECT_TRUE(value == std::to_string(k) || value == std::to_string(-k)) << k << ": " << value;
            }
            CTestProgram program;
            const Answer reader = ask([&](auto* c) { personal->openCatalogEntryReader(static_cast<PCC::CCatalogEntry*>(node.get()), c); });
            ASSERT_EQ(reader.kind, Kind::Reader) << k;
            EXPECT_TRUE(reader.reader->read(program)) << k;
            EXPECT_EQ(program.title, "e" + std::to_string(k));
        }
        // The device is let go before its files are removed, and the removal lets the next child
        // start again at e1 in an empty catalogue.
        personal = {};
        std::filesystem::remove_all(root / "PLA");
    }
}

// The child's part: runs only when the crash test starts it on a data root.
TEST(CrashSafetyChildProcess, ChangesDeviceUntilKilled)
{
    const char* rootPath = std::getenv(kRootVariable);
    if (rootPath == nullptr) GTEST_SKIP() << "run by CrashSafetyTest";
    ScopedOSService service;
    ASSERT_TRUE(OXF::init(10, 100, true));
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(rootPath));
    {
        // The inner scope ends the device and its manager before the file factory and the
        // framework are taken down.
        SDD::CDeviceMGR manager;
        MMU::CRcPtr<PLA::CPersistenceDevice> personal(
            new PLA::CPersistenceDevice("Personal", "PLA/Personal", rootPath, manager.getManagerThread()));
        const device_testing::FolderPtr top = device_testing::ask([&](auto* c) { personal->openCatalog(c); }).folder;
        for (int i = 1; i <= kStores; ++i) {
            deviceChange(*personal.get(), top, i);
            std::printf("stored %d\n", i);
            // Standard output is a pipe here and would be buffered in blocks; without the flush
            // the parent would learn of a change much later.
            std::fflush(stdout);
        }
    }
    FSAI::IAbstractFactory::deleteInstance();
    OXF::cleanup();
}

TEST_F(CrashSafetyTest, KilledDuringStoresLeavesWholeContents)
{
    // The data root is kept between the rounds, so the second and third child store over what a
    // killed one left behind.
    for (int afterStore : {5, 60, 250}) {
        SCOPED_TRACE(afterStore);
        killDuringStores(afterStore);
    }
}

// The child's part: runs only when the crash test starts it on a data root.
TEST(CrashSafetyChildProcess, StoresUntilKilled)
{
    const char* rootPath = std::getenv(kRootVariable);
    if (rootPath == nullptr) GTEST_SKIP() << "run by CrashSafetyTest";
    ScopedOSService service;
    ASSERT_TRUE(OXF::init(10, 100, true));
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(rootPath));
    auto* thread = new OXF::OMThread("PLA");
    thread->start();
    {
        PLA::CStorageHandler handler(thread);
        SDDWin32::CFileIicDevice iic;
        SDD::CEepromDevice eeprom(iic);
        for (int i = 1; i <= kStores; ++i) {
            CTestPacker packer(3);
            packer.title = titleOf(i);
            packer.set.values = valuesOf(i);
            packer.set.id = 7;
            CTestCfg cfg(1);
            cfg.speed = i;
            cfg.label = titleOf(i);
            // The stores are answered through these objects. Both are started before either is
            // waited for, so the kill can fall while both are under way.
            PLAI::CAccessSynch packed;
            PLAI::CAccessSynch configured;
            handler.storeObject(packer, &packed);
            handler.storeObject(cfg, &configured);
            ASSERT_EQ(packed.wait(), 1);
            ASSERT_EQ(configured.wait(), 1);
            // Reached only after both objects are stored, and the report below only after both
            // EEPROM writes succeed. That order is what lets the parent demand at least the
            // reported number everywhere.
            ASSERT_TRUE(eeprom.writeParamData(blockOf(i)));
            ASSERT_TRUE(eeprom.writeStitchCounter(countersOf(i), true));
            std::printf("stored %d\n", i);
            std::fflush(stdout);
        }
    }
    FSAI::IAbstractFactory::deleteInstance();
    OXF::cleanup();
}
