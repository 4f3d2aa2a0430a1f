// The running program: a PC tool asks for setup's home over the message gateway and touches its
// way through the machine settings to the factory reset, which deletes the personal programs
// too, and to the save of the user settings, which the update
// controller writes to the card's backup folder; after a setting is changed and saved, the
// restore puts the saved settings back, in the running machine and for the next start.
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/FileAccessTesting.h"
#include "support/GoldenImage.h"
#include "support/ScopedOSService.h"
#include "ui/UICStp/StoredPrograms.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kOpsSecuring = 579;  // SEW_SECURING_STITCH_IN_LINE_AMOUNT_ON_DEMAND

class QelSetupOperationsTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Whether within the time a snapshot shows the golden picture in the 64 x 64 square at (x, y).
    bool squareShows(int x, int y, const std::string& golden, int attempts)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && pixels->size() >= 480 * 272 * 4) {
                std::vector<COLORVAL> image(480 * 272);
                std::memcpy(image.data(), pixels->data(), image.size() * 4);
                if (testing_support::matchesGolden(image.data() + y * 480 + x, 64, 64, 480,
                                                   testing_support::goldenFile("ui/UICZorva", golden))) {
                    return true;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    bool askForHome() { return qel_display::askForSetupHome(client, *qel); }
    // The link up, the snapshot service there and the machine in its first mode.
    void awaitFirstMode()
    {
        ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    }
    // Setup's home, and its setup tile once the window shows home: the setup pages.
    void openSetupPages()
    {
        ASSERT_TRUE(askForHome()) << qel->output();
        ASSERT_TRUE(until("CUICStpApp: page 2", 1)) << qel->output();
        const std::size_t pages = count("CUICStpApp: page 0");
        ASSERT_TRUE(touchFor(240, 68, "Idle")) << qel->output();
        ASSERT_TRUE(until("CUICStpApp: page 0", pages + 1)) << qel->output();
        std::this_thread::sleep_for(500ms);
    }
    // Touches and waits for the machine's switch to the setup sub-mode.
    bool touchFor(int x, int y, const std::string& subMode)
    {
        const std::size_t seen = count(switchTo(subMode));
        return display_snapshot::touch(client, x, y) && switchedAgain(subMode, seen);
    }
    // Whether within 20 s the machine switches to the sub-mode once more than the times seen.
    bool switchedAgain(const std::string& subMode, std::size_t seen)
    {
        for (int i = 0; i < 200; ++i) {
            if (count(switchTo(subMode)) > seen) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Whether within 20 s the output holds the line that many times.
    bool until(const std::string& line, std::size_t times)
    {
        for (int i = 0; i < 200; ++i) {
            if (count(line) >= times) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    static std::string switchTo(const std::string& subMode) { return "Switching to mode 'Setup::" + subMode + "'"; }
    std::size_t count(const std::string& line)
    {
        const std::string output = qel->output();
        std::size_t n = 0;
        for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(QelSetupOperationsTest, TheSaveWritesTheBackupAndTheRestorePutsTheSavedSettingsBackAlsoAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,UICStp=4,MAC=4,AUC=4"}));
    ASSERT_NO_FATAL_FAILURE(awaitFirstMode());
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, kOpsSecuring, 0)));
    EXPECT_EQ(spd_testing::announcedValue(client, kOpsSecuring), "4") << qel->output();

    // Then the machine settings, the service deck and the update page.
    ASSERT_NO_FATAL_FAILURE(openSetupPages());
    // The machine stays idle on these pages.
    for (auto [x, y] : {std::pair{240, 208}, std::pair{240, 208}, std::pair{90, 100}}) {
        ASSERT_TRUE(display_snapshot::touch(client, x, y));
        std::this_thread::sleep_for(1500ms);
    }
    // The update page's tabs: its save button takes the touch.
    ASSERT_TRUE(qel_display::showsAreaOf(client, "setup-update-shipped", 8, 8, 198, 30)) << qel->output();
    const std::filesystem::path backup = folder.root / "PC_CARD" / "Backup";
    std::filesystem::remove_all(backup);
    // The save starts by itself, shows its confirm mark and goes back to the update page.
    const std::size_t idle = count(switchTo("Idle"));
    ASSERT_TRUE(touchFor(354, 166, "SaveUserSettings")) << qel->output();
    EXPECT_TRUE(squareShows(397, 133, "setup-save-done-shipped", 100)) << qel->output();
    EXPECT_TRUE(switchedAgain("Idle", idle)) << qel->output();
    EXPECT_TRUE(std::filesystem::exists(backup) && !std::filesystem::is_empty(backup)) << qel->output();

    // A new number of securing stitches, saved; then the restore puts the saved settings back.
    const std::filesystem::path settings = folder.root / "UserSettings.oba";
    const std::string saved = testing_support::readFile(settings);
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(3, kOpsSecuring, 7)));
    EXPECT_EQ(spd_testing::announcedValue(client, kOpsSecuring), "7") << qel->output();
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(5, 0, 0)));
    bool changed = false;
    for (int i = 0; i < 100 && !changed; ++i) {
        std::this_thread::sleep_for(100ms);
        changed = testing_support::readFile(settings) != saved;
    }
    ASSERT_TRUE(changed) << qel->output();
    const std::size_t idleAgain = count(switchTo("Idle"));
    ASSERT_TRUE(touchFor(354, 218, "RestoreUserSettings")) << qel->output();
    EXPECT_TRUE(squareShows(397, 184, "setup-restore-done-shipped", 100)) << qel->output();
    EXPECT_TRUE(switchedAgain("Idle", idleAgain)) << qel->output();
    EXPECT_EQ(testing_support::readFile(settings), saved);
    // The running machine takes the saved number back, and so does the next start.
    EXPECT_EQ(spd_testing::announcedValue(client, kOpsSecuring), "4") << qel->output();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
    ASSERT_NO_FATAL_FAILURE(restart());
    // The parameter context too: a request sent before it is announced is lost.
    ASSERT_TRUE(client.awaitAnnounced({1, 3}, false, 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, kOpsSecuring, 0)));
    EXPECT_EQ(spd_testing::announcedValue(client, kOpsSecuring), "4") << qel->output();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}

TEST_F(QelSetupOperationsTest, TheFactoryResetOfTheMachineSettingsDeletesThePersonalProgramsToo)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,UICStp=4,MAC=4"}, [](const std::filesystem::path& root) {
        ScopedOSService os;
        stored_programs::store(root, "Personal", {{"p1", "", false}, {"p2", "a", false}});
        stored_programs::store(root, "MyCombination", {{"c1", "", true}});
    }));
    ASSERT_NO_FATAL_FAILURE(awaitFirstMode());
    ASSERT_NO_FATAL_FAILURE(openSetupPages());
    // The machine settings, their factory reset tile, and its confirm button.
    for (auto [x, y] : {std::pair{240, 208}, std::pair{90, 208}, std::pair{398, 221}}) {
        ASSERT_TRUE(display_snapshot::touch(client, x, y));
        std::this_thread::sleep_for(1500ms);
    }
    EXPECT_TRUE(until("CUIActionStpDeletePersonalSewingProgram: delete, scope 12", 1)) << qel->output();
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = stored_programs::contents(folder.root, "Personal").empty() && stored_programs::contents(folder.root, "MyCombination").empty();
        if (!gone) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(gone) << qel->output();
    EXPECT_EQ(count("Catalog busy, request refused"), 0u) << qel->output();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}
