// The tension calibration in the running program: a PC tool's script in qel --headless on the
// shipped data clamps the emulated tension gauge on, brings the machine into the service
// sub-mode "CalibrateThreadTension" and plays the service screens' dialogue; the regulator
// works through the shipped points and reports success, with the measured grams stored.
#include "support/SensorFootTesting.h"
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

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
using namespace shaft_scripts;

std::string sendMessage(const std::string& type, const std::string& fields)
{
    return element("CCmdMsg", nested("Message", type, fields));
}
}  // namespace

TEST(QelTensionCalibrationTest, TheGaugeCalibrationRunsThroughTheShippedPointsAndSucceeds)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    shaft_scripts::unwatchThreads(folder.root / "ThreadOwnerData.xml");
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    // Without the sensor foot the machine starts in Sewing.
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string()}, {});
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, std::chrono::seconds(60))) << qel.output() << qel.errors();
    for (bool announced = false; !announced;) {
        const std::optional<std::string> ids = tool.readMessageOf(0, std::chrono::seconds(60));
        ASSERT_TRUE(ids.has_value()) << qel.output();
        const std::vector<std::pair<int, int>> records = spd_testing::recordsOf(*ids);
        announced = std::find(records.begin(), records.end(), std::pair<int, int>{1, 2}) != records.end();
    }

    const std::vector<std::string> steps = {
        element("CCmdMACCheckSystemMode", attribute("TimeoutMs", "20000") + attribute("RunMode", text("Sewing")) +
                                              attribute("SubMode", text(""))),
        changeItem("TensionGaugeAttached", 1),
        element("CCmdMACChangeSystemMode", attribute("RunMode", text("Service")) + attribute("SubMode", text("CalibrateThreadTension"))),
        sendMessage("CMsgSRCTestCommand", attribute("Command", "0")),
        element("CCmdSRCCheckTestResponse", attribute("TimeoutMs", "5000") + attribute("Response", "1")), wait(200),
        sendMessage("CMsgSRCTestResponse", attribute("Response", "1")),
        element("CCmdSRCCheckTestResponse", attribute("TimeoutMs", "40000") + attribute("Response", "3")), wait(300),
        parameterToVariable("SRC_VALUE_LONG", "result"), parameterToVariable("SRC_TTA_LOWER_TENSION_MEASURED", "low"),
        parameterToVariable("SRC_TTA_HIGHEST_TENSION_MEASURED", "highest"),
        parameterToVariable("SRC_TTA_HIGHEST_TENSION_STEPS", "highestSteps")};
    // Each step is numbered in the variable "step" before it runs: a failed run names its step.
    std::vector<std::string> numbered;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        numbered.push_back(set("step", double(i)));
        numbered.push_back(steps[i]);
    }
    ASSERT_TRUE(tool.sendMessage(2, spd_testing::scriptRequest(script(numbered))));
    const std::string answer = tool.readMessageOf(2, std::chrono::seconds(90)).value_or("");
    ASSERT_TRUE(succeeded(answer)) << "failed at step " << variableOf(answer, "step").value_or(-1) << ": " << answer << qel.output();

    EXPECT_EQ(variableOf(answer, "result"), 1.0) << answer;
    // Measured (the shipped set holds 0.0 until a run): the gauge reads the discs exactly, so the
    // shipped steps give the points' grams.
    EXPECT_NEAR(variableOf(answer, "low").value_or(0), 50.0, 1.0) << answer;
    EXPECT_NEAR(variableOf(answer, "highest").value_or(0), 200.0, 1.0) << answer;
    EXPECT_NEAR(variableOf(answer, "highestSteps").value_or(0), 2400.0, 16.0) << answer;

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel.output()), "") << qel.output();
}
