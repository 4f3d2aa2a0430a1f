// The save of the user's data to the memory stick and its restore: every file a save writes,
// the round trip, and a restore from a damaged backup (of any device), which leaves the user's
// devices as they were; no stick, a stick removed during the work.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "AucTesting.h"
#include "framework/ThreadManagerTesting.h"
#include "interfaces/EMFI/MediumInterface.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCDeviceBackup.h"
#include "machine/AUC/CAUCDeviceRestore.h"
#include "machine/AUC/CAUCRestoreUserSettings.h"
#include "machine/AUC/CAUCSaveUserSettings.h"

using namespace auc_testing;
using testing_support::readFile;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

// Lets a test announce by hand what happens to the stick: send(false) makes a running chart end as
// if the stick had been pulled, while the backup folder on disk stays as it is.
class MediumSender : public EMFI::CMsgEMFMediumNotification::CMsgEMFMediumNotificationSender {};

// Keeps the device manager's thread busy until released, so the device tasks' answers wait.
struct DeviceThreadHold {
    // The gate is locked before the holder thread exists, so the job posted to the device thread
    // is sure to find it closed. The job is posted from a thread of its own, which leaves the test
    // free to go on while the device thread is stuck.
    explicit DeviceThreadHold(thread_manager_testing::OnThread& deviceThread)
    {
        gate.lock();
        holder = std::thread([&] {
            deviceThread.run([&] {
                // Set from inside the job, so a test that sees true knows the device thread has
                // reached the gate and takes no other work until release().
                holding = true;
                std::lock_guard wait(gate);
            });
        });
    }
    // Covers a test that leaves early on a failed assertion: a std::thread destroyed while
    // joinable ends the program. After an explicit release() the holder is no longer joinable, so
    // the gate is not unlocked twice.
    ~DeviceThreadHold()
    {
        if (holder.joinable()) release();
    }
    // Call it at most once, and on the thread that built the hold, since a std::mutex must be
    // unlocked by the thread that locked it. When it returns the blocking job is over, but answers
    // queued behind it may still be on their way, so callers wait for those separately.
    void release()
    {
        gate.unlock();
        holder.join();
    }
    std::mutex gate;
    // Atomic because the device thread writes it while the test thread polls it.
    std::atomic<bool> holding{false};
    std::thread holder;
};

