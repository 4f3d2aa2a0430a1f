// The running program: a PC tool brings qel --headless (shipped data) into the service
// sub-mode CalibrateThreadTension with the tension gauge clamped on and starts the test
// through the message gateway; the shipped standard script runs beside the regulator, its
// output line and the responses 1 and then 3 come back, and the line "Successful!" ends it.
// Sub-modes outside the table and an unknown command start nothing and the program runs on.
// In the balance adjustment one start runs the script once, and its responses reach the service
// models on the bus once each.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "machine/ShaftScripts.h"
#include "messaging/ShippedQel.h"
#include "support/SensorFootTesting.h"

namespace {

using namespace std::chrono_literals;

std::string gatewayMessage(const std::string& className, const std::string& fields)
{
    return "<" + className + " ID=\"0 \" VERSION=\"0 \">" + fields + "</" + className + ">";
}
std::string field(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">";
}

class QelServiceTestsTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Sends the message and waits for its reply.
    void send(const std::string& className, const std::string& fields)
    {
        ASSERT_TRUE(client.sendMessage(3, gatewayMessage(className, fields)));
        for (;;) {
            const std::optional<std::string> reply = client.readMessageOf(3, 20s);
            ASSERT_TRUE(reply.has_value()) << qel->output();
            if (reply->rfind("OK", 0) == 0) return;
            ASSERT_NE(reply->rfind("ERROR", 0), 0u) << *reply;
            seen.push_back(*reply);
        }
    }
    // Asks for Service with the sub-mode until the program writes the line (a request while
    // the machine still changes its mode is refused).
    bool enter(const std::string& subMode, const std::string& line)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            send("CMsgMACChangeSystemMode", field("RunMode", "2") + field("SubMode", subMode));
            if (qel->waitForOutput(line, 5s)) return true;
        }
        return false;
    }
    void subscribe(const std::string& className)
    {
        ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE " + className));
        ASSERT_EQ(client.readMessageOf(3, 20s), std::optional<std::string>("OK"));
    }
    // The responses among the texts seen so far and those that come within the time, until
    // one holds the text given.
    bool readUntil(const std::string& text, std::chrono::seconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (const std::string& message : seen) {
            if (message.find(text) != std::string::npos) return true;
        }
        while (std::chrono::steady_clock::now() < until) {
            std::optional<std::string> message = client.readMessageOf(3, 500ms);
            if (!message) continue;
            seen.push_back(*message);
            if (message->find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::string responses() const
    {
        std::string codes;
        for (const std::string& message : seen) {
            const std::size_t at = message.find("<Response>");
            if (message.rfind("<CMsgSRCTestResponse ", 0) == 0 && at != std::string::npos) codes += message[at + 10];
        }
        return codes;
    }
    static int count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    std::vector<std::string> seen;
};

}  // namespace

TEST_F(QelServiceTestsTest, AToolRunsTheTensionCalibrationsStandardScriptAndNumbersFromOutsideStartNothing)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICSrc=4,UICW6=4"},
                                  [](const std::filesystem::path& root) { shaft_scripts::unwatchThreads(root / "ThreadOwnerData.xml"); }));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({2, 3}, false, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    ASSERT_NO_FATAL_FAILURE(subscribe("CMsgSRCTestResponse"));
    ASSERT_NO_FATAL_FAILURE(subscribe("CMsgCMDOutput"));

    ASSERT_TRUE(program.waitForOutput("mode Sewing::Default", 60s)) << program.output();
    // From sewing the service sub-modes keep the sewing screen: through Service::Idle the
    // service sub-application takes the display and follows the sub-mode.
    ASSERT_TRUE(enter("1", "CUISubAppService: initialise")) << program.output();
    send("CMsgPFEChangeItemValue", field("itemId", "\"TensionGaugeAttached\"") + field("value", "1"));
    ASSERT_TRUE(enter("110", "mode Service::CalibrateThreadTension")) << program.output();
    // The display takes the new sub-mode a moment after the machine.
    bool started = false;
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
        send("CMsgSRCTestCommand", field("Command", "0"));
        started = program.waitForOutput("CICSrcScriptRunner: run Script: servicescriptsstandard.zip|CalibrateThreadTension.xml", 2s);
    }
    ASSERT_TRUE(started) << program.output();
    ASSERT_TRUE(readUntil("<Response>3", 90s)) << responses() << program.output();
    const std::string codes = responses();
    EXPECT_EQ(codes.find_first_not_of('1'), codes.size() - 1) << codes;
    EXPECT_EQ(codes.back(), '3') << codes;
    EXPECT_TRUE(readUntil("Calibrating the thread tension...", 5s)) << program.output();

    // Refused by the machine, then a command that names nothing: no script starts.
    for (const char* subMode : {"-1", "170", "999"}) send("CMsgMACChangeSystemMode", field("RunMode", "2") + field("SubMode", subMode));
    send("CMsgSRCTestCommand", field("Command", "7"));
    ASSERT_TRUE(program.waitForOutput("CICSrcScriptRunner: unknown test command 7!", 20s)) << program.output();
    // The machine's lines come on its own thread, in their own time.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (count(program.output(), "is refused: the system has no such mode") < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(count(program.output(), "is refused: the system has no such mode"), 3) << program.output();
    EXPECT_EQ(count(program.output(), "CICSrcScriptRunner: run Script: "), 1) << program.output();
    seen.clear();
    EXPECT_FALSE(readUntil("<CMsgSRCTestResponse ", 2s)) << responses();

    std::string errors;
    std::istringstream lines(testing_support::errorsBesidesTheSensorFoot(program.output()));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("is refused: the system has no such mode") == std::string::npos) errors += line + "\n";
    }
    EXPECT_EQ(errors, "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(30s), 0) << program.output() << program.errors();
}

