// The drive in the running program: a PC tool runs scripts in qel --headless on the shipped
// data (protocol id 2). They press the emulated start/stop key, so that the upper-shaft
// security arms the safety circuit, and then move the shaft: at 600 rpm through three runs of
// 20 entries into "USC_NeedleStopTop", and from 20 random positions into that window, read
// back through the position parameter.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "commands/CommandTesting.h"
#include "../ShaftScripts.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/HostLateness.h"
#include "support/QelProcess.h"
#include "support/SensorFootTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace command_testing;

constexpr int kEntries = 20;
constexpr int kRuns = 3;
constexpr int kPositions = 20;

std::string wait(int ms)
{
    return element("CCmdWait", attribute("TimeoutMs", std::to_string(ms)));
}

std::string commandList(const std::vector<std::string>& commands)
{
    std::string body;
    for (const std::string& c : commands) body += c;
    return "<Commands SIZE=\"" + std::to_string(commands.size()) + "\">" + body + "</Commands>";
}

std::string composite(const std::string& name, const std::vector<std::string>& commands)
{
    return nested(name, "CCmdComposite", commandList(commands));
}

std::string move(const std::string& window, bool softStop, int rotations, int speed, const std::string& type,
                 int timeoutMs = 2000)
{
    return element(type, attribute("WindowName", text(window)) + attribute("SoftStop", softStop ? "1" : "0") +
                             attribute("Direction", "1") + attribute("Rotations", std::to_string(rotations)) +
                             attribute("Speed", std::to_string(speed)) + attribute("TimeoutMs", std::to_string(timeoutMs)));
}

std::string windowReached(bool inWindow)
{
    return element("CCmdUMSPositionWindowReached", attribute("WindowName", text("USC_NeedleStopTop")) +
                                                       attribute("InWindow", inWindow ? "1" : "0") + attribute("Direction", "0") +
                                                       attribute("TimeoutMs", "1000"));
}

std::string timeTo(const std::string& variable)
{
    return element("CCmdTimeToVariable", attribute("Name", text(variable)));
}

// Waits for the window's next entries, one by one.
std::string entries()
{
    return element("CCmdRepeat", attribute("RepeatCount", std::to_string(kEntries)) + attribute("AbortOnFailure", "1") +
                                     composite("CommandRepeat", {windowReached(false), windowReached(true)}));
}

std::string toVariable(const std::string& type, const std::string& point, const std::string& variable)
{
    return element(type, attribute("Name", text(point)) + attribute("Variable", text(variable)));
}

std::string parameterTo(const std::string& parameter, const std::string& variable)
{
    return element("CCmdPARParameterToVariable", attribute("ParamName", text(parameter)) + attribute("Variable", text(variable)) +
                                                     attribute("UpdatePermanently", "0"));
}

// Presses the emulated start/stop key (the security's key sense) and waits until the
// security reports itself active.
std::vector<std::string> armSecurity()
{
    return {shaft_scripts::startStopKey(true), element("CCmdUSSCheckState", attribute("TimeoutMs", "2000") + attribute("Active", "1")),
            shaft_scripts::startStopKey(false)};
}

// The value of a session variable in the interpreter's answer.
std::optional<double> variableOf(const std::string& answer, const std::string& name)
{
    const std::size_t key = answer.find("<Key>\"" + name + "\"</Key>");
    if (key == std::string::npos) return std::nullopt;
    const std::size_t value = answer.find("<VariableValue>", key);
    if (value == std::string::npos) return std::nullopt;
    return std::stod(answer.substr(value + std::strlen("<VariableValue>")));
}

class QelDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, m_folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        shaft_scripts::unwatchThreads(m_folder.root / "ThreadOwnerData.xml");
        const fs::path registryFile = m_folder.root / "registry";
        const std::uint16_t port = spd_testing::freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        m_qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", m_folder.root.string(), "--registry", registryFile.string(),
                                     "--trace", "UMS=4"},
            std::map<std::string, std::string>{});
        ASSERT_TRUE(m_tool.connectWithin(port, std::chrono::seconds(60))) << m_qel->output() << m_qel->errors();
        for (bool announced = false; !announced;) {
            const std::optional<std::string> ids = m_tool.readMessageOf(0, std::chrono::seconds(60));
            ASSERT_TRUE(ids.has_value()) << m_qel->output();
            const std::vector<std::pair<int, int>> records = spd_testing::recordsOf(*ids);
            announced = std::find(records.begin(), records.end(), std::pair<int, int>{1, 2}) != records.end();
        }
    }

    // Runs the commands as one remote script; the interpreter's answer.
    std::string run(const std::vector<std::string>& commands)
    {
        const std::string command =
            "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\">" + commandList(commands) + "</CCmdComposite></OBJECT>";
        EXPECT_TRUE(m_tool.sendMessage(2, spd_testing::scriptRequest(command)));
        return m_tool.readMessageOf(2, std::chrono::seconds(240)).value_or("");
    }
    static bool succeeded(const std::string& answer)
    {
        return answer.find("<Successful>\"onCmdExecuterSuccessful\"</Successful>") != std::string::npos;
    }
    // Ends the program: exit code 0 and no Error line but what a slow machine gives.
    void shutDown()
    {
        m_qel->signal(SIGTERM);
        EXPECT_EQ(m_qel->waitForExit(std::chrono::seconds(30)), 0) << m_qel->output() << m_qel->errors();
        std::istringstream lines(m_qel->output());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("/Error/") == std::string::npos) continue;
            if (testing_support::isSecondWindowEntry(line) || testing_support::isMissedDeadline(line)) continue;
            ADD_FAILURE() << line << "\n" << m_qel->output();
            break;
        }
    }
    std::string output() const { return m_qel->output(); }

private:
    testing_support::TemporaryDataRoot m_folder;
    std::unique_ptr<testing_support::QelProcess> m_qel;
    spd_testing::SpdClient m_tool;
};

}  // namespace

TEST_F(QelDriveTest, AToolsScriptRunsTheShaftAt600RpmThroughTheNeedleUpWindowAndStopsIt)
{
    std::vector<std::string> commands = armSecurity();
    for (const std::string& c : std::vector<std::string>{
             // Followed for the whole script, so that no edge goes unseen between the waits.
             element("CCmdUMSContextWindowRegister", attribute("WindowName", text("USC_NeedleStopTop")) + attribute("Register", "1")),
             move("", false, 0, 600, "CCmdUMSStartMoveToWindow"), wait(500), windowReached(false), windowReached(true), timeTo("t0"),
             entries(), timeTo("t1"), entries(), timeTo("t2"), entries(), timeTo("t3"), move("STOP", false, 0, 0, "CCmdUMSMoveToWindow"),
             wait(1000), toVariable("CCmdIOPMachinePositionToVariable", "IO_MachinePosition", "rest1"), wait(500),
             toVariable("CCmdIOPMachinePositionToVariable", "IO_MachinePosition", "rest2"),
             toVariable("CCmdIOPDigitalInputToVariable", "diSpeed2", "speed")}) {
        commands.push_back(c);
    }
    const testing_support::HostLateness host;
    const std::string answer = run(commands);
    const double lost = host.lostShare();
    ASSERT_TRUE(succeeded(answer)) << answer << output();

    // 600 rpm: 20 turns in 2 s, the position advancing 600 * 144 / 60 = 1440 counts a second.
    // The emulator loses the ticks it is late for, so a busy host can only make the shaft
    // slower: the best of the three runs counts.
    double best = 0.0;
    for (int run = 0; run < kRuns; ++run) {
        const double elapsedMs = variableOf(answer, "t" + std::to_string(run + 1)).value_or(0) -
                                 variableOf(answer, "t" + std::to_string(run)).value_or(0);
        ASSERT_GT(elapsedMs, 0.0) << answer;
        best = std::max(best, kEntries * 144 / (elapsedMs / 1000.0));
    }
    // Never faster than the set speed; as fast as it within 2 % unless the host was too busy to
    // run 10 ms ticks on time, where the run must still show the shaft turning.
    EXPECT_LE(best, 1440.0 * 1.02);
    double load = 0.0;
    std::ifstream("/proc/loadavg") >> load;
    const bool busy = lost > 0.005 || load > static_cast<double>(std::thread::hardware_concurrency());
    if (busy) {
        std::printf("host load %.1f, %.1f %% of 10 ms periods lost: %.0f counts/s measured, the 2 %% lower bound is not held\n",
                    load, 100.0 * lost, best);
    }
    EXPECT_GE(best, 1440.0 * (busy ? 0.5 : 0.98));
    // At rest after the stop.
    EXPECT_EQ(variableOf(answer, "rest1"), variableOf(answer, "rest2")) << answer;
    EXPECT_EQ(variableOf(answer, "speed"), 0.0) << answer;

    shutDown();
    // The window is entered and left in turn, once per revolution.
    std::istringstream lines(output());
    std::string line;
    std::string states;
    while (std::getline(lines, line)) {
        if (line.find("Window reached 1 USC_NeedleStopTop") != std::string::npos) states += "1";
        if (line.find("Window reached 0 USC_NeedleStopTop") != std::string::npos) states += "0";
    }
    EXPECT_GE(states.size(), 2u * kEntries * kRuns);
    EXPECT_EQ(states.find("11"), std::string::npos) << states;
    EXPECT_EQ(states.find("00"), std::string::npos) << states;
}

