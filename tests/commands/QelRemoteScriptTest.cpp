// The running program: a PC tool runs scripts in qel --headless on the shipped data. One
// script announces a punch needle, which the condition manager answers with a request for
// threadless stitching, and reads that request and the needle's name back. Another moves the
// emulated thread-tension stepper and has the emulator store its position.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <thread>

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
        const std::uint16_t port = spd_testing::freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string()},
            std::map<std::string, std::string>{});
        ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(20))) << qel->output() << qel->errors();
        // The interpreter and the parameter controller take requests once their ids are
        // announced and the system has started them.
        for (bool interpreter = false, controller = false; !interpreter || !controller;) {
            const std::optional<std::string> ids = tool.readMessageOf(0, std::chrono::seconds(20));
            ASSERT_TRUE(ids.has_value()) << qel->output();
            const std::vector<std::pair<int, int>> records = spd_testing::recordsOf(*ids);
            interpreter = interpreter || std::find(records.begin(), records.end(), std::pair<int, int>{1, 2}) != records.end();
            controller = controller || std::find(records.begin(), records.end(), std::pair<int, int>{1, 1}) != records.end();
        }
    }

    // The interpreter's answer to the script, "" when none came.
    std::string run(const std::string& command)
    {
        char length[16];
        std::snprintf(length, sizeof length, "%10d", static_cast<int>(command.size()));
        std::optional<std::string> answer;
        for (int attempt = 0; attempt < 6 && !answer; ++attempt) {
            if (!tool.sendMessage(2, "<CSI_Command>" + std::string(length) + command + "</CSI_Command>")) return "";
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
// of the disc (320 quarter steps a turn).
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
    EXPECT_NEAR(position, 1.5, 1e-9);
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
        char length[16];
        std::snprintf(length, sizeof length, "%10d", static_cast<int>(request.size()));
        const std::string frame = "<CSI_Command>" + std::string(length) + request + "</CSI_Command>";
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

}  // namespace
