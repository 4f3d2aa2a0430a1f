// The remote script interpreter in a running system, reached by a PC tool over a real
// loopback socket: request and answer frames byte for byte, stray bytes, a request while a
// script runs, the variable channel (id 22) and malformed frames.
#include "parameters/ParamSystemTesting.h"

#include <cstdio>

#include "commands/CSI/CCommandScriptInterpreter.h"
#include "commands/CSI/CCommandScriptInterpreterMGR.h"
#include "commands/CSI/CSIEvents.h"
#include "commands/CSI/TraceChannel.h"
#include "commands/CommandTesting.h"
#include "app/ClassRegistrations.h"
#include "messaging/SpdTesting.h"

using namespace param_system_testing;
using command_testing::attribute;
using command_testing::element;
using command_testing::script;
using command_testing::set;
using command_testing::text;
using CSI::CCommandScriptInterpreter;

namespace {

constexpr std::uint8_t kScripts = 2;
// 22 is 0x16, the second byte of the packets that the example session below writes out by hand.
constexpr std::uint8_t kVariables = 22;

// Right-aligns the decimal number in ten characters padded with blanks, so 272 becomes seven
// blanks and "272". The cast to int limits it to 2147483647; the malformed-frame cases write
// larger numbers as literal text instead.
std::string lengthField(std::size_t length)
{
    char field[16];
    std::snprintf(field, sizeof field, "%10d", static_cast<int>(length));
    return field;
}
// The length counts the bytes of the command alone, without either tag. A command that holds zero
// bytes still frames correctly, because size() and not a terminator decides.
std::string frame(const std::string& command)
{
    return "<CSI_Command>" + lengthField(command.size()) + command + "</CSI_Command>";
}
std::string answer(const std::string& result)
{
    return "<Response_CSI>" + lengthField(result.size()) + result + "</Response_CSI>";
}
// A message of strings with 16-bit lengths.
std::string strings(std::initializer_list<std::string> texts)
{
    // Each text is preceded by its length, low byte first: "go ?" has four characters and goes out
    // as 04 00 followed by the text. A text must stay below 65536 bytes, since the high byte is
    // cut to eight bits.
    std::string message;
    for (const std::string& t : texts) {
        message += static_cast<char>(t.size() & 0xFF);
        message += static_cast<char>(t.size() >> 8);
        message += t;
    }
    return message;
}
// Waits until the variable "go" is 1.
std::string waitForGo()
{
    // Used as the last command of a script to hold it in the running state. The time-out of -1
    // leaves the end to the test, which sets "go" to 1, aborts the script or closes the link.
    return element("CCmdCheckVariable", attribute("TimeoutMs", "-1") + attribute("Name", text("go")) + attribute("Value", "1"));
}

}  // namespace

class ScriptInterpreterTest : public ParamSystemTest {
protected:
    void SetUp() override
    {
        MAIN::registerClasses();
        // Set before the base set-up, so that the level already holds when the interpreter writes
        // "CSI Running", the line awaited below.
        CSI::traceChannel().setLevel(TCSI::Level::Info);
        ParamSystemTest::SetUp();
        ASSERT_TRUE(lines.waitFor("CSI", "CSI Running"));
        // The tool connects after the interpreter has reported itself running, so a test body can
        // send at once. A failed assertion here makes the test framework skip the body, while
        // TearDown still runs.
        ASSERT_TRUE(tool.connectWithin(port()));
    }
    void TearDown() override
    {
        // The system goes down first and the level is reset after it. The trace channel is reached
        // through a global function, so a level left behind would carry over into later tests.
        ParamSystemTest::TearDown();
        CSI::traceChannel().resetLevel();
    }
    void addManagers() override { add<CSI::CCommandScriptInterpreterMGR>(&CSI::CCommandScriptInterpreterMGR::setThreadOwner); }

    // Builds the expected result text, including the blank after each number in the header. The
    // variables argument is inserted unchanged, so it must be the complete "Variable" block with
    // its own line ends.
    std::string result(const char* outcome, const std::string& variables)
    {
        return "<Result ID=\"1 \"  VERSION=\"0 \">\r\n  <Successful>\"" + std::string(outcome) + "\"</Successful>\r\n" + variables +
               "</Result>\r\n";
    }
    // The ten seconds are a ceiling, as an answer that arrives earlier ends the wait. Tests that
    // expect silence pass 300ms, because there the whole limit elapses whenever the test succeeds.
    std::optional<std::string> nextAnswer(std::chrono::milliseconds limit = 10s) { return tool.readMessageOf(kScripts, limit); }
    std::optional<std::string> nextVariable(std::chrono::milliseconds limit = 10s) { return tool.readMessageOf(kVariables, limit); }

