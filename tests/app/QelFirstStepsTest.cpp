// The first steps of a new user with the built qel --headless on a fresh copy of the shipped
// data: the console says what is in use and when the system is up, a script that does not
// load is answered, the PC-tool example of docs/ runs a script, and --trace reaches the
// channel of a start-up script.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/CSI/CCommandScriptInterpreter.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::QelProcess;

class QelFirstStepsTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        port = spd_testing::freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    }
    void start(std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments{"--headless", "--data", folder.root.string(), "--registry", registryFile.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        qel = std::make_unique<QelProcess>(arguments, std::map<std::string, std::string>{});
        ASSERT_TRUE(qel->waitForOutput(upLine(), 60s)) << qel->output() << qel->errors();
    }
    std::string upLine() const { return "MAIN/Info/Default> qel is up: PC tools connect to 127.0.0.1:" + std::to_string(port) + ";"; }
    void stop()
    {
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
        EXPECT_EQ(qel->output().find("/Error/"), std::string::npos) << qel->output();
    }
    // The example tool of docs/ on a script; its exit code.
    std::optional<int> runExample(const fs::path& script, std::string& output, const char* timeoutSeconds = "60")
    {
        const fs::path example = fs::path(QEL_SOURCE_DIR) / "docs" / "examples" / "run_script.py";
        QelProcess tool({example.string(), "--port", std::to_string(port), "--timeout", timeoutSeconds, script.string()}, {},
                        {"/usr/bin/env", "python3"});
        const std::optional<int> code = tool.waitForExit(90s);
        output = tool.output() + tool.errors();
        return code;
    }

    testing_support::TemporaryDataRoot folder;
    const fs::path registryFile = folder.root / "registry";
    std::uint16_t port = 0;
    std::unique_ptr<QelProcess> qel;
};

TEST_F(QelFirstStepsTest, TheConsoleNamesTheDataFolderRegistryFileAndPortAndSaysWhenTheSystemIsUp)
{
    start();
    const std::string& out = qel->output();
    const std::size_t dataLine = out.find("MAIN/Info/Default> data folder " + folder.root.string() + "\n");
    const std::size_t registryLine = out.find("MAIN/Info/Default> registry file " + registryFile.string() + "\n");
    const std::size_t banner = out.find("+++++++ Starting Application +++++++");
    const std::size_t up = out.find(upLine());
    ASSERT_NE(dataLine, std::string::npos) << out;
    ASSERT_NE(registryLine, std::string::npos) << out;
    ASSERT_NE(banner, std::string::npos) << out;
    EXPECT_LT(dataLine, banner);
    EXPECT_LT(registryLine, banner);
    EXPECT_LT(banner, up);
    EXPECT_NE(out.find("SIGINT (Ctrl+C) or SIGTERM ends it", up), std::string::npos) << out;
    stop();
    EXPECT_TRUE(qel->errors().empty()) << qel->errors();
}

TEST_F(QelFirstStepsTest, AScriptThatDoesNotLoadIsAnsweredAsFailedOverIdTwo)
{
    start();
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, 30s));
    const std::string script = "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\">"
                               "<Element TYPE=\"CCmdNoSuchCommand\"></Element></Commands></CCmdComposite></OBJECT>";
    char length[16];
    std::snprintf(length, sizeof length, "%10d", static_cast<int>(script.size()));
    ASSERT_TRUE(tool.sendMessage(2, "<CSI_Command>" + std::string(length) + script + "</CSI_Command>"));
    const std::optional<std::string> answer = tool.readMessageOf(2, 30s);
    ASSERT_TRUE(answer.has_value()) << qel->output();
    EXPECT_EQ(*answer, CSI::CCommandScriptInterpreter::answerFrame(false, {}));
    tool.close();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->errors();
    EXPECT_NE(qel->output().find("no class creator registered for class: CCmdNoSuchCommand"), std::string::npos) << qel->output();
}

TEST_F(QelFirstStepsTest, ThePcToolExampleRunsAScriptAndPrintsItsResultAndVariables)
{
    start();
    std::string output;
    EXPECT_EQ(runExample(fs::path(QEL_SOURCE_DIR) / "docs" / "examples" / "hello.xml", output), 0) << output;
    EXPECT_EQ(output, "result: successful\nlength = 2.5\nseam = 30\nstitches = 12\n");
    // The second example turns the emulated shaft until the needle has passed its top.
    EXPECT_EQ(runExample(fs::path(QEL_SOURCE_DIR) / "docs" / "examples" / "turn-shaft.xml", output), 0) << output;
    EXPECT_EQ(output, "result: successful\nneedleTop = 1\n");
    const fs::path unloadable = folder.base / "unloadable.xml";
    {
        std::ofstream(unloadable) << "<OBJECT><CCmdWait/></OBJECT>";
    }
    EXPECT_EQ(runExample(unloadable, output), 1) << output;
    EXPECT_EQ(output, "result: failed\n");
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->errors();
    // Without qel the tool says it cannot reach it.
    EXPECT_EQ(runExample(unloadable, output, "2").value_or(-1), 2) << output;
    EXPECT_NE(output.find("qel at 127.0.0.1:" + std::to_string(port)), std::string::npos) << output;
}

TEST_F(QelFirstStepsTest, TraceReachesTheChannelOfAStartUpScript)
{
    start({"--trace", "startupscripts.zip|powerdown.xml=4"});
    EXPECT_TRUE(qel->waitForOutput("startupscripts.zip|powerdown.xml/Info/Default> executing:  CCmdComposite", 30s)) << qel->output();
    stop();
    EXPECT_NE(qel->errors().find("no trace channel 'startupscripts.zip|powerdown.xml' yet"), std::string::npos) << qel->errors();
}

}  // namespace
