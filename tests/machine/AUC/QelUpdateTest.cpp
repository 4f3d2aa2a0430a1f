// The software update in the running program, over real restarts: a PC tool opens the sub-mode
// "UploadSoftware" and starts the save; qel ends with exit code 75 for its restart, starts by
// itself into the automatic restore, which brings the user's programs back, ends again, and
// shows the update's outcome once at the next start. The harness watches the update status in
// the EEPROM file and the exit codes. A backup that keeps failing is given up after three starts.
#include "support/SensorFootTesting.h"
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "AucTesting.h"
#include "machine/AUC/CAutomaticUpdateController.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/QelProcess.h"

using namespace auc_testing;
using namespace spd_testing;
namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kGateway = 3;
constexpr int kRestart = AUC::CAutomaticUpdateController::kRestartExitCode;

class QelUpdateTest : public AucTest {
protected:
    void SetUp() override
    {
        AucTest::SetUp();
        fs::copy(QEL_SHIPPED_DATA_DIR, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        registry = base / "registry";
        port = freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registry).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        // Without the sensor foot the machine starts in Sewing.
        ASSERT_TRUE(testing_support::withoutSensorFoot(registry));
        // The devices are read again from their files after each run of the program.
        PLA::CPersistenceDevice::destroyDevices();
    }
    void reopenDevices()
    {
        PLA::CPersistenceDevice::destroyDevices();
        PLA::CPersistenceDevice::createDevices();
    }
    std::vector<std::string> arguments() const
    {
        return {"--headless", "--data", root.string(), "--registry", registry.string(), "--trace", "AUC=4", "--trace", "SYM=4"};
    }
    std::unique_ptr<testing_support::QelProcess> launch()
    {
        return std::make_unique<testing_support::QelProcess>(arguments(),
                                                             std::map<std::string, std::string>{{"HOME", base.string()}});
    }
    // EEPROM field 1: the update status.
    std::int32_t updateStatus()
    {
        const std::string image = testing_support::readFile(root / "EEPROM");
        if (image.size() < 16) return -1;
        std::int32_t value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(image[12 + i]);
        return value;
    }
    // Opens the update sub-mode from a PC tool and starts its task (twice when asked).
    void startUpload(testing_support::QelProcess& qel, int starts = 1)
    {
        ASSERT_TRUE(qel.waitForOutput("SYM/Info/Master> ********** Start ***********", 60s)) << qel.output();
        tool = std::make_unique<SpdClient>();
        ASSERT_TRUE(tool->connectWithin(port, 30s)) << qel.output();
        ASSERT_TRUE(tool->awaitAnnounced({kGateway}));
        for (const char* subscription : {"SUBSCRIBE CMsgMACSystemModeChanged", "SUBSCRIBE CMsgMACRequestedSystemModeNotSet"}) {
            ASSERT_TRUE(tool->sendMessage(kGateway, subscription));
        }
        const std::string request = "<CMsgMACChangeSystemMode ID=\"0 \"  VERSION=\"0 \"><RunMode>3</RunMode>"
                                    "<SubMode>139</SubMode></CMsgMACChangeSystemMode>";
        ASSERT_TRUE(tool->sendMessage(kGateway, request));
        // The task takes starts once every package has entered the mode; a request that came
        // while the start-up still chose its first mode is refused and asked again.
        for (int refusals = 0;;) {
            const std::optional<std::string> message = tool->readMessageOf(kGateway, 30s);
            ASSERT_TRUE(message.has_value()) << qel.output();
            if (message->rfind("<CMsgMACSystemModeChanged ", 0) == 0 &&
                message->find("<SubMode>139 </SubMode>") != std::string::npos) {
                break;
            }
            if (message->rfind("<CMsgMACRequestedSystemModeNotSet ", 0) == 0) {
                ASSERT_LT(++refusals, 50) << qel.output();
                std::this_thread::sleep_for(200ms);
                ASSERT_TRUE(tool->sendMessage(kGateway, request));
            }
        }
        for (int i = 0; i < starts; ++i) {
            ASSERT_TRUE(tool->sendMessage(kGateway, "<CMsgSRCTestCommand ID=\"0 \"  VERSION=\"0 \"><Command>0</Command>"
                                                   "</CMsgSRCTestCommand>"));
            std::optional<std::string> reply = tool->readMessageOf(kGateway, 20s);
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->rfind("OK", 0), 0u) << *reply;
        }
    }
    static void endsCleanly(testing_support::QelProcess& qel)
    {
        qel.signal(SIGTERM);
        EXPECT_EQ(qel.waitForExit(30s), 0) << qel.output() << qel.errors();
        EXPECT_EQ(qel.output().find("Assertion failed"), std::string::npos);
    }
    void setUpdateStatus(std::int32_t status)
    {
        std::string image = testing_support::readFile(root / "EEPROM");
        ASSERT_GE(image.size(), 16u);
        for (int i = 0; i < 4; ++i) image[12 + i] = static_cast<char>((static_cast<std::uint32_t>(status) >> (8 * i)) & 0xFF);
        testing_support::writeFile(root / "EEPROM", image);
    }
    // The temporary files of stores left in the data folder (".<name>.<pid>.<n>.tmp").
    std::vector<std::string> temporaryFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 5 && name[0] == '.' && name.ends_with(".tmp")) found.push_back(entry.path().string());
        }
        return found;
    }
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t found = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
        return found;
    }

    fs::path registry;
    std::uint16_t port = 0;
    std::unique_ptr<SpdClient> tool;
};