    spd_testing::SpdClient tool;
};

TEST_F(ScriptInterpreterTest, AScriptRunsAndItsResultComesBackByteForByte)
{
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("x", 2)}))));
    const std::optional<std::string> reply = nextAnswer();
    ASSERT_TRUE(reply.has_value());
    // Values come back in exponent form with sixteen decimals, so the 2 set by the script reads
    // 2.0000000000000000e+00. The variable channel writes the same kind of value with six
    // decimals.
    const std::string expected = result(CCommandScriptInterpreter::kSucceeded,
                                        "  <Variable SIZE=\"1 \">\r\n        <Key>\"x\"</Key>\r\n    <Value TYPE=\"CVariable\">\r\n"
                                        "      <VariableValue>2.0000000000000000e+00 </VariableValue>\r\n    </Value>\r\n\r\n"
                                        "  </Variable>\r\n");
    EXPECT_EQ(*reply, answer(expected));
    EXPECT_TRUE(lines.waitFor("CSI", "CommandExecution Result:"));

    // Without variables; the length field written with leading zeros; stray bytes and a stray
    // "<" before the start tag.
    const std::string empty = result(CCommandScriptInterpreter::kSucceeded, "  <Variable SIZE=\"0 \">\r\n    \r\n  </Variable>\r\n");
    const std::string command = script({});
    // Fills the field to ten characters with zeros in place of blanks: a command of 96 bytes has
    // two digits and gets eight zeros, "0000000096".
    const std::string padded = "<CSI_Command>" + std::string(10 - std::to_string(command.size()).size(), '0') +
                               std::to_string(command.size()) + command + "</CSI_Command>";
    // In the second request a "<" stands directly before the real start tag, so a search that gave
    // up after a failed partial match would miss the frame. The third needs its explicit size of
    // 3, because a plain literal would end at the first zero byte.
    for (const std::string& request : {padded, "junk<<CSI<" + frame(command), std::string("\0\0<", 3) + frame(command)}) {
        ASSERT_TRUE(tool.sendMessage(kScripts, request));
        const std::optional<std::string> answered = nextAnswer();
        ASSERT_TRUE(answered.has_value()) << request;
        EXPECT_EQ(*answered, answer(empty)) << request;
    }
}

TEST_F(ScriptInterpreterTest, ARequestWhileAScriptRunsAbortsItAndIsNotRun)
{
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("go", 0), waitForGo()}))));
    // The script runs once its first command has set go.
    ASSERT_TRUE(eventually([&] {
        tool.sendMessage(kVariables, strings({"go ?"}));
        return nextVariable() == strings({"go 0.000000"});
    }));
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("second", 1)}))));
    const std::optional<std::string> reply = nextAnswer();
    ASSERT_TRUE(reply.has_value());
    // The answer belongs to the first script: it has failed and lists "go". The absence of
    // "second" shows that the aborting request was not executed in its place.
    EXPECT_NE(reply->find("onCmdExecuterFailed"), std::string::npos);
    EXPECT_NE(reply->find("\"go\""), std::string::npos);
    EXPECT_EQ(reply->find("second"), std::string::npos);
    // Two requests yield one answer in total; the second request gets none of its own.
    EXPECT_FALSE(nextAnswer(300ms).has_value());
}

