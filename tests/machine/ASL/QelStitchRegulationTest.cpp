// The stitch regulation in the running program: qel --headless on the shipped data finds the
// emulated sensor foot on "uartKmt", starts its application and publishes what it reports.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "support/ThreadTesting.h"

namespace {

namespace fs = std::filesystem;

// qel --headless on a copy of the shipped data, with a port of its own (other programs on the
// machine may hold the default one).
struct HeadlessQel {
    HeadlessQel(const std::function<void(const fs::path& root)>& prepare)
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        prepare(folder.root);
        const fs::path registryFile = folder.root / "registry";
        const std::uint16_t port = spd_testing::freePort();
        EXPECT_NE(port, 0);
        EXPECT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string(),
                                     "--trace", "ASL=4,CMsgPARParameterChanged=4"},
            std::map<std::string, std::string>{});
    }
    testing_support::TemporaryDataRoot folder;
    std::unique_ptr<testing_support::QelProcess> qel;
};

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

TEST(QelStitchRegulationTest, NewerFirmwareInTheUpdateTableIsWrittenIntoTheEmulatedFootOnce)
{
    HeadlessQel run([](const fs::path& root) {
        // The table names 00.34 for the emulated foot's revisions, and the file is there.
        const fs::path table = root / "ASL" / "KmtUpdateTable1.xml";
        std::string text = testing_support::readFile(table);
        const std::string from = "<KMTApplicationrevision>00.33";
        text.replace(text.find(from), from.size(), "<KMTApplicationrevision>00.34");
        testing_support::writeFile(table, text);
        fs::copy_file(root / "KMTApplication0033.hex", root / "KMTApplication0034.hex");
    });
    testing_support::QelProcess& qel = *run.qel;
    ASSERT_TRUE(qel.waitForOutput("the sensor foot's firmware was written", std::chrono::seconds(90)))
        << qel.output() << qel.errors();
    // The foot is initialised again; the emulated one goes on reporting 00.33, which is not
    // downloaded a second time.
    const auto needs = [&qel] {
        const std::string out = qel.output();
        std::size_t count = 0;
        for (std::size_t at = out.find("needs new firmware"); at != std::string::npos; at = out.find("needs new firmware", at + 1)) ++count;
        return count;
    };
    EXPECT_TRUE(testing_support::eventually([&] { return needs() >= 2; }));
    const std::string out = qel.output();
    EXPECT_EQ(needs(), 2U);
    const std::size_t written = out.find("the sensor foot's firmware was written");
    EXPECT_LT(out.find("Update is necessary. Update-File Name= KMTApplication0034.hex"), written);
    EXPECT_LT(out.find("Firmware was read."), out.find("erasingChip"));
    EXPECT_LT(out.find("verifying"), written);
    EXPECT_EQ(out.find("/Error/"), std::string::npos) << out;
    qel.signal(SIGINT);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
}

}  // namespace