// Each time the shaft turns at 300 rpm for a random time, stops, and moves on to the
// needle-up window at its next entry; the moves keep the security armed (SoftStop), the last
// stop lets it go. The window holds positions 0 to 7, that is 0 to 17.5 degrees.
TEST_F(QelDriveTest, FromTwentyRandomPositionsEveryStopLiesInTheNeedleUpWindow)
{
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> runMs(10, 210);
    std::vector<std::string> commands = armSecurity();
    for (int i = 0; i < kPositions; ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& c : {move("", true, 0, 300, "CCmdUMSStartMoveToWindow"), wait(runMs(random)),
                                     move("STOP", true, 0, 0, "CCmdUMSMoveToWindow"), wait(300),
                                     toVariable("CCmdIOPMachinePositionToVariable", "IO_MachinePosition", "from" + n),
                                     move("USC_NeedleStopTop", true, 1, 300, "CCmdUMSMoveToWindow", 10000), wait(400),
                                     parameterTo("SRC_PPRINT_POSITION", "degrees" + n),
                                     toVariable("CCmdIOPMachinePositionToVariable", "IO_MachinePosition", "at" + n)}) {
            commands.push_back(c);
        }
    }
    commands.push_back(move("STOP", false, 0, 0, "CCmdUMSMoveToWindow"));
    commands.push_back(element("CCmdUSSCheckSet", attribute("TimeoutMs", "2000") + attribute("Activate", "0")));
    const std::string answer = run(commands);
    ASSERT_TRUE(succeeded(answer)) << answer << output();

    std::set<int> starts;
    for (int i = 0; i < kPositions; ++i) {
        const std::string n = std::to_string(i);
        const std::optional<double> from = variableOf(answer, "from" + n);
        const std::optional<double> degrees = variableOf(answer, "degrees" + n);
        const std::optional<double> at = variableOf(answer, "at" + n);
        ASSERT_TRUE(from && degrees && at) << answer;
        starts.insert(static_cast<int>(*from));
        // The parameter in degrees names the same position (2.5 degrees each), within the
        // window [0, 7] read over the wrap at 0.
        const int position = static_cast<int>(std::lround(*degrees / 2.5)) % 144;
        EXPECT_EQ(position, static_cast<int>(*at)) << i;
        EXPECT_TRUE(position >= 0 && position <= 7) << i << ": from " << *from << " to " << *degrees << " degrees";
    }
    // The random runs left the shaft in many places.
    EXPECT_GE(starts.size(), 8u);
    shutDown();
}
