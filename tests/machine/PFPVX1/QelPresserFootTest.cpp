// The presser-foot pressure in the running program: a PC tool's script in qel --headless on
// the shipped data lifts the emulated foot once (its counter is centred at the overlift
// switch), turns the shaft, switches the pressure control on and changes the fabric thickness
// item; the commanded foot position (parameter 374) follows the thicker fabric down.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "commands/CommandTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "../ShaftScripts.h"

namespace {

namespace fs = std::filesystem;
using namespace command_testing;



// The pause happens when the program executes the script, not in the test process.
std::string wait(int ms)
{
    return element("CCmdWait", attribute("TimeoutMs", std::to_string(ms)));
}


// The fields go in unchanged, so callers pass text that attribute() has already built.
std::string message(const std::string& type, const std::string& fields)
{
    return element("CCmdMsg", "<Message TYPE=\"" + type + "\">" + fields + "</Message>");
}

// std::to_string writes a double with six decimals, so a thickness of 6 is sent as 6.000000.
std::string changeItem(const std::string& item, double value)
{
    return message("CMsgPFEChangeItemValue", attribute("itemId", text(item)) + attribute("value", std::to_string(value)));
}

// Window and speed are the only choices left to the caller: the test turns the shaft with speed
// 300 and ends with the window STOP and speed 0.
std::string move(const std::string& window, int speed)
{
    return element("CCmdUMSStartMoveToWindow", attribute("WindowName", text(window)) + attribute("SoftStop", "0") +
                                                   attribute("Direction", "1") + attribute("Rotations", "0") +
                                                   attribute("Speed", std::to_string(speed)) + attribute("TimeoutMs", "2000"));
}

// Keeps the parameter's value at this point of the script under a name, so one answer can carry
// readings from before and after the fabric change.
std::string parameterToVariable(const std::string& parameter, const std::string& variable)
{
    return element("CCmdPARParameterToVariable", attribute("ParamName", text(parameter)) +
                                                     attribute("Variable", text(variable)) + attribute("UpdatePermanently", "0"));
}

// Finds the quoted key first and then the first value tag behind it. std::stod stops at the
// closing tag; a missing key or tag gives nullopt, while text that is no number makes std::stod
// throw.
std::optional<double> variableOf(const std::string& answer, const std::string& name)
{
    const std::size_t key = answer.find("<Key>\"" + name + "\"</Key>");
    if (key == std::string::npos) return std::nullopt;
    const std::size_t value = answer.find("<VariableValue>", key);
    if (value == std::string::npos) return std::nullopt;
    return std::stod(answer.substr(value + std::strlen("<VariableValue>")));
}

}  // namespace

TEST(QelPresserFootTest, AThickerFabricWhileTheShaftTurnsLowersTheCommandedFootPosition)
{
    testing_support::TemporaryDataRoot folder;
    // The program works on this copy, so the edit of the thread file below leaves the shipped data
    // as it is.
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    shaft_scripts::unwatchThreads(folder.root / "ThreadOwnerData.xml");
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    // The port must be in the registry file before the process starts, because the program is
    // pointed to that file on its command line and the tool connects to the same port.
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string()}, {});
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(60))) << qel.output() << qel.errors();
    // Reads message 0 repeatedly until its records contain the pair 1, 2; the script is sent only
    // after that. Each read has its own limit of 60 seconds, and a missing message ends the test.
    for (bool announced = false; !announced;) {
        const std::optional<std::string> ids = tool.readMessageOf(0, std::chrono::seconds(60));
        ASSERT_TRUE(ids.has_value()) << qel.output();
        const std::vector<std::pair<int, int>> records = spd_testing::recordsOf(*ids);
        announced = std::find(records.begin(), records.end(), std::pair<int, int>{1, 2}) != records.end();
    }

    std::vector<std::string> commands{changeItem("PresserFootLifted", 1), wait(200), changeItem("PresserFootLifted", 0), wait(200)};
    // The control is switched on while the shaft turns. Each pair of readings follows a wait of
    // 3500 ms that gives the foot time to move, and the thin pair must be stored before
    // FabricThickness changes.
    for (std::string& step : shaft_scripts::withSafetyCircuit(
             25, {move("", 300), wait(500), message("CMsgPFPControlUnit", attribute("Active", "1")), wait(3500),
                  parameterToVariable("QEL_PRESSER_FOOT_STEPPER_POSITION", "thin"),
                  parameterToVariable("QEL_PRESSER_FOOT_POSITION", "thinHeight"), changeItem("FabricThickness", 6), wait(3500),
                  parameterToVariable("QEL_PRESSER_FOOT_STEPPER_POSITION", "thick"),
                  parameterToVariable("QEL_PRESSER_FOOT_POSITION", "thickHeight"), move("STOP", 0)})) {
        commands.push_back(std::move(step));
    }
    const std::string command = shaft_scripts::script(commands);
    ASSERT_TRUE(tool.sendMessage(2, spd_testing::scriptRequest(command)));
    // The waits listed above add up to 7.9 s, well within the limit. No answer becomes an empty
    // text, which fails the next check and prints the program's output.
    const std::string answer = tool.readMessageOf(2, std::chrono::seconds(60)).value_or("");
    ASSERT_NE(answer.find("<Successful>\"onCmdExecuterSuccessful\"</Successful>"), std::string::npos) << answer << qel.output();

    // The foot rests on the fabric: 2 mm, then 6 mm, read in steps of 0.14 mm.
    EXPECT_NEAR(variableOf(answer, "thinHeight").value_or(-1), 2.0, 0.15) << answer;
    // The fallback -1 lies outside 5.85 to 6.15, so a variable missing from the answer fails here
    // instead of throwing.
    EXPECT_NEAR(variableOf(answer, "thickHeight").value_or(-1), 6.0, 0.15) << answer;
    // The control pressed the spring from the reference at 10.5 mm down to the pressure the
    // fabric needs, and further down for the thicker one.
    const double thin = variableOf(answer, "thin").value_or(100);
    // The fallback 100 fails the comparisons below: it is not negative, and it is not below thin -
    // 1 either.
    const double thick = variableOf(answer, "thick").value_or(100);
    EXPECT_LT(thin, 0.0) << answer;
    // The margin demands a real move: with thin at -0.5, thick has to be below -1.5.
    EXPECT_LT(thick, thin - 1.0) << answer;

    qel.signal(SIGTERM);
    // The output is searched after the exit, so errors logged during the shutdown count too.
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
    EXPECT_EQ(qel.output().find("/Error/"), std::string::npos) << qel.output();
}
