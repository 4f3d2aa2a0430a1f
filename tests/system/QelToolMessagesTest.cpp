// The running program under what a tool sends that would end a machine: a fatal exception
// message through the message gateway and through a script ends nothing, nor does a tool's
// touch of the simulator's close mark (the person's alone), through the snapshot service, the
// gateway or a script; whatever ends qel is named on the console, and a fault of its own (a
// fatal signal) is named there with what to do.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <string>

#include "messaging/ShippedQel.h"
#include "messaging/SpdTesting.h"
#include "support/QelProcess.h"
#include "support/ThreadTesting.h"

namespace {

using namespace spd_testing;

constexpr std::uint8_t kGateway = 3;
constexpr std::uint8_t kScripts = 2;

std::string le32(std::int32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
    return out;
}

const char* const kFatalMessage = "<CMsgEXMThrowException ID=\"0 \" VERSION=\"0 \"><ID>7</ID><Severity>2</Severity>"
                                  "<Info>\"from a tool\"</Info></CMsgEXMThrowException>";

std::string scriptSending(const std::string& messageFields)
{
    return "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdMsg\">"
           "<Message TYPE=\"CMsgEXMThrowException\">" +
           messageFields + "</Message></Element></Commands></CCmdComposite></OBJECT>";
}

std::string pointing(int action, int x, int y)
{
    return "<CMsgPDCPointingStateChanged ID=\"0 \" VERSION=\"0 \"><Action>" + std::to_string(action) +
           "</Action><Button>1</Button><PositionX>" + std::to_string(x) + "</PositionX><PositionY>" + std::to_string(y) +
           "</PositionY></CMsgPDCPointingStateChanged>";
}

class QelToolMessagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(shipped.start());
        ASSERT_TRUE(tool().awaitAnnounced({kScripts, kGateway})) << qel().output();
        ASSERT_TRUE(tool().awaitAnnounced({85}, true)) << qel().output();
        ASSERT_TRUE(qel().waitForOutput("MAIN/Info/Default> mode ", 60s)) << qel().output();
    }
    testing_support::QelProcess& qel() { return *shipped.qel; }
    SpdClient& tool() { return shipped.client; }
    std::string gateway(const std::string& request)
    {
        if (!tool().sendMessage(kGateway, request)) return "";
        return tool().readMessageOf(kGateway).value_or("");
    }
    // The snapshot service answers its probe: the machine is not in its fatal state, whose
    // end of the link takes the service with it.
    bool answers()
    {
        return tool().sendMonitorMessage(85, le32(2)) && tool().readMonitorMessageOf(85, 10s) == le32(256);
    }
    void endsWithZeroNamingSigterm()
    {
        qel().signal(SIGTERM);
        EXPECT_EQ(qel().waitForExit(std::chrono::seconds(20)), 0) << qel().output() << qel().errors();
        EXPECT_NE(qel().output().find("MAIN/Info/Default> qel ends with exit code 0: SIGTERM"), std::string::npos) << qel().output();
        EXPECT_EQ(qel().errors().find("fatal error"), std::string::npos) << qel().errors();
    }

    ShippedQel shipped;
};

TEST_F(QelToolMessagesTest, AFatalExceptionMessageByGatewayOrByScriptIsRaisedAsAnErrorAndQelGoesOn)
{
    EXPECT_EQ(gateway(kFatalMessage).rfind("OK ", 0), 0u);
    EXPECT_TRUE(answers()) << qel().output();
    ASSERT_TRUE(tool().sendMessage(kScripts, scriptRequest(scriptSending("<ID>7</ID><Severity>2</Severity><Info>\"by script\"</Info>"))));
    EXPECT_TRUE(tool().readMessageOf(kScripts, 20s).has_value()) << qel().output();
    EXPECT_TRUE(answers()) << qel().output();
    const std::string out = qel().output();
    EXPECT_EQ(testing_support::occurrences(out, "fatal severity raised as error"), 2u) << out;
    EXPECT_EQ(out.find("Fatal Error"), std::string::npos) << out;
    endsWithZeroNamingSigterm();
}

// The close mark (the simulator's, right of the display's top) is the person's: a tool's touch
// there by the snapshot service's click, by a press and release through the gateway or by a
// script's pointing messages ends nothing, headless, and the console says why each time.
TEST_F(QelToolMessagesTest, AToolsTouchOfTheCloseMarkEndsNothingAndTheConsoleSaysWhy)
{
    const std::string why =
        "UICSim/Warning/Default> A tool touched the simulator's close mark: qel goes on, only the person's click there ends "
        "it; a tool ends qel with SIGTERM or SIGINT";
    const int x = 714 + 247;
    const int y = -75 + 91;
    const auto script = [&] {
        const std::string element = "<Element TYPE=\"CCmdMsg\"><Message TYPE=\"CMsgPDCPointingStateChanged\"><Action>";
        const std::string rest = "</Action><Button>1</Button><PositionX>" + std::to_string(x) + "</PositionX><PositionY>" +
                                 std::to_string(y) + "</PositionY></Message></Element>";
        const std::string body = "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"2\">" + element + "1" + rest +
                                 element + "0" + rest + "</Commands></CCmdComposite></OBJECT>";
        return tool().sendMessage(kScripts, scriptRequest(body)) && tool().readMessageOf(kScripts, 20s).has_value();
    };
    const struct {
        const char* way;
        std::function<bool()> touch;
    } ways[] = {
        {"the snapshot service's click",
         [&] {
             return tool().sendMonitorMessage(85, le32(1) + le32(1) + le32(714) + le32(-75)) &&
                    tool().readMonitorMessageOf(85, 10s) == le32(0);
         }},
        {"a press and release through the gateway",
         [&] { return gateway(pointing(1, x, y)).rfind("OK ", 0) == 0 && gateway(pointing(0, x, y)).rfind("OK ", 0) == 0; }},
        {"a script's pointing messages", script},
    };
    std::size_t touches = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ASSERT_TRUE(way.touch()) << qel().output();
        ++touches;
        EXPECT_TRUE(testing_support::eventually([&] { return testing_support::occurrences(qel().output(), why) == touches; }))
            << qel().output();
        EXPECT_FALSE(qel().waitForExit(std::chrono::seconds(2)).has_value()) << qel().output();
        EXPECT_TRUE(answers()) << qel().output();
    }
    EXPECT_EQ(qel().output().find("Terminate requested by the simulator"), std::string::npos) << qel().output();
    endsWithZeroNamingSigterm();
}

// A fault of qel's own that ends it by a signal is named on the console with what to do.
TEST_F(QelToolMessagesTest, AFatalSignalIsNamedOnTheConsoleWithWhatToDo)
{
#if defined(QEL_SANITIZED)
    GTEST_SKIP() << "a sanitizer reports such signals itself";
#endif
    qel().signal(SIGSEGV);
    const std::optional<int> code = qel().waitForExit(std::chrono::seconds(20));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, -1) << "an abnormal end";
    EXPECT_NE(qel().errors().find("qel: ended by SIGSEGV"), std::string::npos) << qel().errors();
    EXPECT_NE(qel().errors().find("start qel again"), std::string::npos) << qel().errors();
}

}  // namespace
