// The running program: a PC tool runs scripts in qel --headless on the shipped data. One
// script announces a punch needle, which the condition manager answers with a request for
// threadless stitching, and reads that request and the needle's name back. Another moves the
// emulated thread-tension stepper and has the emulator store its position. Requests up to the
// link's limit are served or refused without harm to the program, and no script of a tool that
// has gone holds the interpreter for the next.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "commands/CSI/CCommandScriptInterpreter.h"
#include "commands/CommandTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace command_testing;

// qel on a copy of the shipped data, on a free port, with a tool connected to it.
class QelRemoteScriptTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        port = spd_testing::freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string(),
                                     "--trace", "SYM=4,TTAVX1=4"},
            std::map<std::string, std::string>{});
        ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(60))) << qel->output() << qel->errors();
        // The interpreter runs from the initialise step on; the thread-tension stepper is
        // calibrated in the calibrate step after it, so its scripts wait for the end of start-up.
        ASSERT_TRUE(qel->waitForOutput("**** Initialization done ***", std::chrono::seconds(60))) << qel->output();
        // Once the display shows the sewing page it applies the stored profile, whose thread
        // tension (0.5) moves the stepper to 100 quarter steps: the scripts start after that.
        ASSERT_TRUE(qel->waitForOutput("TTAVX1/Info/Default> Position 100 Tension 0.5", std::chrono::seconds(60)))
            << qel->output();
        // The interpreter and the parameter controller take requests once their ids are
        // announced and the system has started them.
        for (bool interpreter = false, controller = false; !interpreter || !controller;) {
            const std::optional<std::string> ids = tool.readMessageOf(0, std::chrono::seconds(60));
            ASSERT_TRUE(ids.has_value()) << qel->output();
            const std::vector<std::pair<int, int>> records = spd_testing::recordsOf(*ids);
            interpreter = interpreter || std::find(records.begin(), records.end(), std::pair<int, int>{1, 2}) != records.end();
            controller = controller || std::find(records.begin(), records.end(), std::pair<int, int>{1, 1}) != records.end();
        }
    }

    // The interpreter's answer to the script, "" when none came.
    std::string run(const std::string& command)
    {
        std::optional<std::string> answer;
        for (int attempt = 0; attempt < 6 && !answer; ++attempt) {
            if (!tool.sendMessage(2, spd_testing::scriptRequest(command))) return "";
            answer = tool.readMessageOf(2, std::chrono::seconds(10));
        }
        return answer.value_or("");
    }

    void stop()
    {
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(std::chrono::seconds(20)), 0) << qel->output() << qel->errors();
        EXPECT_EQ(qel->output().find("/Error/"), std::string::npos) << qel->output();
    }

    testing_support::TemporaryDataRoot folder;
    const fs::path registryFile = folder.root / "registry";
    std::uint16_t port = 0;
    std::unique_ptr<testing_support::QelProcess> qel;
    spd_testing::SpdClient tool;
};

TEST_F(QelRemoteScriptTest, AToolRunsAScriptThatChangesAndReadsParametersOfTheConditionManager)
{
    const std::string answer = run(script({
        set("threadless", 0),
        element("CCmdPARChangeParameterRequestToVariable",
                attribute("ParamName", text("QEL_THREADLESS_STITCHING")) + attribute("Variable", text("threadless"))),
        element("CCmdPARParameterChanged", attribute("ParamName", text("QEL_NEEDLE_NAME")) +
                                               "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE>"
                                               "<VARIANT_VALUE>\"PUNCH\"</VARIANT_VALUE></ParamValue>"
                                               "<ParamMinValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMinValue>"
                                               "<ParamMaxValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMaxValue>"),
        element("CCmdCheckVariable", attribute("TimeoutMs", "5000") + attribute("Name", text("threadless")) + attribute("Value", "1")),
        element("CCmdPARCheckParameterToVariable", attribute("ParamName", text("QEL_NEEDLE_NAME")) +
                                                       "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE>"
                                                       "<VARIANT_VALUE>\"PUNCH\"</VARIANT_VALUE></ParamValue>" +
                                                       attribute("Variable", text("punch"))),
    }));
    ASSERT_FALSE(answer.empty()) << qel->output();
    EXPECT_EQ(answer.rfind("<Response_CSI>", 0), 0u);
    EXPECT_NE(answer.find("<Successful>\"onCmdExecuterSuccessful\"</Successful>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<Key>\"threadless\"</Key>\r\n    <Value TYPE=\"CVariable\">\r\n"
                          "      <VariableValue>1.0000000000000000e+00 </VariableValue>"),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find("<Key>\"punch\"</Key>\r\n    <Value TYPE=\"CVariable\">\r\n"
                          "      <VariableValue>1.0000000000000000e+00 </VariableValue>"),
              std::string::npos)
        << answer;
    stop();
}

