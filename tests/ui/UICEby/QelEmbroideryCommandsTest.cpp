// The running program: a PC tool posts embroidery commands and a stitching report by name
// through the message gateway, and runs a remote script whose LoadDesign hands a design file to
// the embroidery screens on the application bus. No embroidery control exists in the program,
// so nobody serves them: each is traced as not received, the program runs on and ends cleanly.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "machine/ShaftScripts.h"
#include "messaging/ShippedQel.h"
#include "support/FileAccessTesting.h"
#include "support/ThreadTesting.h"

namespace {

using namespace std::chrono_literals;

class QelEmbroideryCommandsTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    void post(const std::string& className, const std::string& fields = "")
    {
        ASSERT_TRUE(client.sendMessage(3, "<" + className + " ID=\"0 \" VERSION=\"0 \">" + fields + "</" + className + ">"));
        for (;;) {
            const std::optional<std::string> reply = client.readMessageOf(3, 20s);
            ASSERT_TRUE(reply.has_value()) << qel->output();
            if (reply->rfind("OK", 0) == 0) return;
            ASSERT_NE(reply->rfind("ERROR", 0), 0u) << className << ": " << *reply;
        }
    }
    static std::string field(const std::string& name, const std::string& value) { return "<" + name + ">" + value + "</" + name + ">"; }
    static int count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(QelEmbroideryCommandsTest, CommandsAndReportsWithoutAControlAreUnservedAndTheProgramEndsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace",
                                   "CMsgEBYDetectHoop=4,CMsgEBYMoveToDefinedPosition=4,"
                                   "CMsgEBYMoveHoopToPositionAndSetStitchIndex=4,CMsgEBYStitchingStarted=4,UICEby=4"}));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    post("CMsgEBYDetectHoop");
    post("CMsgEBYMoveToDefinedPosition", field("PositionId", "4"));
    post("CMsgEBYMoveHoopToPositionAndSetStitchIndex", field("PositionX", "10") + field("PositionY", "20") + field("StitchIndex", "3"));
    post("CMsgEBYStitchingStarted");
    const bool allTraced = testing_support::eventually([&] { return count(program.output(), " No receiver!") >= 4; });
    EXPECT_TRUE(allTraced) << program.output();
    EXPECT_EQ(count(program.output(), "CUICEbyControl"), 0);
    EXPECT_FALSE(program.waitForExit(0ms).has_value()) << program.errors();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

TEST_F(QelEmbroideryCommandsTest, ARemoteScriptsLoadDesignReachesTheBusWhereNobodyTakesIt)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "MSB=4"}, [](const std::filesystem::path& root) {
        testing_support::writeFile(root / "EBY_PC_CARD" / "Rose.exp", std::string("\x80\x01\x0a\x0a", 4));
    }));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({2}, false, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    using namespace shaft_scripts;
    ASSERT_TRUE(client.sendMessage(2, spd_testing::scriptRequest(script({element("CCmdEBYLoadDesign", attribute("Path", text("EBY_PC_CARD/Rose.exp")))}))));
    const std::string answer = client.readMessageOf(2, 30s).value_or("");
    EXPECT_TRUE(succeeded(answer)) << answer << program.output();
    // The bus's line for the message: the file's bytes, and nobody to take them.
    const auto unserved = [&] {
        const std::string out = program.output();
        const std::size_t at = out.find("MsgEbyLoadStitchData");
        return at != std::string::npos && out.find(": no handler", at) < out.find('\n', at);
    };
    EXPECT_TRUE(testing_support::eventually(unserved)) << program.output();
    EXPECT_EQ(count(program.output(), "CUICEbyControl"), 0);
    EXPECT_FALSE(program.waitForExit(0ms).has_value()) << program.errors();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}
