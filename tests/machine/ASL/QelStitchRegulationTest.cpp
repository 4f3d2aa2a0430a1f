// The stitch regulation in the running program: qel --headless on the shipped data finds the
// emulated sensor foot on "uartKmt", starts its application and publishes what it reports.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

namespace fs = std::filesystem;

TEST(QelStitchRegulationTest, TheHeadlessProgramStartsTheEmulatedFootAndPublishesItsVersions)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // A port of its own: other programs on the machine may hold the default one.
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = spd_testing::freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string(),
                                     "--trace", "ASL=4,CMsgPARParameterChanged=4"},
                                    {});
    ASSERT_TRUE(qel.waitForOutput("the sensor foot runs its application", std::chrono::seconds(60)))
        << qel.output() << qel.errors();
    const std::string& out = qel.output();
    for (const char* published : {"KMT_SENSOR_1_INSTALLED=1", "KMT_APPLICATIONVERSION=\"0033 / \"",
                                  "KMT_BOOTLOADERVERSION=\"0027 / \"", "KMT_HARDWAREREVISION=\"0030 / \"",
                                  "KMT_SENSORRESOLUTION_X=\"0.90 / \"", "KMT_SENSORRESOLUTION_Y=\"0.90 / \""}) {
        EXPECT_NE(out.find(published), std::string::npos) << published;
    }
    // From the bootloader into the application on the way.
    EXPECT_LT(out.find("*** KMT(0) Bootloader Mode p"), out.find("*** KMT(0) Application Mode a"));
    EXPECT_EQ(out.find("/Error/"), std::string::npos) << out;
    qel.signal(SIGINT);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
}

}  // namespace
