// The drive in the running program: a PC tool runs a script in qel --headless on the shipped
// data that gives the safety circuit its start sequence and keeps it retriggered, runs the
// shaft at 600 rpm, times three runs of 20 entries into "USC_NeedleStopTop", stops and reads
// the shaft back.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "commands/CommandTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace command_testing;

constexpr int kEntries = 20;
constexpr int kRuns = 3;

std::string setOutput(const std::string& name, int value)
{
    return element("CCmdIOPDigitalOutputSetValue", attribute("Name", text(name)) + attribute("Value", std::to_string(value)));
}

std::string pulse(const std::string& name)
{
    return setOutput(name, 1) + setOutput(name, 0);
}

std::string wait(int ms)
{
    return element("CCmdWait", attribute("TimeoutMs", std::to_string(ms)));
}

std::string composite(const std::string& name, const std::vector<std::string>& commands)
{
    std::string body;
    for (const std::string& c : commands) body += c;
    return nested(name, "CCmdComposite", "<Commands SIZE=\"" + std::to_string(commands.size()) + "\">" + body + "</Commands>");
}

std::string repeat(const std::string& name, int count, const std::vector<std::string>& commands)
{
    return nested(name, "CCmdRepeat", attribute("RepeatCount", std::to_string(count)) + attribute("AbortOnFailure", "1") +
                                          composite("CommandRepeat", commands));
}

std::string move(const std::string& window, int speed, const std::string& type)
{
    return element(type, attribute("WindowName", text(window)) + attribute("SoftStop", "0") + attribute("Direction", "1") +
                             attribute("Rotations", "0") + attribute("Speed", std::to_string(speed)) + attribute("TimeoutMs", "2000"));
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

// The value of a session variable in the interpreter's answer.
std::optional<double> variableOf(const std::string& answer, const std::string& name)
{
    const std::size_t key = answer.find("<Key>\"" + name + "\"</Key>");
    if (key == std::string::npos) return std::nullopt;
    const std::size_t value = answer.find("<VariableValue>", key);
    if (value == std::string::npos) return std::nullopt;
    return std::stod(answer.substr(value + std::strlen("<VariableValue>")));
}


}  // namespace

TEST(QelDriveTest, AToolsScriptRunsTheShaftAt600RpmThroughTheNeedleUpWindowAndStopsIt)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel(
        {"--headless", "--data", folder.root.string(), "--registry", registryFile.string(), "--trace", "UMS=4"}, {});
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(60))) << qel.output() << qel.errors();
    for (bool announced = false; !announced;) {
        const std::optional<std::string> ids = tool.readMessageOf(0, std::chrono::seconds(60));
        ASSERT_TRUE(ids.has_value()) << qel.output();
        const std::vector<std::pair<int, int>> records = spd_testing::recordsOf(*ids);
        announced = std::find(records.begin(), records.end(), std::pair<int, int>{1, 2}) != records.end();
    }

    const std::string command = script({
        // Followed for the whole script, so that no edge goes unseen between the waits.
        element("CCmdUMSContextWindowRegister", attribute("WindowName", text("USC_NeedleStopTop")) + attribute("Register", "1")),
        pulse("doScMonoflopClock"),
        pulse("doScFlipflopClock"),
        element("CCmdParallel",
                repeat("Command1", 20, {pulse("doScMonoflopClock"), wait(400)}) +
                    composite("Command2", {move("", 600, "CCmdUMSStartMoveToWindow"), wait(500), windowReached(false),
                                           windowReached(true), timeTo("t0"), entries(), timeTo("t1"), entries(),
                                           timeTo("t2"), entries(), timeTo("t3"), move("STOP", 0, "CCmdUMSMoveToWindow")})),
        wait(1000),
        toVariable("CCmdIOPMachinePositionToVariable", "IO_MachinePosition", "rest1"),
        wait(500),
        toVariable("CCmdIOPMachinePositionToVariable", "IO_MachinePosition", "rest2"),
        toVariable("CCmdIOPDigitalInputToVariable", "diSpeed2", "speed"),
    });
    char length[16];
    std::snprintf(length, sizeof length, "%10d", static_cast<int>(command.size()));
    ASSERT_TRUE(tool.sendMessage(2, "<CSI_Command>" + std::string(length) + command + "</CSI_Command>"));
    const std::string answer = tool.readMessageOf(2, std::chrono::seconds(60)).value_or("");
    ASSERT_NE(answer.find("<Successful>\"onCmdExecuterSuccessful\"</Successful>"), std::string::npos) << answer << qel.output();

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
    EXPECT_NEAR(best, 1440.0, 1440.0 * 0.02);
    // At rest after the stop.
    EXPECT_EQ(variableOf(answer, "rest1"), variableOf(answer, "rest2")) << answer;
    EXPECT_EQ(variableOf(answer, "speed"), 0.0) << answer;

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
    EXPECT_EQ(qel.output().find("/Error/"), std::string::npos) << qel.output();
    // The window is entered and left in turn, once per revolution.
    std::istringstream output(qel.output());
    std::string line;
    std::string states;
    while (std::getline(output, line)) {
        if (line.find("Window reached 1 USC_NeedleStopTop") != std::string::npos) states += "1";
        if (line.find("Window reached 0 USC_NeedleStopTop") != std::string::npos) states += "0";
    }
    EXPECT_GE(states.size(), 2u * kEntries * kRuns);
    EXPECT_EQ(states.find("11"), std::string::npos) << states;
    EXPECT_EQ(states.find("00"), std::string::npos) << states;
}