TEST_F(ScriptInterpreterTest, TheVariableChannelListsReadsAndSetsTheRunningScriptsVariables)
{
    // No script runs: nothing to list, nothing known, nothing set.
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"?"})));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"a ?"})));
    // The bare "?" produced no message at all, since the first one to arrive is already the answer
    // to "a ?". An unknown name is answered with two strings, the name and " ---".
    EXPECT_EQ(nextVariable(), strings({"a", " ---"}));

    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("b", 2), set("a", 1), set("go", 0), waitForGo()}))));
    ASSERT_TRUE(eventually([] { return CSI::CCommandScriptInterpreterMGR::getInstance()->getInterpreter()->getExecuter() != nullptr; }));
    // "go" is set after "b" and "a", so once it reads 0 the other two exist as well and the
    // listing below is complete.
    ASSERT_TRUE(eventually([&] {
        tool.sendMessage(kVariables, strings({"go ?"}));
        return nextVariable() == strings({"go 0.000000"});
    }));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"?"})));
    // A listing sends one message per variable, ordered by name and not by the order in which the
    // script set them (b, a, go).
    EXPECT_EQ(nextVariable(), strings({"a 1.000000"}));
    EXPECT_EQ(nextVariable(), strings({"b 2.000000"}));
    EXPECT_EQ(nextVariable(), strings({"go 0.000000"}));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"c ?"})));
    EXPECT_EQ(nextVariable(), strings({"c", " ---"}));
    // Three attempts to set: "a" takes 3.5, "b" is given text that is not a number, and "c" does
    // not exist in the script. The final result below shows what became of the last two.
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"a 3.5"})));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"b many"})));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"c 1"})));
    // The executer takes the new value in its turn.
    EXPECT_TRUE(eventually([&] {
        tool.sendMessage(kVariables, strings({"a ?"}));
        return nextVariable() == strings({"a 3.500000"});
    }));
    // Fulfils the wait at the end of the script, which then finishes as successful and sends its
    // result.
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"go 1"})));
    const std::optional<std::string> reply = nextAnswer();
    ASSERT_TRUE(reply.has_value());
    EXPECT_NE(reply->find("onCmdExecuterSuccessful"), std::string::npos);
    // The three are a, b and go: setting the unknown "c" has not created a variable.
    EXPECT_NE(reply->find("<Variable SIZE=\"3 \">"), std::string::npos) << *reply;
    // "b" was 2 before "b many" arrived; text without a number is taken as 0.
    EXPECT_NE(reply->find("<Key>\"b\"</Key>\r\n    <Value TYPE=\"CVariable\">\r\n      <VariableValue>0.0"), std::string::npos);

    // "$abort" ends a running script as failed, and does nothing once it has ended.
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("go", 0), waitForGo()}))));
    ASSERT_TRUE(eventually([] { return CSI::CCommandScriptInterpreterMGR::getInstance()->getInterpreter()->getExecuter() != nullptr; }));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"$abort 1"})));
    const std::optional<std::string> aborted = nextAnswer();
    ASSERT_TRUE(aborted.has_value());
    EXPECT_NE(aborted->find("onCmdExecuterFailed"), std::string::npos);
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"$abort 1"})));
    EXPECT_FALSE(nextAnswer(300ms).has_value());
}

TEST_F(ScriptInterpreterTest, MalformedFramesAreRefusedAndTheNextFrameStillRuns)
{
    const std::string command = script({set("x", 1)});
    // Each case pairs a broken message with the reason expected in the trace. The first announces
    // 50 bytes too many while just the 14 of the end tag follow the command. 4294967295 still fits
    // in 32 bits and is refused by the limit of 1048576, whereas 9999999999 does not fit and
    // counts as no number.
    const struct {
        const char* what;
        std::string message;
        const char* reason;
    } cases[] = {
        {"a body shorter than its length", "<CSI_Command>" + lengthField(command.size() + 50) + command + "</CSI_Command>",
         "script shorter than its length"},
        {"the largest length", "<CSI_Command>4294967295" + command + "</CSI_Command>",
         "script of 4294967295 bytes, above the limit of 1048576"},
        {"one byte above the limit", "<CSI_Command>" + lengthField(1048577) + command + std::string(1048577 - command.size(), ' ') +
                                         "</CSI_Command>",
         "script of 1048577 bytes, above the limit of 1048576"},
        {"a length beyond 32 bits", "<CSI_Command>9999999999" + command + "</CSI_Command>", "no number in the length field"},
        {"no end tag", "<CSI_Command>" + lengthField(command.size()) + command, "no end tag after the script"},
        {"a wrong end tag", "<CSI_Command>" + lengthField(command.size()) + command + "</CSI_Cammand>", "no end tag after the script"},
        {"no digits", "<CSI_Command>   abcdefg" + command + "</CSI_Command>", "no number in the length field"},
        {"only blanks", "<CSI_Command>          " + command + "</CSI_Command>", "no number in the length field"},
        {"a cut length field", "<CSI_Command>  12", "length field cut short"},
        {"no start tag", "CSI_Command>" + lengthField(command.size()) + command, "no start tag"},
        {"nothing", "", "no start tag"},
    };
    // Each is answered as failed, without variables, so that the tool need not wait for its
    // own time-out.
    const std::string failed = CSI::CCommandScriptInterpreter::answerFrame(false, {});
    for (const auto& c : cases) {
        // Several cases share a reason, so a line left from the previous case would satisfy the
        // wait below.
        lines.clear();
        ASSERT_TRUE(tool.sendMessage(kScripts, c.message)) << c.what;
        EXPECT_TRUE(lines.waitFor("CSI", std::string("request refused: ") + c.reason)) << c.what;
        EXPECT_EQ(nextAnswer().value_or("(no answer)"), failed) << c.what;
    }
    // A script that does not load is answered the same way, and nothing runs.
    for (const std::string& unloadable : {
             std::string("<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"></OBJECT>"),
             script({set("x", 1), "<Element TYPE=\"CCmdNoSuchCommand\"></Element>"}),
             std::string("<OBJECT><CCmdWait ID=\"0\" VERSION=\"0\"><TimeoutMs>0</TimeoutMs></CCmdWait></OBJECT>"),
             script({"<Element TYPE=\"CCmdWait\"></Element>"}),
         }) {
        ASSERT_TRUE(tool.sendMessage(kScripts, frame(unloadable)));
        EXPECT_EQ(nextAnswer().value_or("(no answer)"), failed) << unloadable;
    }
    EXPECT_NE(failed.find("<Successful>\"onCmdExecuterFailed\"</Successful>"), std::string::npos) << failed;
    // Bytes after "</OBJECT>" and from a zero byte on are not part of the script.
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(command + "trailing")));
    EXPECT_NE(nextAnswer().value_or("").find("onCmdExecuterSuccessful"), std::string::npos);
    // The size of 9 covers the zero byte and the eight characters of "<OBJECT>"; without it the
    // literal would be empty and the case would test nothing.
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(command + std::string("\0<OBJECT>", 9))));
    EXPECT_NE(nextAnswer().value_or("").find("onCmdExecuterSuccessful"), std::string::npos);
}

