// The presser-foot recognition in the running program: a PC tool's script in qel --headless on
// the shipped data lifts the presser-foot lever (the recognition reads the foot only while it is
// up) and mounts another foot through the operating item AttachedPresserFootType, whose
// code the recognition reads and whose family's set it loads, then selects one foot of that
// family through QEL_PRESSER_FOOT_NAME, whose own set it loads.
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
}  // namespace

TEST(QelRecognitionTest, AMountedFootsCodeLoadsItsFamilyAndASelectedFootItsOwnSet)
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

    // With the lever up the foot is read: the shipped foot 2 (the standard family), then the
    // embroidery family's code 1, then its foot 20.
    const std::string command = script(
        {changeItem("PresserFootLifted", 1), wait(1000), parameterToVariable("QEL_PRESSER_FOOT_OPTIC_RECOGNIZED", "shippedOptic"),
         parameterToVariable("QEL_PRESSER_FOOT_PRESSURE", "shippedPressure"), changeItem("AttachedPresserFootType", 1), wait(1000),
         parameterToVariable("QEL_PRESSER_FOOT_OPTIC_RECOGNIZED", "familyOptic"),
         parameterToVariable("QEL_PRESSER_FOOT_PRESSURE", "familyPressure"),
         parameterToVariable("QEL_PRESSER_FOOT_RECOGNIZED", "familyRecognized"),
         element("CCmdPARChangeParameter", attribute("ParamName", text("QEL_PRESSER_FOOT_NAME")) + "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE><VARIANT_VALUE>\"26\"</VARIANT_VALUE></ParamValue>"),
         wait(500), parameterToVariable("QEL_PRESSER_FOOT_PRESSURE", "footPressure"),
         parameterToVariable("QEL_PRESSER_FOOT_RECOGNIZED", "footRecognized")});
    ASSERT_TRUE(tool.sendMessage(2, spd_testing::scriptRequest(command)));
    const std::string answer = tool.readMessageOf(2, std::chrono::seconds(60)).value_or("");
    ASSERT_TRUE(succeeded(answer)) << answer << qel.output();

    EXPECT_EQ(variableOf(answer, "shippedOptic"), 2.0) << answer;
    EXPECT_EQ(variableOf(answer, "shippedPressure"), 0.0) << answer;
    EXPECT_EQ(variableOf(answer, "familyOptic"), 1.0) << answer;
    EXPECT_EQ(variableOf(answer, "familyPressure"), 30.0) << "QEL_PFT_FAMILY_EMBROIDERY" << answer;
    EXPECT_EQ(variableOf(answer, "familyRecognized"), 0.0) << "a family, no single foot" << answer;
    EXPECT_EQ(variableOf(answer, "footPressure"), 20.0) << "QEL_PFT_26" << answer;
    EXPECT_EQ(variableOf(answer, "footRecognized"), 1.0) << answer;

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel.output()), "") << qel.output();
}
