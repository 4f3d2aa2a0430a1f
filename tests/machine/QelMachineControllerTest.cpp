// The running program on its shipped data: qel --headless goes through every system step into
// its first mode, and a PC tool changes the mode through the message gateway; mode numbers the
// system has no mode for are refused and the program runs on.
#include "support/SensorFootTesting.h"
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/QelProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace spd_testing;
namespace fs = std::filesystem;

constexpr std::uint8_t kGateway = 3;

std::string changeRequest(std::int32_t runMode, std::int32_t subMode)
{
    return "<CMsgMACChangeSystemMode ID=\"0 \"  VERSION=\"0 \"><RunMode>" + std::to_string(runMode) +
           "</RunMode><SubMode>" + std::to_string(subMode) + "</SubMode></CMsgMACChangeSystemMode>";
}

// The next message of the class on the gateway, skipping replies and other classes.
std::optional<std::string> nextOf(SpdClient& tool, const std::string& className)
{
    for (;;) {
        std::optional<std::string> message = tool.readMessageOf(kGateway, 20s);
        if (!message) return std::nullopt;
        if (message->rfind("<" + className + " ", 0) == 0) return message;
    }
}

bool carriesMode(const std::string& message, std::int32_t runMode, std::int32_t subMode)
{
    return message.find("<RunMode>" + std::to_string(runMode) + " </RunMode>") != std::string::npos &&
           message.find("<SubMode>" + std::to_string(subMode) + " </SubMode>") != std::string::npos;
}

TEST(QelMachineControllerTest, TheProgramEntersSewingAndAToolChangesTheModeThroughTheGateway)
{
    testing_support::TemporaryFolder home("qel-mac");
    const fs::path data = home.path() / "data";
    fs::copy(QEL_SHIPPED_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path registry = home.path() / "registry";
    const std::uint16_t port = freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registry).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    // Without the sensor foot the machine starts in Sewing.
    ASSERT_TRUE(testing_support::withoutSensorFoot(registry));

    testing_support::QelProcess qel({"--headless", "--data", data.string(), "--registry", registry.string(), "--trace",
                                     "SYM=4", "--trace", "MAC=4"},
                                    {{"HOME", home.path().string()}});
    ASSERT_TRUE(qel.waitForOutput("MAC/Info/Default> Switching to mode 'Sewing'", 60s)) << qel.output() << qel.errors();
    ASSERT_TRUE(qel.waitForOutput("SYM/Info/Master> ******** Entering Sewing *********")) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("SYM/Info/Master> ********** Start ***********")) << qel.output();
    // The change to Sewing ends after the start step: a request before that is refused.
    ASSERT_TRUE(qel.waitForOutput("MAIN/Info/Default> mode Sewing::Default", 30s)) << qel.output();
    EXPECT_EQ(qel.output().find("No Modemaster set"), std::string::npos);
    EXPECT_EQ(qel.output().find("Fatal Error"), std::string::npos);

    SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, 30s)) << qel.output() << qel.errors();
    ASSERT_TRUE(tool.awaitAnnounced({kGateway})) << qel.output();
    for (const char* subscription : {"SUBSCRIBE CMsgMACSystemModeChanged", "SUBSCRIBE CMsgMACRequestedSystemModeNotSet"}) {
        ASSERT_TRUE(tool.sendMessage(kGateway, subscription));
        // A notice of the first subscription may come before the second one's reply.
        std::optional<std::string> reply = tool.readMessageOf(kGateway, 20s);
        while (reply && reply->rfind("<CMsgMAC", 0) == 0) reply = tool.readMessageOf(kGateway, 20s);
        EXPECT_EQ(reply, std::optional<std::string>("OK"));
    }

    // Numbers without a mode come back refused.
    const std::pair<std::int32_t, std::int32_t> refused[] = {{7, 0}, {99, 0}, {-1, 0}, {0, 170}, {2, 1000}};
    for (const auto& [runMode, subMode] : refused) {
        SCOPED_TRACE(std::to_string(runMode) + "," + std::to_string(subMode));
        ASSERT_TRUE(tool.sendMessage(kGateway, changeRequest(runMode, subMode)));
        const std::optional<std::string> answer = nextOf(tool, "CMsgMACRequestedSystemModeNotSet");
        ASSERT_TRUE(answer.has_value()) << qel.output();
        EXPECT_TRUE(carriesMode(*answer, runMode, subMode)) << *answer;
    }
    // The program runs on and takes a mode it has.
    ASSERT_TRUE(tool.sendMessage(kGateway, changeRequest(2, 1)));
    // A notice of the mode the start-up left may still be on its way.
    std::optional<std::string> entered = nextOf(tool, "CMsgMACSystemModeChanged");
    while (entered && carriesMode(*entered, 0, 0)) entered = nextOf(tool, "CMsgMACSystemModeChanged");
    ASSERT_TRUE(entered.has_value()) << qel.output();
    EXPECT_TRUE(carriesMode(*entered, 2, 1)) << *entered;
    ASSERT_TRUE(qel.waitForOutput("SYM/Info/Master> ******** Entering Service::Idle *********")) << qel.output();

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(30s), 0) << qel.output() << qel.errors();
    EXPECT_TRUE(qel.errors().empty()) << qel.errors();
    EXPECT_EQ(qel.output().find("Assertion failed"), std::string::npos);
}

}  // namespace