// Runs the real save and restore charts on a worker thread against devices and a stick that are
// folders below root. Reports arrive as text: "ok", "failed 1" when the stick is missing or
// pulled, "failed 2" when the backup is refused.
class SaveRestoreTest : public AucTest {
protected:
    void SetUp() override
    {
        AucTest::SetUp();
        // The worker has to be there before the charts and the sender, which are built on it. From
        // then on the tests start the charts and read their state through auc.run, never directly
        // from the test thread.
        auc = worker("AUC");
        save = &makeOn<AUC::CAUCSaveUserSettings>(auc, 128u, auc.thread);
        restore = &makeOn<AUC::CAUCRestoreUserSettings>(auc, 128u, auc.thread);
        medium = &makeOn<MediumSender>(auc);
    }
    // Starts the chart on its worker and blocks the test thread until the report is in. The
    // recorder is a local the chart holds a pointer to, so the function must not return before
    // await() does; runRestore works the same way.
    std::string runSave()
    {
        ReportRecorder reports;
        auc.run([&] { save->start(&reports); });
        return reports.await();
    }
    std::string runRestore()
    {
        ReportRecorder reports;
        auc.run([&] { restore->start(&reports); });
        return reports.await();
    }
    fs::path backup(const std::string& name) { return root / "PC_CARD" / "Backup" / name; }
    // The stored program of a "Personal" entry file without its object header.
    std::string storedBody(const std::string& device, std::uint16_t id)
    {
        const std::string bytes = readFile(root / "PLA" / device / (std::to_string(id) + ".dat"));
        // The name length is stored low byte first: bytes 8 and 0 give 8, and the body then starts
        // at 2 + 8 + 2 + 4 = 16. The casts keep a length byte above 127 from turning negative.
        const std::size_t nameLength = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
        return bytes.substr(2 + nameLength + 2 + 4);
    }
    std::vector<std::string> backupFiles()
    {
        std::vector<std::string> names;
        for (const auto& file : fs::directory_iterator(root / "PC_CARD" / "Backup")) {
            names.push_back(file.path().filename().string());
        }
        // A directory iterator has no fixed order; sorting keeps the failure messages that print
        // this list comparable between runs.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Changes every device, so a restore that gives up can be told from one that worked.
    void changeDevices()
    {
        const FolderPtr personal = rootOf("Personal");
        remove("Personal", personal, "2");
        // An entry the backup does not know: a restore that merely added the missing entries would
        // leave 9 behind, and the comparison with the saved description would fail.
        entry("Personal", personal, "9", 2);
        remove("MyCombination", rootOf("MyCombination"), "B");
    }

    // Ends the chart's run early: its first device task waits on the device manager's thread,
    // which the hold keeps, while the stick is pulled. The task's own answer comes on release.
    void endEarlyWhileTheDevicesWait(AUC::CAUCUserSettingsChart* chart, DeviceThreadHold& hold, ReportRecorder& reports)
    {
        // The chart may start only once the device thread is really stuck; otherwise its first
        // task could finish before the stick is pulled and the run would not end early.
        ASSERT_TRUE(testing_support::eventually([&] { return hold.holding.load(); }));
        auc.run([&] { chart->start(&reports); });
        // The notification has to meet a task at work, so the start is first seen to have led to
        // one.
        ASSERT_TRUE(testing_support::eventually([&] { return isTaskRunning(chart); }));
        auc.run([&] { medium->send(false); });
        // The report arrives while the device thread is still held, so it cannot have waited for
        // the task's answer.
        EXPECT_EQ(reports.await(), "failed 1");
    }
    // Reads the flag on the chart's own worker, so the read cannot fall into the middle of a step
    // the chart is making there.
    bool isTaskRunning(AUC::CAUCUserSettingsChart* chart)
    {
        bool running = false;
        auc.run([&] { running = chart->isTaskRunning(); });
        return running;
    }
    // Both charts, the restore first.
    std::vector<AUC::CAUCUserSettingsChart*> charts() { return {restore, save}; }

    // The worker that runs the charts, followed by plain pointers to the objects SetUp makes on
    // it; the fixture does not delete them itself.
    messaging_testing::Worker auc;
    AUC::CAUCSaveUserSettings* save = nullptr;
    AUC::CAUCRestoreUserSettings* restore = nullptr;
    MediumSender* medium = nullptr;
};

TEST_F(SaveRestoreTest, TheSaveWritesTheVersionFileACatalogueForEveryFolderTheContentsAndTheSettingFiles)
{
    fillDevices();
    writeSettingFiles();
    const std::string personalRoot = rootOf("Personal")->getName();
    const std::string combinationRoot = rootOf("MyCombination")->getName();
    // The number the entry counter has reached before the save. Side files are numbered on from
    // it, so the test works whatever earlier saves in the same process have used up.
    const std::uint32_t counter = AUC::CAUCDeviceBackup::getEntryCounter();
    ASSERT_EQ(runSave(), "ok") << ::testing::PrintToString(errors());

    const std::string version = readFile(backup("AUCVersion.xml"));
    EXPECT_NE(version.find("<AucVersion>5 </AucVersion>"), std::string::npos) << version;
    EXPECT_NE(version.find("SimulatorHalvornZorva_V34.51.41"), std::string::npos) << version;
    for (const std::string& name : {personalRoot + ".bin", std::string("Sub.bin"), combinationRoot + ".bin"}) {
        EXPECT_TRUE(fs::exists(backup(name))) << name << " " << ::testing::PrintToString(backupFiles());
    }
    EXPECT_NE(readFile(backup(combinationRoot + ".bin")).find("MyCombination::42"), std::string::npos);
    // Each entry of "Personal" and "MyCombination" left its stored body in a numbered side file.
    std::size_t sideFiles = 0;
    const FolderPtr personal = rootOf("Personal");
    // One run of numbers serves the three folders, so each number is tried with each folder name.
    // With a counter of 10, the numbers 11 to 16 are tried in 18 combinations, of which exactly 6
    // must exist.
    for (std::uint32_t n = counter + 1; n <= counter + 6; ++n) {
        for (const std::string& folderName : {personalRoot, std::string("Sub"), combinationRoot}) {
            if (fs::exists(backup(folderName + "_" + std::to_string(n) + ".bin"))) ++sideFiles;
        }
    }
    EXPECT_EQ(sideFiles, 6u) << ::testing::PrintToString(backupFiles());
    // Entry 1 of the root folder must have received the first number, counter + 1. Its side file
    // holds the body alone, which is why storedBody cuts the object header off before the
    // comparison.
    const PCC::CCatalogFolder::CNodePtr first = personal->findChild("1");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(readFile(backup(personalRoot + "_" + std::to_string(counter + 1) + ".bin")),
              storedBody("Personal", first->getObjectId()));
    for (const char* name : {"UserSettings.oba", "ParamEEPromBackup.bin", "sewhistory.bin"}) {
        EXPECT_EQ(readFile(backup(name)), readFile(root / name)) << name;
    }
}

TEST_F(SaveRestoreTest, ARestoreBringsBackEveryEntryPropertyContentAndSettingFile)
{
    fillDevices();
    writeSettingFiles();
    const std::string personal = describe("Personal");
    const std::string combination = describe("MyCombination");
    const std::string settings = readFile(root / "UserSettings.oba");
    ASSERT_EQ(runSave(), "ok");

    changeDevices();
    writeFile(root / "UserSettings.oba", "changed");
    // Deleted rather than changed, so the restore has to create the file anew and not just
    // overwrite it.
    fs::remove(root / "sewhistory.bin");
    // Guards the comparison below: if changeDevices had no effect, a restore that did nothing
    // would pass as well.
    ASSERT_NE(describe("Personal"), personal);
    ASSERT_EQ(runRestore(), "ok") << ::testing::PrintToString(errors());
    EXPECT_EQ(describe("Personal"), personal);
    EXPECT_EQ(describe("MyCombination"), combination);
    EXPECT_EQ(readFile(root / "UserSettings.oba"), settings);
    EXPECT_TRUE(fs::exists(root / "sewhistory.bin"));
    EXPECT_FALSE(AUC::isBackupAtRoot());
}

TEST_F(SaveRestoreTest, ADamagedBackupIsRefusedBeforeAnythingOfTheUserIsErased)
{
    // Each row spoils a fresh copy of one good backup in a single way. The report is always
    // expected to be "failed 2", and the devices and settings must stay as they were just before
    // the attempt.
    const struct {
        const char* name;
        std::function<void(const fs::path& b, const std::string& personalRoot)> damage;
        const char* report;
    } cases[] = {
        {"missing sub-folder catalogue", [](const fs::path& b, const std::string&) { fs::remove((b / ("Sub.bin"))); },
         "failed 2"},
        {"truncated catalogue",
         [](const fs::path& b, const std::string& r) {
             const std::string bytes = readFile((b / (r + ".bin")));
             writeFile((b / (r + ".bin")), bytes.substr(0, bytes.size() / 2));
         },
         "failed 2"},
        {"unknown class name",
         [](const fs::path& b, const std::string& r) {
             std::string bytes = readFile((b / (r + ".bin")));
             // The new name is as long as the old one, so nothing else in the catalogue moves and
             // the unknown class is the one thing wrong. Should "AUCEntry" ever vanish from the
             // format, replace() throws on the failed find and the case does not pass by accident.
             bytes.replace(bytes.find("AUCEntry"), 8, "AUCEntrz");
             writeFile((b / (r + ".bin")), bytes);
         },
         "failed 2"},
        {"entry name with ../",
         [](const fs::path& b, const std::string&) {
             std::string bytes = readFile((b / ("Sub.bin")));
             // Again four characters for four: a side file name that began with "Sub_" now begins
             // with "../_" and points out of the backup folder.
             bytes.replace(bytes.find("Sub_"), 4, "../_");
             writeFile((b / ("Sub.bin")), bytes);
         },
         "failed 2"},
        {"entry name with a separator",
         [](const fs::path& b, const std::string&) {
             std::string bytes = readFile((b / ("Sub.bin")));
             bytes.replace(bytes.find("Sub_"), 4, "S/b_");
             writeFile((b / ("Sub.bin")), bytes);
         },
         "failed 2"},
        {"content file missing",
         [](const fs::path& b, const std::string&) {
             for (const auto& file : fs::directory_iterator(b)) {
                 // The underscore matters: the catalogue Sub.bin does not match and stays, so it
                 // names content files that are gone.
                 if (file.path().filename().string().rfind("Sub_", 0) == 0) fs::remove(file.path());
             }
         },
         "failed 2"},
        {"unreadable version file",
         [](const fs::path& b, const std::string&) { writeFile((b / ("AUCVersion.xml")), "<AUCVersion ID=\"1 \""); },
         "failed 2"},
        {"no UserSettings.oba", [](const fs::path& b, const std::string&) { fs::remove((b / ("UserSettings.oba"))); },
         "failed 2"},
    };
    fillDevices();
    writeSettingFiles();
    const std::string personalRoot = rootOf("Personal")->getName();
    ASSERT_EQ(runSave(), "ok");
    // The devices must differ from the backup before the cases run, or a restore that wrongly went
    // through would leave no trace.
    changeDevices();
    const fs::path saved = base / "saved";
    fs::copy(root / "PC_CARD" / "Backup", saved);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder goes first because fs::copy without an overwrite option fails on files that
        // already exist, and because the damage of the previous case must not carry over.
        fs::remove_all(root / "PC_CARD" / "Backup");
        fs::copy(saved, root / "PC_CARD" / "Backup");
        const std::string personal = describe("Personal");
        const std::string combination = describe("MyCombination");
        const std::string settings = readFile(root / "UserSettings.oba");
        c.damage(root / "PC_CARD" / "Backup", personalRoot);
        EXPECT_EQ(runRestore(), c.report) << ::testing::PrintToString(errors());
        EXPECT_EQ(describe("Personal"), personal);
        EXPECT_EQ(describe("MyCombination"), combination);
        EXPECT_EQ(readFile(root / "UserSettings.oba"), settings);
    }
    // The undamaged backup still restores.
    fs::remove_all(root / "PC_CARD" / "Backup");
    // Proves that the refusals above came from the damage and not from the copying or from an
    // earlier refused run.
    fs::copy(saved, root / "PC_CARD" / "Backup");
    EXPECT_EQ(runRestore(), "ok") << ::testing::PrintToString(errors());
}