// No script command reads a stepper's position; the emulator stores it on request, in turns
// of the disc (320 quarter steps a turn). The script moves it 480 quarter steps on from where
// the profile put it.
TEST_F(QelRemoteScriptTest, AToolRunsAScriptThatMovesTheThreadTensionStepperAndStoresItsPosition)
{
    const std::string answer = run(script({
        set("forward", 640),
        element("CCmdIOPStepperSetMotionStrategy", attribute("StepperName", text("stThreadTension")) +
                                                       attribute("FileName", text("ThreadTensionRamps.xml")) +
                                                       attribute("StrategyName", text("Default"))),
        element("CCmdIOPStepperExecuteMotion", attribute("StepperName", text("stThreadTension")) +
                                                   attribute("Steps", text("forward")) +
                                                   attribute("MaxTimeUs", text("2000000"))),
        element("CCmdIOPStepperMove", attribute("Name", text("stThreadTension")) + attribute("QuaterSteps", "160") +
                                          attribute("MotionMode", text("QuarterSteps")) + attribute("Forward", "0") +
                                          attribute("EndCondition", text("")) + attribute("DigitalInput", text(""))),
        element("CCmdMsg", nested("Message", "CMsgPFESaveItemValues")),
    }));
    ASSERT_FALSE(answer.empty()) << qel->output();
    EXPECT_EQ(answer.rfind("<Response_CSI>", 0), 0u);
    EXPECT_NE(answer.find("<Successful>\"onCmdExecuterSuccessful\"</Successful>"), std::string::npos) << answer;

    // The emulator stores the values on its own thread.
    const char* key = "Software\\Halvorn\\Qel\\PFE\\Expressions\\ThreadTensionStepper";
    std::optional<std::vector<std::uint8_t>> stored;
    for (int attempt = 0; attempt < 100 && !stored; ++attempt) {
        stored = host::Registry(registryFile).readBinary(key, "Value");
        if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(stored.has_value()) << qel->output();
    ASSERT_EQ(stored->size(), sizeof(double));
    double position = 0.0;
    std::memcpy(&position, stored->data(), sizeof position);
    EXPECT_NEAR(position, 0.3125 + 1.5, 1e-9);
    stop();
}

// A tool that listens to a text parameter hears what a script announces for it: with
// variables in the script's session each word followed by one blank, without them the text
// unchanged.
TEST_F(QelRemoteScriptTest, AListeningToolHearsTheTextAScriptAnnouncesForATextParameter)
{
    const std::int32_t listen[2] = {1, 259};
    ASSERT_TRUE(tool.sendMessage(1, std::string(reinterpret_cast<const char*>(listen), sizeof listen)));
    // Runs the script and answers what the listening tool heard last, once the script has
    // ended successfully.
    const auto announced = [this](bool withVariable) {
        const std::string announce =
            element("CCmdPARTextToParameterChanged", attribute("ParamName", text("QEL_WELCOME_TEXT")) + attribute("Text", text("plate  X")));
        const std::string request = withVariable ? script({set("plate", 4), announce}) : script({announce});
        const std::string frame = spd_testing::scriptRequest(request);
        // A request that comes before the system has started the interpreter is dropped: sent
        // again until it is answered.
        EXPECT_TRUE(tool.sendMessage(2, frame));
        std::string heard;
        int sent = 1;
        for (bool ended = false; !ended || heard.find('X') == std::string::npos;) {
            const auto message = tool.readMessage(std::chrono::seconds(10));
            if (!message && !ended && sent < 6) {
                EXPECT_TRUE(tool.sendMessage(2, frame));
                ++sent;
                continue;
            }
            if (!message) return std::string("nothing: ") + heard;
            if (message->first == 1) heard = message->second.substr(2);
            if (message->first == 2) {
                ended = true;
                if (message->second.find("onCmdExecuterSuccessful") == std::string::npos) return std::string("failed: ") + message->second;
            }
        }
        return heard;
    };
    EXPECT_EQ(announced(true), "4 259 4.0000 X ");
    EXPECT_EQ(announced(false), "4 259 plate  X");
    stop();
}

namespace {

// A script of the commands given as one text.
std::string scriptOf(std::size_t count, const std::string& commands)
{
    return "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"" + std::to_string(count) + "\">" + commands +
           "</Commands></CCmdComposite></OBJECT>";
}

std::string frameOf(const std::string& command, std::size_t length)
{
    char field[16];
    std::snprintf(field, sizeof field, "%10d", static_cast<int>(length));
    return "<CSI_Command>" + std::string(field) + command + "</CSI_Command>";
}

std::string setVariables(std::size_t count)
{
    std::string commands;
    for (std::size_t i = 0; i < count; ++i) commands += set("v" + std::to_string(i), static_cast<double>(i));
    return scriptOf(count, commands);
}

std::string writeFile(const std::string& name, std::size_t values)
{
    std::string data;
    for (std::size_t i = 0; i < values; ++i) data += "7 ";
    return scriptOf(1, element("CCmdFSAWriteFile", attribute("FileName", text(name)) + "<Data SIZE=\"" +
                                                       std::to_string(values) + "\">" + data + "</Data>"));
}

// The peak resident size of the process, in kB.
long peakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

// Every request up to the link's 16 MiB is served or refused with its reason; what one script
// may take is bounded (its text, its elements and attributes, the values of its lists), so
// the largest accepted one runs and is answered, and the program stays in its memory budget.
TEST_F(QelRemoteScriptTest, RequestsUpToTheLinkLimitAreServedOrRefusedAndLeaveTheProgramWhole)
{
    const std::string small = script({set("x", 7)});
    ASSERT_NE(run(small).find("onCmdExecuterSuccessful"), std::string::npos);
    const long startPeak = peakResidentKb(qel->pid());
    const struct {
        const char* what;
        std::string request;
        const char* refusal;
    } refused[] = {
        {"a list of 500000 values", frameOf(writeFile("big.bin", 500000), writeFile("big.bin", 500000).size()),
         "SERI/Error/Default> CXMLENV2ObjStreamer: more than 65536 values in simple collections: refused"},
        {"100000 commands", frameOf(setVariables(100000), setVariables(100000).size()),
         "CSI/Error/In> request refused: script of "},
        {"one command past the element limit", frameOf(setVariables(4999), setVariables(4999).size()),
         "SERI/Error/Default> CXMLENVParser: more than 20000 elements and attributes: the document is refused"},
        {"a 16 MiB request", [] {
             std::string body(16u * 1024u * 1024u - 37u, ' ');
             return frameOf(body, body.size());
         }(),
         "CSI/Error/In> request refused: script of 16777179 bytes, above the limit of 1048576"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_LE(r.request.size(), 16u * 1024u * 1024u);
        ASSERT_TRUE(tool.sendMessage(2, r.request));
        EXPECT_TRUE(qel->waitForOutput(r.refusal, std::chrono::seconds(30))) << qel->output();
        // A script that does not load and a refused frame are both answered as failed.
        EXPECT_EQ(tool.readMessageOf(2, std::chrono::seconds(30)), CSI::CCommandScriptInterpreter::answerFrame(false, {}));
        EXPECT_NE(run(small).find("onCmdExecuterSuccessful"), std::string::npos) << "the next script runs";
    }

    // The largest accepted scripts: at the element limit, and a list at the value limit, the
    // second behind 16 MiB of bytes that are no frame.
    const std::string most = run(setVariables(4998));
    EXPECT_NE(most.find("onCmdExecuterSuccessful"), std::string::npos) << most.substr(0, 300);
    EXPECT_NE(most.find("<Key>\"v4997\"</Key>"), std::string::npos);
    const std::string list = writeFile("list.bin", 65536);
    const std::string padded = std::string(16u * 1024u * 1024u - list.size() - 37u, 'x') + frameOf(list, list.size());
    ASSERT_EQ(padded.size(), 16u * 1024u * 1024u);
    // A second request of 16 MiB arrives while the first is handled; it holds no frame.
    ASSERT_TRUE(tool.sendMessage(2, padded)) << qel->output() << qel->errors();
    ASSERT_TRUE(tool.sendMessage(2, std::string(16u * 1024u * 1024u, 'y'))) << qel->output() << qel->errors();
    // Two answers: the script's, and the refusal of the second, which may come while the
    // script still runs.
    std::string answers;
    for (int i = 0; i < 2; ++i) {
        const std::optional<std::string> answer = tool.readMessageOf(2, std::chrono::seconds(60));
        ASSERT_TRUE(answer.has_value()) << qel->output();
        answers += *answer;
    }
    EXPECT_NE(answers.find("onCmdExecuterSuccessful"), std::string::npos);
    EXPECT_NE(answers.find(CSI::CCommandScriptInterpreter::answerFrame(false, {})), std::string::npos);
    EXPECT_TRUE(qel->waitForOutput("CSI/Error/In> request refused: no start tag", std::chrono::seconds(30)));
    EXPECT_EQ(fs::file_size(folder.root / "list.bin"), 65536u);
    const long peak = peakResidentKb(qel->pid());
    std::printf("peak resident size: %ld kB at start, %ld kB after the largest requests\n", startPeak, peak);
#ifndef QEL_SANITIZED  // sanitizer allocators keep freed memory
    EXPECT_LT(peak, startPeak + 100 * 1024);
#endif

    // The message gateway refuses a request of that size unread, too.
    std::optional<std::string> subscribed;
    for (int attempt = 0; attempt < 6 && !subscribed; ++attempt) {
        ASSERT_TRUE(tool.sendMessage(3, "SUBSCRIBE CMsgValue"));
        subscribed = tool.readMessageOf(3, std::chrono::seconds(10));
    }
    ASSERT_EQ(subscribed, "OK");
    ASSERT_TRUE(tool.sendMessage(3, "<CMsgValue ID=\"0 \"  VERSION=\"0 \"><Name>\"" + std::string(16000000, 'x') +
                                        "\"</Name></CMsgValue>"));
    EXPECT_EQ(tool.readMessageOf(3, std::chrono::seconds(30)), "ERROR request too long");

    // One byte past the link's limit drops the connection; the next tool is served.
    ASSERT_TRUE(tool.sendMessage(2, std::string(16u * 1024u * 1024u + 1u, 'x')) || true);
    EXPECT_TRUE(tool.waitClosed(std::chrono::seconds(30)));
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(10)));
    EXPECT_NE(run(small).find("onCmdExecuterSuccessful"), std::string::npos) << qel->output();

    EXPECT_EQ(qel->output().find("QEL_LowMemory"), std::string::npos) << qel->output();
    EXPECT_EQ(qel->output().find("FatalError"), std::string::npos) << qel->output();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(std::chrono::seconds(30)), 0) << qel->output() << qel->errors();
}

