// The running program: a PC tool runs a script in qel --headless on the shipped data that asks
// the user to confirm a box, sees the box's page in a snapshot of the display, touches its
// confirm button through the touch injection, and the script ends successfully; a box asked
// for over the message gateway shows the page of its unit test's golden picture and answers on
// the gateway.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "DisplaySnapshot.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "commands/CSI/CCommandScriptInterpreter.h"
#include "commands/CommandTesting.h"
#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "support/QelProcess.h"

namespace {

using namespace command_testing;
using namespace std::chrono_literals;

using display_snapshot::pixel;
using display_snapshot::snapshot;

// The buttons of the box's pages on the 480 x 272 display.
constexpr int kConfirmX = 337 + 83 / 2, kConfirmY = 213 + 52 / 2;
constexpr int kCancelOnlyX = 337 + 83 / 2, kCancelOnlyY = 213 + 52 / 2;

// qel on the shipped data, up, with a tool that runs scripts and takes snapshots.
void startForBoxes(spd_testing::ShippedQel& run)
{
    ASSERT_NO_FATAL_FAILURE(run.start());
    ASSERT_TRUE(run.client.awaitAnnounced({2, 3}, false, 60s)) << run.qel->output();
    ASSERT_TRUE(run.client.awaitAnnounced({85}, true, 60s)) << run.qel->output();
    ASSERT_TRUE(run.qel->waitForOutput("qel is up", 60s)) << run.qel->output();
}

// Sends the script to the interpreter as a remote script.
bool sendScript(spd_testing::SpdClient& tool, const std::string& command)
{
    return tool.sendMessage(2, spd_testing::scriptRequest(command));
}

// The top 480 x 272 of a snapshot against the golden picture of the message-box tests.
::testing::AssertionResult topMatches(spd_testing::SpdClient& tool, const std::string& golden)
{
    const std::optional<std::string> pixels = snapshot(tool);
    if (!pixels || pixels->size() < std::size_t(480) * 272 * 4) return ::testing::AssertionFailure() << "no snapshot";
    std::vector<COLORVAL> image(std::size_t(480) * 272);
    std::memcpy(image.data(), pixels->data(), image.size() * 4);
    return testing_support::matchesGolden(image.data(), 480, 272, 480, testing_support::goldenFile("ui/UICZorva", golden));
}

// Whether the top of the display shows the golden picture within ten seconds.
::testing::AssertionResult becomes(spd_testing::SpdClient& tool, const std::string& golden)
{
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    for (int attempt = 0; attempt < 100; ++attempt) {
        last = topMatches(tool, golden);
        if (last) return last;
        std::this_thread::sleep_for(100ms);
    }
    return last;
}

// The tool hears the boxes' results on the gateway.
void subscribeToResults(spd_testing::SpdClient& tool)
{
    ASSERT_TRUE(tool.sendMessage(3, "SUBSCRIBE CMsgUICMessageBoxResult"));
    ASSERT_EQ(tool.readMessageOf(3, 20s), std::optional<std::string>("OK"));
}

// A box of BoxType 2, the cancel-only page, asked for on the gateway.
bool askForCancelOnlyBox(spd_testing::SpdClient& tool)
{
    return tool.sendMessage(3, "<CMsgUICMessageBoxShow ID=\"0 \" VERSION=\"0 \"><BoxType>2 </BoxType>"
                               "<Text>\"Please wait.\"</Text></CMsgUICMessageBoxShow>");
}

// The next box result on the gateway (subscribed by the test) within 20 s.
std::optional<std::string> boxResult(spd_testing::SpdClient& tool)
{
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        std::optional<std::string> text = tool.readMessageOf(3, 500ms);
        if (text && text->rfind("<CMsgUICMessageBoxResult ", 0) == 0) return text;
    }
    return std::nullopt;
}

TEST(QelMessageBoxTest, AScriptsConfirmBoxIsSeenAndConfirmedThroughTheDisplay)
{
    spd_testing::ShippedQel run;
    ASSERT_NO_FATAL_FAILURE(startForBoxes(run));
    testing_support::QelProcess& qel = *run.qel;
    spd_testing::SpdClient& tool = run.client;

    const std::string command = script({element("CCmdUICMessageBox", attribute("BoxType", "3") +
                                                                         attribute("Text", text("Delete the combination?")) +
                                                                         attribute("RequestedResult", "1"))});
    ASSERT_TRUE(sendScript(tool, command));
    // The question page, as its unit test draws it.
    ASSERT_TRUE(becomes(tool, "msgbox-question")) << qel.output();
    const std::optional<std::string> shown = snapshot(tool);
    ASSERT_TRUE(shown.has_value());

    EXPECT_TRUE(display_snapshot::touch(tool, kConfirmX, kConfirmY));
    const std::optional<std::string> answer = tool.readMessageOf(2, 30s);
    ASSERT_TRUE(answer.has_value()) << qel.output();
    EXPECT_NE(answer->find(CSI::CCommandScriptInterpreter::kSucceeded), std::string::npos) << *answer;

    // The box is gone: its confirm button's place no longer shows the button.
    const int x = kConfirmX - 30, y = kConfirmY - 20;
    bool gone = false;
    for (int attempt = 0; attempt < 100 && !gone; ++attempt) {
        const std::optional<std::string> after = snapshot(tool);
        gone = after && pixel(*after, x, y) != pixel(*shown, x, y);
        if (!gone) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(gone);

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(20s), 0) << qel.output() << qel.errors();
}