TEST_F(QelServiceTestsTest, OneStartRunsTheBalanceScriptOnceAndTheServiceModelsFollowItsResponsesOnTheBus)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICSrc=4,UICW6=4,MSB=4"},
                                  [](const std::filesystem::path& root) { shaft_scripts::unwatchThreads(root / "ThreadOwnerData.xml"); }));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    ASSERT_NO_FATAL_FAILURE(subscribe("CMsgSRCTestResponse"));
    ASSERT_TRUE(program.waitForOutput("mode Sewing::Default", 60s)) << program.output();
    ASSERT_TRUE(enter("1", "CUISubAppService: initialise")) << program.output();
    ASSERT_TRUE(enter("92", "mode Service::AdjustmentBalance")) << program.output();
    const std::string run = "CICSrcScriptRunner: run Script: servicescriptsstandard.zip|AdjustmentBalance.xml";
    // The display takes the new sub-mode a moment after the machine.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        send("CMsgSRCTestCommand", field("Command", "0"));
        started = program.waitForOutput(run, 5s);
    }
    ASSERT_TRUE(started) << program.output();
    // The runner's answer, posted on the bus by the bridge, reaches the service models.
    EXPECT_TRUE(program.waitForOutput("CUICSrcModelState: MsgSrcResponse eTestRunning", 20s)) << program.output();
    EXPECT_TRUE(program.waitForOutput("CBus2Channel: MsgSrcCommand eStart", 20s)) << program.output();

    // The operator's answer ends the run, which passes.
    send("CMsgSRCTestUserConfirmed", field("Confirmation", "0"));
    ASSERT_TRUE(readUntil("<Response>3", 60s)) << responses() << program.output();
    EXPECT_TRUE(program.waitForOutput("CUICSrcModelState: MsgSrcResponse eTestPassed", 20s)) << program.output();
    EXPECT_TRUE(program.waitForOutput("CBus2Channel: MsgSrcUserConfirmed eConfirmedOK", 20s)) << program.output();
    // Each response once: nothing came back through the bridge a second time.
    readUntil("<nothing>", 2s);
    EXPECT_EQ(responses(), "13") << program.output();
    EXPECT_EQ(count(program.output(), "CBus2Channel: MsgSrcResponse eTestRunning"), 1) << program.output();
    EXPECT_EQ(count(program.output(), run), 1) << program.output();
    EXPECT_EQ(count(program.output(), "script is already started"), 0) << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(30s), 0) << program.output() << program.errors();
}