// A motion is played on the script's thread: one beyond the step limit is refused at once; an
// endless script of motions at the limit ends at once when its tool leaves, however often tools
// come and go, and SIGTERM ends the program within two seconds while such a script runs.
// A script that declares "$abort" and waits for ever takes every abort of its own tool; once
// that tool has gone it ends all the same, and the next tool is served.
TEST_F(QelRemoteScriptTest, AScriptThatKeepsItsOwnAbortHoldsTheInterpreterForNoLaterTool)
{
    const std::string waits = script({set("$abort", 0), set("go", 0),
                                      element("CCmdCheckVariable", attribute("TimeoutMs", "-1") + attribute("Name", text("go")) +
                                                                       attribute("Value", "1"))});
    ASSERT_TRUE(tool.sendMessage(2, frameOf(waits, waits.size())));
    const std::string asked("\x04\x00go ?", 6);
    const std::string running("\x0B\x00go 0.000000", 13);
    std::optional<std::string> seen;
    for (int attempt = 0; attempt < 100 && seen != running; ++attempt) {
        ASSERT_TRUE(tool.sendMessage(22, asked));
        seen = tool.readMessageOf(22, std::chrono::seconds(10));
    }
    ASSERT_EQ(seen, running) << qel->output();
    const std::string second = script({set("y", 2)});
    ASSERT_TRUE(tool.sendMessage(2, frameOf(second, second.size())));
    EXPECT_FALSE(tool.readMessageOf(2, std::chrono::milliseconds(500)).has_value()) << "its own tool's abort was only set";
    tool.close();
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(10)));
    const std::string next = run(script({set("x", 1)}));
    EXPECT_NE(next.find("onCmdExecuterSuccessful"), std::string::npos) << next << qel->output();
    EXPECT_TRUE(qel->waitForOutput("CSI/Warning/Default> the tool of the running script has gone: the script ends as failed"))
        << qel->output();
    stop();
}

