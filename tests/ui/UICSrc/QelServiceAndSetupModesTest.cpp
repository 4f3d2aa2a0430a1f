// The running program: a PC tool brings qel --headless (shipped data) into the service
// sub-mode AdjustmentBalance over the message gateway; the service sub-application selects the
// shipped feed-dog balance stitch and the sewing control loads it, a test command runs the
// sub-mode's standard script (its line comes back), and the setup sub-mode Home selects the
// setup's third page.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/ShaftScripts.h"
#include "messaging/ShippedQel.h"
#include "support/SensorFootTesting.h"

namespace {

using namespace std::chrono_literals;

class QelServiceAndSetupModesTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    static std::string field(const std::string& name, const std::string& value)
    {
        return "<" + name + ">" + value + "</" + name + ">";
    }
    // Sends the message and waits for its acknowledgement.
    void send(const std::string& className, const std::string& fields)
    {
        ASSERT_TRUE(client.sendMessage(3, "<" + className + " ID=\"0 \" VERSION=\"0 \">" + fields + "</" + className + ">"));
        for (;;) {
            const std::optional<std::string> reply = client.readMessageOf(3, 20s);
            ASSERT_TRUE(reply.has_value()) << qel->output();
            if (reply->rfind("OK", 0) == 0) return;
            ASSERT_NE(reply->rfind("ERROR", 0), 0u) << *reply;
            seen.push_back(*reply);
        }
    }
    void subscribe(const std::string& className)
    {
        ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE " + className));
        ASSERT_EQ(client.readMessageOf(3, 20s), std::optional<std::string>("OK"));
    }
    // Whether a message that holds the text comes within the time.
    bool receives(const std::string& text, std::chrono::seconds limit)
    {
        for (const std::string& message : seen) {
            if (message.find(text) != std::string::npos) return true;
        }
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> message = client.readMessageOf(3, 500ms);
            if (message && message->find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Asks for the mode until the program writes the line (a request while the machine still
    // changes its mode is refused).
    bool enter(const std::string& runMode, const std::string& subMode, const std::string& line)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            send("CMsgMACChangeSystemMode", field("RunMode", runMode) + field("SubMode", subMode));
            if (qel->waitForOutput(line, 5s)) return true;
        }
        return false;
    }
    // The part of the output after the first line that holds the text.
    std::string after(const std::string& text) const
    {
        const std::string all = qel->output();
        const std::size_t at = all.find(text);
        return at == std::string::npos ? std::string() : all.substr(at);
    }

    std::vector<std::string> seen;
};

}  // namespace

TEST_F(QelServiceAndSetupModesTest, TheBalanceSubModeLoadsItsTestStitchAndRunsItsScriptAndSetupHomeShowsPage2)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICSrc=4,UICStp=4,MSB=4"},
                                  [](const std::filesystem::path& root) { shaft_scripts::unwatchThreads(root / "ThreadOwnerData.xml"); }));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("mode Sewing::Default", 60s)) << program.output();

    ASSERT_TRUE(enter("2", "1", "mode Service::Idle")) << program.output();
    ASSERT_TRUE(enter("2", "92", "CUICSrcApp: test stitch 1 of SrcFeedDogBalanceStitches selected")) << program.output();
    // The sewing control loads the selected stitch: the load request goes out on the bus.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (after("CUICSrcApp: test stitch 1").find("MsgSewLoadNewCombination") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(after("CUICSrcApp: test stitch 1").find("MsgSewLoadNewCombination"), std::string::npos) << program.output();

    ASSERT_NO_FATAL_FAILURE(subscribe("CMsgCMDOutput"));
    bool started = false;
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
        send("CMsgSRCTestCommand", field("Command", "0"));
        started = program.waitForOutput("CICSrcScriptRunner: run Script: servicescriptsstandard.zip|AdjustmentBalance.xml", 2s);
    }
    ASSERT_TRUE(started) << program.output();
    EXPECT_TRUE(receives("Sew the balance stitches, adjust, then confirm", 20s)) << program.output();

    ASSERT_TRUE(enter("3", "160", "CUICStpApp: page 2")) << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(30s), 0) << program.output() << program.errors();
}
