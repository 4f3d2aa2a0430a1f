// The start-up and the stitch counter in the running program: qel --headless on the shipped data
// shows the welcome screen for about 800 ms after the start-up steps; a PC tool's script turns
// the shaft 100 times and the stitch counter rises by 100; after SIGTERM and a new start the
// counter reads the same; and --hold-ctrl starts in the service mode.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "ShaftScripts.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/SensorFootTesting.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace shaft_scripts;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kRemoteScripts = 2;
constexpr const char* kWindow = "MAC_Stitchcounter";

class QelStitchCounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        unwatchThreads(folder.root / "ThreadOwnerData.xml");
        port = spd_testing::freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registry).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        // Without the sensor foot the machine starts in Sewing.
        ASSERT_TRUE(testing_support::withoutSensorFoot(registry));
    }
    testing_support::QelProcess run(std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments{"--headless", "--data", folder.root.string(), "--registry", registry.string(),
                                           "--trace", "SYM=4,MAC=4"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return testing_support::QelProcess(arguments, {});
    }
    // Connects a tool once the program offers the remote scripts, runs the script and answers
    // with the interpreter's reply.
    std::string runScript(testing_support::QelProcess& qel, const std::string& script)
    {
        spd_testing::SpdClient tool;
        EXPECT_TRUE(tool.connectWithin(port, 60s)) << qel.output() << qel.errors();
        EXPECT_TRUE(tool.awaitAnnounced({kRemoteScripts}, false, 60s)) << qel.output();
        EXPECT_TRUE(tool.sendMessage(kRemoteScripts, spd_testing::scriptRequest(script)));
        return tool.readMessageOf(kRemoteScripts, 60s).value_or("");
    }

    testing_support::TemporaryDataRoot folder;
    fs::path registry = folder.base / "registry";
    std::uint16_t port = 0;
};

}  // namespace

TEST_F(QelStitchCounterTest, AHundredTurnsCountAHundredStitchesThatOutliveARestart)
{
    double after = 0;
    {
        testing_support::QelProcess qel = run();
        ASSERT_TRUE(qel.waitForOutput("SYM/Info/Master> **** Initialization done ***", 60s)) << qel.output() << qel.errors();
        const auto initialised = Clock::now();
        ASSERT_TRUE(qel.waitForOutput("MAC/Info/Default> Switching to mode 'Sewing'", 10s)) << qel.output();
        const auto welcomeMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - initialised).count();
        // With an empty welcome text the display asks for the initial mode at once, before the
        // welcome screen's 800 ms are over.
        EXPECT_LE(welcomeMs, 5000);
        EXPECT_NE(qel.output().find("MAC/Info/Default> Welcome screen for 800 ms"), std::string::npos);

        // To the needle-up stop first, then 100 turns from there back to it: starting inside
        // the window, the first pass is its exit, so 101 passes make 100 turns.
        const std::string answer = runScript(
            qel, script(withSafetyCircuit(
                     45, {move("USC_NeedleStopTop", 600, 1), wait(500), parameterToVariable("QEL_STITCHES_TOTAL", "before"),
                          move("USC_NeedleStopTop", 600, 101, "CCmdUMSMoveToWindow", 30000), wait(1000),
                          parameterToVariable("QEL_STITCHES_TOTAL", "after")})));
        if (!succeeded(answer)) {
            qel.signal(SIGTERM);
            qel.waitForExit(30s);
            FAIL() << answer << qel.output();
        }
        const std::optional<double> before = variableOf(answer, "before");
        ASSERT_TRUE(before.has_value()) << answer;
        after = variableOf(answer, "after").value_or(-1);
        EXPECT_EQ(after - *before, 100.0) << answer;

        qel.signal(SIGTERM);
        ASSERT_EQ(qel.waitForExit(30s), 0) << qel.output() << qel.errors();
        EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel.output()), "") << qel.output();
    }
    testing_support::QelProcess again = run();
    ASSERT_TRUE(again.waitForOutput("MAC/Info/Default> Switching to mode 'Sewing'", 60s)) << again.output() << again.errors();
    const std::string answer = runScript(again, script({parameterToVariable("QEL_STITCHES_TOTAL", "total")}));
    ASSERT_TRUE(succeeded(answer)) << answer << again.output();
    EXPECT_EQ(variableOf(answer, "total"), after) << answer;
    again.signal(SIGTERM);
    EXPECT_EQ(again.waitForExit(30s), 0) << again.output() << again.errors();
}

TEST_F(QelStitchCounterTest, HoldCtrlStartsInTheServiceModeWithoutTheWelcomeScreen)
{
    testing_support::QelProcess qel = run({"--hold-ctrl"});
    ASSERT_TRUE(qel.waitForOutput("SYM/Info/Master> ******** Entering Service::Idle *********", 60s))
        << qel.output() << qel.errors();
    EXPECT_EQ(qel.output().find("Welcome screen"), std::string::npos) << qel.output();
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(30s), 0) << qel.output() << qel.errors();
}