TEST_F(QelRemoteScriptTest, MotionsAreBoundedAndNeitherALeavingToolNorSigtermWaitsForThem)
{
    const std::string strategy = element("CCmdIOPStepperSetMotionStrategy",
                                         attribute("StepperName", text("stThreadTension")) +
                                             attribute("FileName", text("ThreadTensionRamps.xml")) +
                                             attribute("StrategyName", text("Default")));
    const auto motion = [](const std::string& steps) {
        return element("CCmdIOPStepperExecuteMotion", attribute("StepperName", text("stThreadTension")) +
                                                          attribute("Steps", text(steps)) +
                                                          attribute("MaxTimeUs", text("2000000")));
    };
    const auto started = std::chrono::steady_clock::now();
    const std::string refused = run(script({strategy, motion("2000000000")}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_NE(refused.find("onCmdExecuterFailed"), std::string::npos) << refused;
    EXPECT_TRUE(qel->waitForOutput("2000000000 quarter steps refused, beyond the limit of 100000"));

    const std::string endless =
        script({strategy, element("CCmdRepeat", attribute("RepeatCount", "0") + attribute("AbortOnFailure", "0") +
                                                    asAttribute("CommandRepeat", motion("100000")))});
    const std::string endlessFrame = frameOf(endless, endless.size());
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(tool.sendMessage(2, endlessFrame));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tool.close();
        ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(5)));
        // Served at once: the script of the tool that left ends, and this tool's runs then.
        const std::string next = script({set("x", 1)});
        ASSERT_TRUE(tool.sendMessage(2, frameOf(next, next.size())));
        const std::optional<std::string> answer = tool.readMessageOf(2, std::chrono::seconds(2));
        ASSERT_TRUE(answer.has_value()) << round << qel->output();
        EXPECT_NE(answer->find("onCmdExecuterSuccessful"), std::string::npos) << round;
    }
    ASSERT_TRUE(tool.sendMessage(2, endlessFrame));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto terminated = std::chrono::steady_clock::now();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(std::chrono::seconds(10)), 0) << qel->output() << qel->errors();
#if defined(QEL_SANITIZED)
    // A sanitizer's program takes about the two seconds to end on its own; the plain build
    // holds the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - terminated, std::chrono::seconds(6));
#else
    EXPECT_LT(std::chrono::steady_clock::now() - terminated, std::chrono::seconds(2));
#endif
    // Neither the interpreter's events nor the steppers' ran short.
    EXPECT_EQ(qel->output().find("MemoryPoolLow: evCSI"), std::string::npos) << qel->output();
    EXPECT_EQ(qel->output().find("MemoryPoolLow: evIOPI"), std::string::npos) << qel->output();
}

}  // namespace
