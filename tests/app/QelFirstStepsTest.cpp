// The first steps of a new user with the built qel --headless on a fresh copy of the shipped
// data: the console says what is in use and when the system is up, a script that does not
// load is answered, the README's steps run as written with the PC-tool example of docs/, and
// --trace reaches the channel of a start-up script.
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
#include <regex>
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
    ASSERT_TRUE(tool.sendMessage(2, spd_testing::scriptRequest(script)));
    const std::optional<std::string> answer = tool.readMessageOf(2, 30s);
    ASSERT_TRUE(answer.has_value()) << qel->output();
    EXPECT_EQ(*answer, CSI::CCommandScriptInterpreter::answerFrame(false, {}));
    tool.close();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->errors();
    EXPECT_NE(qel->output().find("no class creator registered for class: CCmdNoSuchCommand"), std::string::npos) << qel->output();
}

// The README's steps 1 to 6 as written (a script that fails while it runs among them, the way to
// setup and service and back, a seam), on a port the registry names (found by qel and by the
// example tool alike through $QEL_REGISTRY) and the per-user copy of the shipped data: each
// printed result, the errors that reach the tool, and the refusal when nothing listens.
TEST_F(QelFirstStepsTest, TheReadmeStepsRunAsWrittenOnAnotherPort)
{
    const std::map<std::string, std::string> environment{{"QEL_REGISTRY", registryFile.string()},
                                                         {"XDG_DATA_HOME", (folder.base / "share").string()}};
    const fs::path examples = fs::path(QEL_SOURCE_DIR) / "docs" / "examples";
    // What the tool printed, and what it wrote to standard error (qel's trace lines while its
    // monitor is connected, and its own complaints).
    std::string output;
    std::string errors;
    const auto tool = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> args{(examples / "run_script.py").string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        QelProcess process(args, environment, {"/usr/bin/env", "python3"});
        const std::optional<int> code = process.waitForExit(90s);
        output = process.output();
        errors = process.errors();
        return code.value_or(-1);
    };
    // 1. Start it.
    qel = std::make_unique<QelProcess>(std::vector<std::string>{"--headless"}, environment);
    ASSERT_TRUE(qel->waitForOutput(upLine(), 60s)) << qel->output() << qel->errors();
    EXPECT_NE(qel->output().find("MAIN/Info/Default> data folder " + (folder.base / "share" / "qel" / "data").string() + "\n"),
              std::string::npos) << qel->output();
    EXPECT_TRUE(qel->waitForOutput("MAIN/Info/Default> mode StitchRegulator::StitchRegulatorKMTSewing\n", 30s)) << qel->output();
    // 2. A script and its variables.
    EXPECT_EQ(tool({(examples / "hello.xml").string()}), 0) << output << errors;
    EXPECT_EQ(output, "result: successful\nlength = 2.5\nseam = 30\nstitches = 12\n");
    // 3. The shaft turns until the needle has passed its top.
    EXPECT_EQ(tool({(examples / "turn-shaft.xml").string()}), 0) << output << errors;
    EXPECT_EQ(output, "result: successful\nneedleTop = 1\n");
    // Errors reach the tool: a script that does not load with the reason qel gives, a missing
    // file in one line.
    const fs::path unloadable = folder.base / "unloadable.xml";
    std::ofstream(unloadable) << "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\">"
                                 "<Element TYPE=\"CCmdNoSuchCommand\"></Element></Commands></CCmdComposite></OBJECT>";
    EXPECT_EQ(tool({unloadable.string()}), 1) << output << errors;
    EXPECT_EQ(output.rfind("result: failed\nreason: CMDI: CMDI::ICmdFactory: no class creator registered for class: "
                           "CCmdNoSuchCommand\n", 0), 0u) << output << errors;
    // A script that fails while it runs: its variables, the command that failed and why.
    EXPECT_EQ(tool({(examples / "misspelt.xml").string()}), 1) << output << errors;
    EXPECT_EQ(output, "result: failed\nstitches = 12\n"
                      "reason: CMDI: failed: CCmdCalculateVariable NameResult=\"seam\" Name1=\"stiches\" Calculation=\"*\" "
                      "Name2=\"stitches\"\n"
                      "reason: CMDI: CCmdCalculateVariable: Variable1: stiches or Variable2: stitches not found\n")
        << errors;
    EXPECT_EQ(tool({(folder.base / "missing.xml").string()}), 2) << output;
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors, "run_script.py: cannot read the script " + (folder.base / "missing.xml").string() +
                          ": No such file or directory\n");
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->errors();
    // Nothing listens: said at once (well before the tool's 30 s answer timeout, on a busy host
    // too), with the port and where it came from.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(tool({(examples / "hello.xml").string()}), 2) << output;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 20s);
    EXPECT_EQ(errors.rfind("qel at 127.0.0.1:" + std::to_string(port) + ": connection refused: is qel running?", 0), 0u) << errors;
    EXPECT_NE(errors.find(registryFile.string()), std::string::npos) << errors;
    // 4. Follow a script.
    qel = std::make_unique<QelProcess>(std::vector<std::string>{"--headless", "--trace", "startupscripts.zip|powerdown.xml=4"},
                                       environment);
    EXPECT_TRUE(qel->waitForOutput("startupscripts.zip|powerdown.xml/Info/Default> executing:  CCmdComposite", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("MAIN/Info/Default> mode StitchRegulator::StitchRegulatorKMTSewing\n", 30s)) << qel->output();
    // 5. To setup and service and back: the modes on the way, in the console's lines that the
    // tool writes while its monitor is connected.
    EXPECT_EQ(tool({(examples / "setup-and-back.xml").string()}), 0) << output << errors;
    EXPECT_EQ(output, "result: successful\n") << errors;
    std::size_t at = 0;
    for (const char* mode : {"Setup::Home", "Setup::Idle", "Service::Default", "Service::Idle", "Setup::Default", "Setup::Home",
                             "StitchRegulator::StitchRegulatorKMTSewing"}) {
        at = errors.find("MAIN/Info/Default> mode " + std::string(mode) + "\n", at);
        ASSERT_NE(at, std::string::npos) << mode << "\n" << errors;
    }
    // The round key brings the machine back into the stitch regulator's sub-mode, never into its
    // Default, where the pedal would not sew.
    EXPECT_EQ(errors.find("mode StitchRegulator::Default"), std::string::npos) << errors;
    // 6. A seam: the stitch counter counted its stitches.
    EXPECT_EQ(tool({(examples / "sew.xml").string()}), 0) << output << errors;
    std::smatch seam;
    ASSERT_TRUE(std::regex_match(output, seam, std::regex("result: successful\nbefore = (\\d+)\ncounted = (\\d+)\nstitches = (\\d+)\n")))
        << output << errors;
    EXPECT_GT(std::stoi(seam[3]), 0);
    EXPECT_EQ(std::stoi(seam[2]) - std::stoi(seam[1]), std::stoi(seam[3]));
    EXPECT_NE(errors.find("MAIN/Info/Default> mode Sewing::Default\n"), std::string::npos) << errors;
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->errors();
}

TEST_F(QelFirstStepsTest, TraceReachesTheChannelOfAStartUpScript)
{
    start({"--trace", "startupscripts.zip|powerdown.xml=4"});
    EXPECT_TRUE(qel->waitForOutput("startupscripts.zip|powerdown.xml/Info/Default> executing:  CCmdComposite", 30s)) << qel->output();
    stop();
    EXPECT_NE(qel->errors().find("no trace channel 'startupscripts.zip|powerdown.xml' yet"), std::string::npos) << qel->errors();
}

}  // namespace