// A box whose text names a help page shows the shipped page through the HTML panel: lines of
// the page's text in the message field, not the page's name.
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

    // The rows of the message field (73, 32, 334 x 177) that hold dark (text) pixels.
    int textRows = 0;
    for (int attempt = 0; attempt < 100 && textRows < 30; ++attempt) {
        const std::optional<std::string> pixels = snapshot(tool);
        ASSERT_TRUE(pixels.has_value()) << qel.output();
        textRows = 0;
        for (int y = 32; y < 32 + 177; ++y) {
            bool dark = false;
            for (int x = 73; x < 73 + 334 && !dark; ++x) {
                const std::uint32_t p = pixel(*pixels, x, y);
                dark = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96;
            }
            textRows += dark ? 1 : 0;
        }
        if (textRows < 30) std::this_thread::sleep_for(100ms);
    }
    // The page's title and its sentence over several lines; its name alone is one line.
    EXPECT_GE(textRows, 30) << qel.output();
    EXPECT_EQ(qel.output().find("Failed to load HTM-Page"), std::string::npos) << qel.output();
    EXPECT_EQ(qel.output().find("not found"), std::string::npos) << qel.output();

    EXPECT_TRUE(display_snapshot::touch(tool, kConfirmX, kConfirmY));
    const std::optional<std::string> answer = tool.readMessageOf(2, 30s);
    ASSERT_TRUE(answer.has_value()) << qel.output();
    EXPECT_NE(answer->find(CSI::CCommandScriptInterpreter::kSucceeded), std::string::npos) << *answer;
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(20s), 0) << qel.output() << qel.errors();
}

// A PC tool asks for a box of BoxType 2 on the message gateway: the display shows the
// cancel-only page, and its button answers on the gateway with Result 0.
TEST(QelMessageBoxTest, AToolsBoxShowsTheCancelOnlyPageAndItsButtonAnswersIt)
{
    spd_testing::ShippedQel run;
    ASSERT_NO_FATAL_FAILURE(startForBoxes(run));
    testing_support::QelProcess& qel = *run.qel;
    spd_testing::SpdClient& tool = run.client;

    ASSERT_NO_FATAL_FAILURE(subscribeToResults(tool));
    ASSERT_TRUE(askForCancelOnlyBox(tool));
    ASSERT_TRUE(becomes(tool, "msgbox-cancel-only")) << qel.output();

    EXPECT_TRUE(display_snapshot::touch(tool, kCancelOnlyX, kCancelOnlyY));
    const std::optional<std::string> result = boxResult(tool);
    ASSERT_TRUE(result.has_value()) << qel.output();
    EXPECT_NE(result->find("<Result>0"), std::string::npos) << *result;

    // A close by the answered box's id afterwards finds no box.
    const std::size_t id = result->find("<BoxId>");
    ASSERT_NE(id, std::string::npos) << *result;
    const std::string boxId = result->substr(id + 7, result->find('<', id + 7) - id - 7);
    ASSERT_TRUE(tool.sendMessage(3, "<CMsgUICMessageBoxClose ID=\"0 \" VERSION=\"0 \"><BoxId>" + boxId +
                                    "</BoxId></CMsgUICMessageBoxClose>"));
    ASSERT_TRUE(askForCancelOnlyBox(tool));
    EXPECT_TRUE(becomes(tool, "msgbox-cancel-only")) << qel.output();

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(20s), 0) << qel.output() << qel.errors();
}

// With a tool's box on the display, context help is asked for, a tap shows a help page over the
// box and its close button ends the help: the box is drawn where it was and its button answers.
TEST(QelMessageBoxTest, ABoxUnderAClosedHelpPageIsDrawnAndTouchedWhereItWas)
{
    spd_testing::ShippedQel run;
    ASSERT_NO_FATAL_FAILURE(startForBoxes(run));
    testing_support::QelProcess& qel = *run.qel;
    spd_testing::SpdClient& tool = run.client;

    ASSERT_NO_FATAL_FAILURE(subscribeToResults(tool));
    ASSERT_TRUE(askForCancelOnlyBox(tool));
    ASSERT_TRUE(becomes(tool, "msgbox-cancel-only")) << qel.output();
    const std::optional<std::string> box = snapshot(tool);
    ASSERT_TRUE(box.has_value());

    ASSERT_TRUE(tool.sendMessage(3, "<CMsgVFMVirtualFunction ID=\"0 \" VERSION=\"0 \"><FunctionId>39 </FunctionId>"
                                    "</CMsgVFMVirtualFunction>"));
    // The help overlay, then the page of the tapped element, then its close button.
    const auto changedFrom = [&](const std::string& before) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::optional<std::string> now = snapshot(tool);
            if (now && now->substr(0, std::size_t(480) * 272 * 4) != before.substr(0, std::size_t(480) * 272 * 4)) return *now;
            std::this_thread::sleep_for(100ms);
        }
        return std::string();
    };
    const std::string overlay = changedFrom(*box);
    ASSERT_FALSE(overlay.empty()) << qel.output();
    ASSERT_TRUE(display_snapshot::touch(tool, 240, 120));
    const std::string page = changedFrom(overlay);
    ASSERT_FALSE(page.empty()) << qel.output();
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(display_snapshot::touch(tool, 423 + 26, 3 + 26));
    EXPECT_TRUE(becomes(tool, "msgbox-cancel-only")) << qel.output();

    EXPECT_TRUE(display_snapshot::touch(tool, kCancelOnlyX, kCancelOnlyY));
    const std::optional<std::string> result = boxResult(tool);
    EXPECT_TRUE(result.has_value()) << qel.output();
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(20s), 0) << qel.output() << qel.errors();
}

}  // namespace
