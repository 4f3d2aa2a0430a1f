// The running program: qel --headless on the shipped data starts with the display's clock and
// the emulated real-time clock; a PC tool's script writes a time as the clock writes it (BCD to
// "doRtcHour" and "doRtcMinute") and reads it back from the chip's inputs. Nothing at start
// moves the emulated clock.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "machine/ShaftScripts.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/LocalTime.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace shaft_scripts;

std::string toVariable(const std::string& point, const std::string& variable)
{
    return element("CCmdIOPDigitalInputToVariable", attribute("Name", text(point)) + attribute("Variable", text(variable)));
}

}  // namespace

TEST(QelClockTest, TheRealTimeClockKeepsTheBcdTimeTheDisplayWrites)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string()}, {});
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(60))) << qel.output() << qel.errors();
    ASSERT_TRUE(tool.awaitAnnounced({2}, false, std::chrono::seconds(60))) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("qel is up", std::chrono::seconds(60))) << qel.output();

    ASSERT_TRUE(tool.sendMessage(2, spd_testing::scriptRequest(script({toVariable("diRtcHour", "before"), setOutput("doRtcHour", 0x07),
                                                    setOutput("doRtcMinute", 0x45), toVariable("diRtcHour", "hour"),
                                                    toVariable("diRtcMinute", "minute")}))));
    const std::string answer = tool.readMessageOf(2, std::chrono::seconds(30)).value_or("");
    ASSERT_TRUE(succeeded(answer)) << answer << qel.output();
    EXPECT_EQ(variableOf(answer, "before"), 0.0) << answer;
    EXPECT_EQ(variableOf(answer, "hour"), 0x07) << answer;
    EXPECT_EQ(variableOf(answer, "minute"), 0x45) << answer;

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
    EXPECT_EQ(qel.output().find("/Error/"), std::string::npos) << qel.output();
    EXPECT_FALSE(host::Registry(registryFile).readValue32(host::kClockKey, host::kClockOffsetValue).has_value())
        << "nothing set the time";
}