TEST_F(QelUpdateTest, TheUpdateSavesRestartsRestoresRestartsAndTellsTheUserOnce)
{
    PLA::CPersistenceDevice::createDevices();
    fillDevices();
    const std::string personal = describe("Personal");
    const std::string combination = describe("MyCombination");
    PLA::CPersistenceDevice::destroyDevices();

    {
        auto qel = launch();
        startUpload(*qel);
        EXPECT_EQ(qel->waitForExit(60s), kRestart) << qel->output() << qel->errors();
        EXPECT_NE(qel->output().find("rebootSystem()"), std::string::npos);
    }
    // Every store in flight was finished or abandoned whole before the restart.
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(updateStatus(), 1);
    EXPECT_TRUE(fs::exists(root / "PC_CARD" / "Backup" / "AUCVersion.xml"));
    EXPECT_TRUE(fs::exists(root / "PC_CARD" / "Backup" / "UserSettings.oba"));

    // What the new software found changed: the restore must bring the old state back.
    reopenDevices();
    remove("Personal", rootOf("Personal"), "2");
    remove("MyCombination", rootOf("MyCombination"), "A");
    PLA::CPersistenceDevice::destroyDevices();
    {
        auto qel = launch();
        ASSERT_TRUE(qel->waitForOutput("******** Entering Setup::AutomaticUpdateRestoreUserSettings *********", 60s))
            << qel->output();
        EXPECT_EQ(qel->waitForExit(60s), kRestart) << qel->output() << qel->errors();
        EXPECT_EQ(qel->output().find("Welcome screen"), std::string::npos);
    }
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(updateStatus(), 5);
    reopenDevices();
    EXPECT_EQ(describe("Personal"), personal);
    EXPECT_EQ(describe("MyCombination"), combination);
    PLA::CPersistenceDevice::destroyDevices();

    {
        auto qel = launch();
        ASSERT_TRUE(qel->waitForOutput("QEL_UPD_UPDATE_SUCCEEDED", 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("setEEPROMUpdateStatus( eUS_UpToDate)")) << qel->output();
        endsCleanly(*qel);
        // Told once by the update; a box still on its way at the end is traced by the UI too.
        EXPECT_EQ(count(qel->output(), "(type 0): QEL_UPD_"), 1u) << qel->output();
    }
    EXPECT_EQ(updateStatus(), 0);
    {
        auto qel = launch();
        ASSERT_TRUE(qel->waitForOutput("SYM/Info/Master> ********** Start ***********", 60s)) << qel->output();
        endsCleanly(*qel);
        EXPECT_EQ(qel->output().find("QEL_UPD_"), std::string::npos) << qel->output();
    }
    EXPECT_EQ(updateStatus(), 0);
}

TEST_F(QelUpdateTest, ABackupThatFailsThreeRestoresIsGivenUpAndTheUserIsToldOnce)
{
    PLA::CPersistenceDevice::createDevices();
    fillDevices();
    const std::string personal = describe("Personal");
    PLA::CPersistenceDevice::destroyDevices();
    {
        auto qel = launch();
        // A second start while the save runs is refused; the save goes on.
        startUpload(*qel, 2);
        EXPECT_EQ(qel->waitForExit(60s), kRestart) << qel->output() << qel->errors();
        EXPECT_NE(qel->output().find("start refused"), std::string::npos) << qel->output();
    }
    ASSERT_EQ(updateStatus(), 1);
    fs::remove(root / "PC_CARD" / "Backup" / "Sub.bin");
    for (int failure = 1; failure <= 2; ++failure) {
        SCOPED_TRACE(failure);
        auto qel = launch();
        // The box that asks whether to try again comes once the count is stored.
        ASSERT_TRUE(qel->waitForOutput("QEL_UPD_INVALID_FILES", 60s)) << qel->output();
        endsCleanly(*qel);
        EXPECT_EQ(updateStatus(), 2);
    }
    {
        auto qel = launch();
        EXPECT_EQ(qel->waitForExit(60s), kRestart) << qel->output() << qel->errors();
        EXPECT_NE(qel->output().find("setEEPROMUpdateStatus( eUS_RestoreUserdateFailed)"), std::string::npos);
    }
    EXPECT_EQ(updateStatus(), 6);
    {
        auto qel = launch();
        ASSERT_TRUE(qel->waitForOutput("QEL_UPD_RESTORE_FAILED", 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("setEEPROMUpdateStatus( eUS_UpToDate)")) << qel->output();
        endsCleanly(*qel);
    }
    EXPECT_EQ(updateStatus(), 0);
    // Nothing of the user's was erased by the refused restores.
    reopenDevices();
    EXPECT_EQ(describe("Personal"), personal);
}

TEST_F(QelUpdateTest, TheStartShowsAFailedUpdateOnceAndAnUnknownStatusChangesNothing)
{
    {
        auto qel = launch();
        ASSERT_TRUE(qel->waitForOutput("SYM/Info/Master> ********** Start ***********", 60s)) << qel->output();
        endsCleanly(*qel);
    }
    const struct {
        std::int32_t stored;
        const char* shown;
        std::int32_t after;
    } cases[] = {{3, "QEL_UPD_SWUPDATE_FAILED", 0}, {7, "Unknown UpdateStatus: 7 read from EEProm!", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setUpdateStatus(c.stored);
        auto qel = launch();
        ASSERT_TRUE(qel->waitForOutput(c.shown, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("SYM/Info/Master> ******** Entering Sewing *********")) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("SYM/Info/Master> ********** Start ***********")) << qel->output();
        endsCleanly(*qel);
        EXPECT_EQ(updateStatus(), c.after);
    }
}

TEST_F(QelUpdateTest, TheRunScriptStartsQelAgainAfterEachRestartOfTheUpdate)
{
    PLA::CPersistenceDevice::createDevices();
    fillDevices();
    const std::string personal = describe("Personal");
    PLA::CPersistenceDevice::destroyDevices();
    // The program as it is built: building it here would relink it under the other tests.
    testing_support::QelProcess run(arguments(),
                                    {{"HOME", base.string()},
                                     {"QEL_BUILD_DIR", fs::path(QEL_BINARY).parent_path().string()},
                                     {"QEL_SKIP_BUILD", "1"}},
                                    {"/bin/bash", std::string(QEL_SOURCE_DIR) + "/scripts/run"});
    startUpload(run);
    // Save, restart, restore, restart, and the outcome at the third start of the one script.
    ASSERT_TRUE(run.waitForOutput("QEL_UPD_UPDATE_SUCCEEDED", 120s)) << run.output() << run.errors();
    ASSERT_TRUE(run.waitForOutput("setEEPROMUpdateStatus( eUS_UpToDate)")) << run.output();
    EXPECT_EQ(count(run.errors(), "qel restarts (exit code 75)"), 2u) << run.errors();
    tool.reset();
    run.signal(SIGTERM);
    EXPECT_EQ(run.waitForExit(30s), 0) << run.output() << run.errors();
    EXPECT_EQ(updateStatus(), 0);
    reopenDevices();
    EXPECT_EQ(describe("Personal"), personal);
}

}  // namespace
