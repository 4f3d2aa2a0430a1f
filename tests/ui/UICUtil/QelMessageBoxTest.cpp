// The running program: a PC tool runs a script in qel --headless on the shipped data that asks
// the user to confirm a box, sees the box in a snapshot of the display, touches its OK button
// through the touch injection, and the script ends successfully.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "DisplaySnapshot.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "commands/CSI/CCommandScriptInterpreter.h"
#include "commands/CommandTesting.h"
#include "messaging/ShippedQel.h"
#include "messaging/SpdTesting.h"
#include "support/QelProcess.h"
#include "ui/UICZorva/CUIWinMsgBox.h"

namespace {

using namespace command_testing;
using UICZorva::CUIWinMsgBox;

using display_snapshot::pixel;
using display_snapshot::snapshot;

// qel on the shipped data, up, with a tool that runs scripts and takes snapshots.
void startForBoxes(spd_testing::ShippedQel& run)
{
    ASSERT_NO_FATAL_FAILURE(run.start());
    ASSERT_TRUE(run.client.awaitAnnounced({2}, false, std::chrono::seconds(60))) << run.qel->output();
    ASSERT_TRUE(run.client.awaitAnnounced({85}, true, std::chrono::seconds(60))) << run.qel->output();
    ASSERT_TRUE(run.qel->waitForOutput("qel is up", std::chrono::seconds(60))) << run.qel->output();
}

// Sends the script to the interpreter as a remote script.
bool sendScript(spd_testing::SpdClient& tool, const std::string& command)
{
    char length[16];
    std::snprintf(length, sizeof length, "%10d", static_cast<int>(command.size()));
    return tool.sendMessage(2, "<CSI_Command>" + std::string(length) + command + "</CSI_Command>");
}

TEST(QelMessageBoxTest, AScriptsConfirmBoxIsSeenAndConfirmedThroughTheDisplay)
{
    spd_testing::ShippedQel run;
    ASSERT_NO_FATAL_FAILURE(startForBoxes(run));
    testing_support::QelProcess& qel = *run.qel;
    spd_testing::SpdClient& tool = run.client;

    const std::string command = script({element("CCmdUICMessageBox", attribute("BoxType", "3") +
                                                                         attribute("Text", text("Is the bobbin full?")) +
                                                                         attribute("RequestedResult", "1"))});
    ASSERT_TRUE(sendScript(tool, command));

    // The box: the backdrop over the display and the OK button's face.
    const int okX = CUIWinMsgBox::kOkLeft + CUIWinMsgBox::kButtonWidth / 2;
    const int okY = CUIWinMsgBox::kButtonTop + CUIWinMsgBox::kButtonHeight / 2;
    bool shown = false;
    for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
        const std::optional<std::string> pixels = snapshot(tool);
        ASSERT_TRUE(pixels.has_value()) << qel.output();
        shown = pixel(*pixels, 5, 5) == 0xE8ECF0 &&
                pixel(*pixels, CUIWinMsgBox::kOkLeft + 8, CUIWinMsgBox::kButtonTop + 8) == 0xD8D8D8 &&
                pixel(*pixels, CUIWinMsgBox::kCancelLeft + 8, CUIWinMsgBox::kButtonTop + 8) == 0xD8D8D8;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown) << qel.output();

    EXPECT_TRUE(display_snapshot::touch(tool, okX, okY));
    const std::optional<std::string> answer = tool.readMessageOf(2, std::chrono::seconds(30));
    ASSERT_TRUE(answer.has_value()) << qel.output();
    EXPECT_NE(answer->find(CSI::CCommandScriptInterpreter::kSucceeded), std::string::npos) << *answer;

    // The box is gone.
    const std::optional<std::string> after = snapshot(tool);
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(pixel(*after, 5, 5), 0xE8ECF0u);

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
}

}  // namespace

namespace {

// A box whose text names a help page shows the shipped page through the HTML panel: lines of
// the page's text in the box, not the page's name.
TEST(QelMessageBoxTest, ABoxThatNamesAHelpPageShowsThePage)
{
    spd_testing::ShippedQel run;
    ASSERT_NO_FATAL_FAILURE(startForBoxes(run));
    testing_support::QelProcess& qel = *run.qel;
    spd_testing::SpdClient& tool = run.client;

    const std::string command = script({element("CCmdUICMessageBox", attribute("BoxType", "1") +
                                                                         attribute("Text", text("htm://m27.htm")) +
                                                                         attribute("RequestedResult", "1"))});
    ASSERT_TRUE(sendScript(tool, command));

    // The rows of the box's content area that hold dark (text) pixels, once the box is there.
    const int top = CUIWinMsgBox::kBoxTop + 10;
    const int bottom = CUIWinMsgBox::kButtonTop - 10;
    int textRows = 0;
    for (int attempt = 0; attempt < 100 && textRows < 30; ++attempt) {
        const std::optional<std::string> pixels = snapshot(tool);
        ASSERT_TRUE(pixels.has_value()) << qel.output();
        textRows = 0;
        if (pixel(*pixels, CUIWinMsgBox::kOkLeft + 8, CUIWinMsgBox::kButtonTop + 8) == 0xD8D8D8) {
            for (int y = top; y < bottom; ++y) {
                bool dark = false;
                for (int x = CUIWinMsgBox::kBoxLeft + 10; x < CUIWinMsgBox::kBoxLeft + CUIWinMsgBox::kBoxWidth - 10 && !dark; ++x) {
                    const std::uint32_t p = pixel(*pixels, x, y);
                    dark = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96;
                }
                textRows += dark ? 1 : 0;
            }
        }
        if (textRows < 30) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The page's title and its sentence over several lines; its name alone is one line.
    EXPECT_GE(textRows, 30) << qel.output();
    EXPECT_EQ(qel.output().find("Failed to load HTM-Page"), std::string::npos) << qel.output();
    EXPECT_EQ(qel.output().find("not found"), std::string::npos) << qel.output();

    EXPECT_TRUE(display_snapshot::touch(tool, CUIWinMsgBox::kOkLeft + CUIWinMsgBox::kButtonWidth / 2,
                                        CUIWinMsgBox::kButtonTop + CUIWinMsgBox::kButtonHeight / 2));
    const std::optional<std::string> answer = tool.readMessageOf(2, std::chrono::seconds(30));
    ASSERT_TRUE(answer.has_value()) << qel.output();
    EXPECT_NE(answer->find(CSI::CCommandScriptInterpreter::kSucceeded), std::string::npos) << *answer;
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
}

}  // namespace