TEST_F(SaveRestoreTest, ADamagedCatalogueOfALaterDeviceIsRefusedBeforeTheFirstDeviceIsErased)
{
    fillDevices();
    writeSettingFiles();
    const std::string combinationRoot = rootOf("MyCombination")->getName();
    ASSERT_EQ(runSave(), "ok");
    changeDevices();
    const std::string personal = describe("Personal");
    const std::string bytes = readFile(backup(combinationRoot + ".bin"));
    // Only the catalogue of "MyCombination" is cut in half. The one of "Personal" is whole, so an
    // unchanged "Personal" shows that both were checked before the first erase.
    writeFile(backup(combinationRoot + ".bin"), bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(runRestore(), "failed 2") << ::testing::PrintToString(errors());
    EXPECT_EQ(describe("Personal"), personal);
}

TEST_F(SaveRestoreTest, ASettingFileThatCannotBeCopiedBackLeavesTheMachinesFileAsItWas)
{
    fillDevices();
    writeSettingFiles();
    ASSERT_EQ(runSave(), "ok");
    // The backup's copy cannot be read: a folder stands in its place.
    fs::remove(backup("ParamEEPromBackup.bin"));
    fs::create_directory(backup("ParamEEPromBackup.bin"));
    const std::string parameters = readFile(root / "ParamEEPromBackup.bin");
    // Unlike UserSettings.oba further down, this file is not essential: failing to copy it back
    // leaves the restore at "ok", and only the direct call to copyBackupFile tells of the failure.
    EXPECT_EQ(runRestore(), "ok");
    EXPECT_EQ(readFile(root / "ParamEEPromBackup.bin"), parameters);
    EXPECT_EQ(AUC::CAUCRestoreUserSettings::copyBackupFile("ParamEEPromBackup.bin"), false);

    fs::remove(backup("UserSettings.oba"));
    fs::create_directory(backup("UserSettings.oba"));
    const std::string settings = readFile(root / "UserSettings.oba");
    EXPECT_EQ(runRestore(), "failed 2") << "a folder is no settings file";
    EXPECT_EQ(readFile(root / "UserSettings.oba"), settings);
}

TEST_F(SaveRestoreTest, AMissingSettingFileIsLeftOutOfTheBackup)
{
    fillDevices();
    writeSettingFiles();
    // A leftover of an earlier backup has to go when the machine no longer has the file; otherwise
    // a later restore would bring back data that does not belong to this save.
    writeFile(backup("sewhistory.bin"), "from an earlier backup");
    fs::remove(root / "sewhistory.bin");
    ASSERT_EQ(runSave(), "ok");
    EXPECT_FALSE(fs::exists(backup("sewhistory.bin")));
    EXPECT_TRUE(fs::exists(backup("UserSettings.oba")));
}

TEST_F(SaveRestoreTest, ABackupAtTheRootOfTheStickIsFound)
{
    fillDevices();
    writeSettingFiles();
    const std::string personal = describe("Personal");
    ASSERT_EQ(runSave(), "ok");
    for (const auto& file : fs::directory_iterator(root / "PC_CARD" / "Backup")) {
        fs::rename(file.path(), root / "PC_CARD" / file.path().filename());
    }
    // fs::remove throws on a folder that is not empty, so this also checks that every file was
    // moved to the root of the stick.
    fs::remove(root / "PC_CARD" / "Backup");
    changeDevices();
    EXPECT_EQ(runRestore(), "ok") << ::testing::PrintToString(errors());
    EXPECT_EQ(describe("Personal"), personal);
    // Although this backup was read from the root of the stick, the answer is expected to be false
    // again once the restore is over.
    EXPECT_FALSE(AUC::isBackupAtRoot());
}

TEST_F(SaveRestoreTest, WithoutAStickTheSaveFailsAtOnceAndTheRestoreAfterTwentyOneChecks)
{
    fillDevices();
    fs::remove_all(root / "PC_CARD");
    EXPECT_EQ(runSave(), "failed 1");
    // The save must not create the stick's folder itself, or a missing stick would look like an
    // empty one afterwards.
    EXPECT_FALSE(fs::exists(root / "PC_CARD"));

    ReportRecorder reports;
    auc.run([&] { restore->start(&reports); });
    const auto retries = [&] {
        std::uint32_t count = 0;
        auc.run([&] { count = restore->getRetryCount(); });
        return count;
    };
    // About a second (100 ticks) between two checks.
    const auto ticksToNextCheck = [&] {
        // Steps one tick at a time until the retry count moves and returns the ticks that took. If
        // the count never moves it gives up after 200, about two intervals.
        const std::uint32_t before = retries();
        int ticks = 0;
        const auto changed = [&] {
            // The worker handles a tick on its own thread, so the new count may show a little
            // late. Three short polls per tick give it time; the bounds of 99 to 102 below leave
            // room for a tick stepped too many.
            for (int poll = 0; poll < 3; ++poll) {
                if (retries() != before) return true;
                std::this_thread::sleep_for(1ms);
            }
            return false;
        };
        while (!changed() && ticks < 200) {
            step(1);
            ++ticks;
        }
        return ticks;
    };
    // The first check comes with the start, without a tick. The loop then sees checks 2 to 20, one
    // interval apart, with no report in between.
    ASSERT_TRUE(testing_support::eventually([&] { return retries() == 1; }));
    for (std::uint32_t check = 2; check <= 20; ++check) {
        const int ticks = ticksToNextCheck();
        EXPECT_GE(ticks, 99);
        EXPECT_LE(ticks, 102);
        EXPECT_EQ(retries(), check);
        EXPECT_TRUE(reports.reports().empty());
    }
    // The 21st check ends the run without raising the count, which stays at 20. The helper
    // therefore sees no change and returns its limit of 200, so only a lower bound can be tested
    // here.
    const int last = ticksToNextCheck();
    EXPECT_GE(last, 99);
    EXPECT_EQ(reports.await(), "failed 1") << "the 21st check fails the restore";
    EXPECT_EQ(retries(), 20u);

    // A stick put in during the checks lets the restore go on.
    ReportRecorder again;
    // A new start counts from 1 again, not from the 20 the last run reached.
    auc.run([&] { restore->start(&again); });
    ASSERT_TRUE(testing_support::eventually([&] { return retries() == 1; }));
    fs::create_directories(root / "PC_CARD");
    ticksToNextCheck();
    EXPECT_EQ(again.await(), "failed 2") << "an empty stick holds no backup";
    // The second check found the stick and went on, so it was not counted as a retry. The report
    // changes from 1 to 2 because now the backup is missing, not the stick.
    EXPECT_EQ(retries(), 1u);
}

TEST_F(SaveRestoreTest, AStickRemovedDuringTheWorkEndsItOnceAndTheLateDeviceAnswerIsDropped)
{
    fillDevices();
    writeSettingFiles();
    ASSERT_EQ(runSave(), "ok");
    changeDevices();
    const std::string personal = describe("Personal");
    // The devices answer on their manager's thread, held here until the stick is gone.
    auto& deviceThread = make<thread_manager_testing::OnThread>(SDDI::IDeviceMGR::getInstance()->getManagerThread());
    for (auto* chart : charts()) {
        DeviceThreadHold hold(deviceThread);
        ReportRecorder reports;
        // A failed assertion inside a helper leaves only the helper; this wrapper makes it end the
        // test too, before it waits for things that will not happen.
        ASSERT_NO_FATAL_FAILURE(endEarlyWhileTheDevicesWait(chart, hold, reports));
        hold.release();
        // The task's own report comes later and goes nowhere.
        EXPECT_TRUE(testing_support::eventually([&] { return !isTaskRunning(chart); }));
        // Lets the worker finish what is queued, so a second report caused by the late answer
        // would be in the recorder before the reports are counted.
        auc.flush();
        EXPECT_EQ(reports.reports().size(), 1u);
    }
    // Still the changed state, not the saved one: the restore that ended early had neither erased
    // nor brought back anything here.
    EXPECT_EQ(describe("Personal"), personal);
    // The next run works as ever.
    EXPECT_EQ(runRestore(), "ok") << ::testing::PrintToString(errors());
}

// A start that comes after a run ended early and before its task's late answer waits for that
// answer: the next run starts once, on a task that no longer works.
TEST_F(SaveRestoreTest, AStartBeforeTheLateDeviceAnswerOfARunEndedEarlyWaitsForItAndRunsOnce)
{
    fillDevices();
    writeSettingFiles();
    ASSERT_EQ(runSave(), "ok");
    auto& deviceThread = make<thread_manager_testing::OnThread>(SDDI::IDeviceMGR::getInstance()->getManagerThread());
    for (auto* chart : charts()) {
        DeviceThreadHold hold(deviceThread);
        ReportRecorder ended;
        ASSERT_NO_FATAL_FAILURE(endEarlyWhileTheDevicesWait(chart, hold, ended));
        ReportRecorder next;
        // The old task is still stuck at this point. Only after the release can it answer, and the
        // waiting start then has to lead to one full run.
        auc.run([&] { chart->start(&next); });
        hold.release();
        EXPECT_EQ(next.await(), "ok") << ::testing::PrintToString(errors());
        auc.flush();
        EXPECT_EQ(next.reports().size(), 1u);
        // The late answer belongs to neither recorder: the ended run keeps its single "failed 1",
        // and the new run reports its own "ok" once.
        EXPECT_EQ(ended.reports().size(), 1u);
    }
}

TEST_F(SaveRestoreTest, AVersionOneBackupRestoresItsXmlCataloguesAsNotReadOnly)
{
    fillDevices();
    writeSettingFiles();
    fs::create_directories(root / "PC_CARD" / "Backup");
    // A backup as version 1 wrote it: object-XML catalogues, a version file without the
    // application version.
    auto& task = makeOn<AUC::CAUCDeviceBackup>(auc, auc.thread, 128u);
    for (const char* device : {"Personal", "MyCombination"}) {
        ReportRecorder reports;
        auc.run([&] {
            // The version is set in the same worker job as the start and anew for each device, so
            // the task begins with it whatever the previous run left behind.
            AUC::setCurrentBackupVersion(1);
            task.start(device, &reports);
        });
        ASSERT_EQ(reports.await(), "ok");
    }
    writeFile(backup("AUCVersion.xml"), "<AUCVersion ID=\"1 \"  VERSION=\"0 \">\r\n  <AucVersion>1 </AucVersion>\r\n</AUCVersion>\r\n");
    // Needed because a backup without UserSettings.oba is refused; the other two setting files may
    // be absent.
    fs::copy(root / "UserSettings.oba", backup("UserSettings.oba"));
    EXPECT_TRUE(fs::exists(backup(rootOf("Personal")->getName() + ".xml")));
    changeDevices();
    ASSERT_EQ(runRestore(), "ok") << ::testing::PrintToString(errors());
    const FolderPtr personal = rootOf("Personal");
    const PCC::CCatalogFolder::CNodePtr first = personal->findChild("1");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(device_testing::valueOf(first, kReadOnly), "0");
    // changeDevices removed entry 2, so its return shows that the XML catalogue was really read.
    EXPECT_FALSE(personal->findChild("2").isNull());
}

TEST_F(SaveRestoreTest, ThePersonalEntriesNewObjectIdsArePairedWithTheirOldOnes)
{
    fillDevices();
    writeSettingFiles();
    ASSERT_EQ(runSave(), "ok");
    auto& task = makeOn<AUC::CAUCDeviceRestore>(auc, auc.thread, 128u);
    auto& erase = makeOn<AUC::CAUCDeviceErase>(auc, auc.thread);
    // Runs the two device tasks directly, without the chart. The erase comes first, so the restore
    // fills an emptied device and its pairs come from this one run.
    for (AUC::CAUCDevice* run : {static_cast<AUC::CAUCDevice*>(&erase), static_cast<AUC::CAUCDevice*>(&task)}) {
        ReportRecorder reports;
        auc.run([&] { run->start("Personal", &reports); });
        ASSERT_EQ(reports.await(), "ok");
    }
    std::size_t pairs = 0;
    auc.run([&] { pairs = task.getIdPairs().size(); });
    EXPECT_EQ(pairs, 4u) << "each restored entry got a new id";
}

// A tool may store any bytes as a "Personal" entry: the save leaves that one out, names it, and
// backs up the rest, which a restore brings back.
TEST_F(SaveRestoreTest, AnEntryWhoseContentIsNoProgramIsLeftOutByNameAndTheRestIsBackedUp)
{
    fillDevices();
    writeSettingFiles();
    // What the restore must bring back: everything but the foreign entry.
    std::string kept = describe("Personal");
    // Cuts out one whole line: from the line break before entry 2 up to, but not including, the
    // next one. From "a\n  2 [x]\nb" remains "a\nb". Were it the last line, the failed find would
    // make erase() run to the end of the text.
    const std::size_t line = kept.find("\n  2 [");
    ASSERT_NE(line, std::string::npos) << kept;
    kept.erase(line, kept.find('\n', line + 1) - line);
    const PCC::CCatalogFolder::CNodePtr foreign = rootOf("Personal")->findChild("2");
    ASSERT_FALSE(foreign.isNull());
    // Read with the layout storedBody uses, the first bytes 'r' and 'a' give a name length of 97 *
    // 256 + 114 = 24946, far more than the file holds, so no object header can be found.
    writeFile(root / "PLA" / "Personal" / (std::to_string(foreign->getObjectId()) + ".dat"), "raw bytes of a tool");
    ASSERT_EQ(runSave(), "ok") << ::testing::PrintToString(errors());
    const std::vector<std::string> said = warnings();
    // One warning has to name the entry and say it was left out; the save itself still reports
    // "ok".
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& w) { return w.find("the entry 2 of") != std::string::npos && w.find("left out") != std::string::npos; }),
              1)
        << ::testing::PrintToString(said);

    // Entry 2 is removed here as well, so its absence after the restore shows that the backup did
    // not contain it.
    changeDevices();
    ASSERT_EQ(runRestore(), "ok") << ::testing::PrintToString(errors());
    EXPECT_EQ(describe("Personal"), kept);
}

}  // namespace
