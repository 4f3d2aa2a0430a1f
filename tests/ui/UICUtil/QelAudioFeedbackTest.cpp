// The running program: in qel --headless on the shipped data a PC tool's script changes the
// feed dog's beep type, whose preview plays; a script's message box is confirmed through the
// touch injection, and the press of its OK button clicks. Both reach the host's audio output
// (the null output when the display runs offscreen) and are traced there.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/CommandTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "../../machine/ShaftScripts.h"

namespace {

namespace fs = std::filesystem;
using namespace command_testing;
using spd_testing::scriptRequest;
using shaft_scripts::succeeded;

std::string le32(std::int32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((std::uint32_t(value) >> (8 * i)) & 0xFF);
    return out;
}

TEST(QelAudioFeedbackTest, ABeepTypePreviewAndAButtonsClickReachTheHostsAudioOutput)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string(),
                                     "--trace", "UUIWin32=4"},
                                    {{"SDL_AUDIODRIVER", ""}});
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(60))) << qel.output() << qel.errors();
    ASSERT_TRUE(tool.awaitAnnounced({2}, false, std::chrono::seconds(60))) << qel.output();
    ASSERT_TRUE(tool.awaitAnnounced({85}, true, std::chrono::seconds(60))) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("qel is up", std::chrono::seconds(60))) << qel.output();

    // The preview of the new beep type, before the change is applied.
    const std::string change = element("CCmdPARChangeParameter", attribute("ParamName", text("QEL_AUDIO_FEED_DOG_BEEP_TYPE")) +
                                                                     "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>2</VARIANT_TYPE>"
                                                                     "<VARIANT_VALUE>6 </VARIANT_VALUE></ParamValue>");
    ASSERT_TRUE(tool.sendMessage(2, scriptRequest(script({change}))));
    ASSERT_TRUE(succeeded(tool.readMessageOf(2, std::chrono::seconds(30)).value_or(""))) << qel.output();
    EXPECT_TRUE(qel.waitForOutput("UUIWin32/Info/Default> CAudioOutputDriver: sound output null", std::chrono::seconds(30)))
        << qel.output();
    EXPECT_TRUE(qel.waitForOutput("UUIWin32/Info/Default> CAudioOutputDriver: sound 6 x1 on null", std::chrono::seconds(30)))
        << qel.output();

    // A box to confirm: its OK button is touched until the box is there and answers.
    const std::string box = element("CCmdUICMessageBox", attribute("BoxType", "3") + attribute("Text", text("Beep?")) +
                                                             attribute("RequestedResult", "1"));
    ASSERT_TRUE(tool.sendMessage(2, scriptRequest(script({box}))));
    // The confirm button of the question page.
    const int okX = 337 + 83 / 2;
    const int okY = 213 + 52 / 2;
    std::optional<std::string> answer;
    for (int attempt = 0; attempt < 100 && !answer; ++attempt) {
        ASSERT_TRUE(tool.sendMonitorMessage(85, le32(1) + le32(1) + le32(okX) + le32(okY)));
        ASSERT_EQ(tool.readMonitorMessageOf(85), le32(0));
        answer = tool.readMessageOf(2, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(answer.has_value()) << qel.output();
    EXPECT_TRUE(succeeded(*answer)) << *answer;
    // The function beep type (shipped 1) of the pressed button.
    EXPECT_TRUE(qel.waitForOutput("UUIWin32/Info/Default> CAudioOutputDriver: sound 1 x1 on null", std::chrono::seconds(30)))
        << qel.output();

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
}

}  // namespace