TEST_F(ScriptInterpreterTest, ALostLinkAbortsTheRunningScript)
{
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("go", 0), waitForGo()}))));
    ASSERT_TRUE(eventually([] { return CSI::CCommandScriptInterpreterMGR::getInstance()->getInterpreter()->getExecuter() != nullptr; }));
    tool.close();
    // Waiting for the executer to go before reconnecting matters: a request sent while the old
    // script still ran would abort that script and not be run itself.
    EXPECT_TRUE(eventually([] { return CSI::CCommandScriptInterpreterMGR::getInstance()->getInterpreter()->getExecuter() == nullptr; }));
    ASSERT_TRUE(tool.connectWithin(port()));
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("x", 5)}))));
    EXPECT_NE(nextAnswer().value_or("").find("onCmdExecuterSuccessful"), std::string::npos);
}

// A script belongs to the tool that started it: once that tool has gone, the next tool neither
// lists, reads nor sets its variables, nor aborts it. This one declares "$abort" and so takes
// its own tool's abort; its tool's leaving ends it all the same, so that it holds the
// interpreter for nobody, and the next tool's script runs.
TEST_F(ScriptInterpreterTest, TheNextToolNeverReachesTheScriptOfTheToolBeforeIt)
{
    // "$abort" is set before "gone", so as soon as "gone" reads 1 the script has its own variable
    // of that name and the abort below meets it.
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("$abort", 0), set("gone", 1), set("go", 0), waitForGo()}))));
    CSI::CCommandScriptInterpreter* interpreter = CSI::CCommandScriptInterpreterMGR::getInstance()->getInterpreter();
    ASSERT_TRUE(eventually([&] {
        tool.sendMessage(kVariables, strings({"gone ?"}));
        return nextVariable() == strings({"gone 1.000000"});
    }));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"$abort 1"})));
    // With a variable of that name in the script, "$abort 1" is an ordinary assignment, which the
    // script could check itself. It therefore reads back as 1 and the script stays in its wait.
    EXPECT_TRUE(eventually([&] {
        tool.sendMessage(kVariables, strings({"$abort ?"}));
        return nextVariable() == strings({"$abort 1.000000"});
    }));
    EXPECT_FALSE(nextAnswer(300ms).has_value()) << "the script took its tool's abort and runs on";
    ASSERT_NE(interpreter->getExecuter(), nullptr);

    tool.close();
    EXPECT_TRUE(eventually([&] { return interpreter->getExecuter() == nullptr; })) << "its tool's leaving ended it";
    EXPECT_TRUE(lines.waitFor("CSI", "the tool of the running script has gone: the script ends as failed"));
    ASSERT_TRUE(tool.connectWithin(port()));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"?"})));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"gone ?"})));
    // The "?" sent before this question got no message, otherwise a listed variable would be read
    // here first.
    EXPECT_EQ(nextVariable(), strings({"gone", " ---"}));
    // Either of these two messages would end the old script if it could still be reached, the
    // first by fulfilling its wait. The question after them shows that neither brought a message
    // on the variable channel.
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"go 1"})));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"$abort 1"})));
    ASSERT_TRUE(tool.sendMessage(kVariables, strings({"gone ?"})));
    EXPECT_EQ(nextVariable(), strings({"gone", " ---"})) << "nothing was listed for the next tool";
    EXPECT_FALSE(nextAnswer(300ms).has_value()) << "its answer went to the tool that left";

    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("x", 5)}))));
    const std::string next = nextAnswer().value_or("");
    EXPECT_NE(next.find("onCmdExecuterSuccessful"), std::string::npos) << next;
    // The new script starts with variables of its own, so nothing of the previous one appears in
    // its result.
    EXPECT_EQ(next.find("gone"), std::string::npos) << next;
}

TEST_F(ScriptInterpreterTest, TheGuidesExampleSessionHoldsByteForByte)
{
    const std::string command =
        "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"2\"><Element TYPE=\"CCmdSetVariable\"><Name>\"x\"</Name>"
        "<Value>2</Value></Element><Element TYPE=\"CCmdCheckVariable\"><TimeoutMs>-1</TimeoutMs><Name>\"x\"</Name><Value>3</Value>"
        "</Element></Commands></CCmdComposite></OBJECT>";
    // Guards the literal 272 in the frame below: an edit to the script text fails here and not as
    // an unexplained refusal.
    ASSERT_EQ(command.size(), 272u);
    ASSERT_TRUE(tool.sendRaw(spd_testing::packetsOf(kScripts, "<CSI_Command>       272" + command + "</CSI_Command>")));
    std::optional<std::string> listed;
    // Until the script has set x, "?" brings no message, so each try gives up after 100ms and asks
    // again, for about ten seconds at most.
    for (int attempt = 0; attempt < 100 && !listed; ++attempt) {
        // Written as raw bytes: 0x16 is the channel, 03 00 the size of the content, and the
        // content is 01 00 and "?", one string of length 1. The explicit 8 keeps the zero bytes in
        // the string.
        ASSERT_TRUE(tool.sendRaw(std::string("\xA5\x16\x01\x03\x00\x01\x00?", 8)));
        listed = nextVariable(100ms);
    }
    // 0x0A is 10, the length of "x 2.000000"; with the two length bytes that makes 12.
    EXPECT_EQ(listed, std::string("\x0A\x00x 2.000000", 12));
    ASSERT_TRUE(tool.sendRaw(std::string("\xA5\x16\x01\x05\x00\x03\x00y ?", 10)));
    EXPECT_EQ(nextVariable(), std::string("\x01\x00y\x04\x00 ---", 9));
    // x becomes 3, the value the second command waits for, so this one message ends the script and
    // the result reports 3 instead of 2.
    ASSERT_TRUE(tool.sendRaw(std::string("\xA5\x16\x01\x05\x00\x03\x00x 3", 10)));
    const std::string expected = result(CCommandScriptInterpreter::kSucceeded,
                                        "  <Variable SIZE=\"1 \">\r\n        <Key>\"x\"</Key>\r\n    <Value TYPE=\"CVariable\">\r\n"
                                        "      <VariableValue>3.0000000000000000e+00 </VariableValue>\r\n    </Value>\r\n\r\n"
                                        "  </Variable>\r\n");
    ASSERT_EQ(expected.size(), 268u);
    EXPECT_EQ(nextAnswer(), "<Response_CSI>       268" + expected + "</Response_CSI>");
}

TEST_F(ScriptInterpreterTest, AfterPrepareTerminateRequestsAreNoLongerHandled)
{
    CCommandScriptInterpreter* interpreter = CSI::CCommandScriptInterpreterMGR::getInstance()->getInterpreter();
    // Sent ahead of the request, so that the interpreter has been told to prepare its end when the
    // frame reaches it.
    ASSERT_TRUE(interpreter->send(new CSI::evCSIdoPrepareTerminate));
    ASSERT_TRUE(tool.sendMessage(kScripts, frame(script({set("x", 1)}))));
    EXPECT_FALSE(nextAnswer(300ms).has_value());
    // A missing answer alone could also mean that the script ran and its result was lost; the
    // empty CMDI trace speaks against that.
    EXPECT_TRUE(lines.texts("CMDI").empty());
}
