// The stitch regulation in the running program: qel --headless on the shipped data finds the
// emulated sensor foot on "uartKmt", starts its application and publishes what it reports.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <thread>
#include <memory>
#include <sstream>

#include "messaging/ShippedQel.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "support/SensorFootTesting.h"
#include "support/ThreadTesting.h"

namespace {

namespace fs = std::filesystem;

// qel --headless on a copy of the shipped data, with a port of its own (other programs on the
// machine may hold the default one).
struct HeadlessQel {
    HeadlessQel(const std::function<void(const fs::path& root)>& prepare, const std::string& traces)
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        prepare(folder.root);
        const fs::path registryFile = folder.root / "registry";
        port = spd_testing::freePort();
        EXPECT_NE(port, 0);
        EXPECT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string(),
                                     "--trace", traces},
            std::map<std::string, std::string>{});
    }
    testing_support::TemporaryDataRoot folder;
    std::uint16_t port = 0;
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
    ASSERT_TRUE(qel.waitForOutput("KMT_PRODUCTIONDATE=", std::chrono::seconds(60))) << qel.output() << qel.errors();
    ASSERT_TRUE(qel.waitForOutput("ASL/Info/Default> applicationIsStarted", std::chrono::seconds(20))) << qel.output();
    const std::string& out = qel.output();
    EXPECT_LT(out.find("CASL is working"), out.find("ASL::CASL: KMT_PRESSER_FOOT_INSTALLED=1"));
    EXPECT_LT(out.find("ASL::CASL: KMT_PRESSER_FOOT_INSTALLED=1"), out.find(" KmtFootIsAvailable "));
    for (const char* published : {"KMT_SENSOR_1_INSTALLED=1", "KMT_APPLICATIONVERSION=\"0033 / \"",
                                  "KMT_SERIALNUMBER=\"0314317100 / \"", "KMT_CHASSISNUMBER=\"",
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

TEST(QelStitchRegulationTest, NewerFirmwareInTheUpdateTableIsWrittenInTheUpdateSubModeUnderALock)
{
    HeadlessQel run(
        [](const fs::path& root) {
            // The table names 00.34 for the emulated foot's revisions, and the file is there.
            const fs::path table = root / "ASL" / "KmtUpdateTable1.xml";
            std::string text = testing_support::readFile(table);
            const std::string from = "<KMTApplicationrevision>00.33";
            text.replace(text.find(from), from.size(), "<KMTApplicationrevision>00.34");
            testing_support::writeFile(table, text);
            fs::copy_file(root / "KMTApplication0033.hex", root / "KMTApplication0034.hex");
        },
        "ASL=4,MAC=4,CMsgMACLockSystemMode=4,CMsgASLSewResult=4,CMsgMACUnlockAndChangeToPreviousSystemMode=4");
    testing_support::QelProcess& qel = *run.qel;
    // The foot needs newer firmware: found present, it waits in the update mode for a
    // stitch-regulation sub-mode, which the tool enters (the start may have chosen it already).
    ASSERT_TRUE(qel.waitForOutput("ASL/Info/Default> UpdatMode", std::chrono::seconds(60))) << qel.output();
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(run.port, std::chrono::seconds(60))) << qel.output();
    ASSERT_TRUE(tool.awaitAnnounced({3}, false, std::chrono::seconds(60)));
    ASSERT_TRUE(tool.sendMessage(
        3, "<CMsgMACChangeSystemMode ID=\"0 \"  VERSION=\"0 \"><RunMode>6</RunMode><SubMode>6</SubMode></CMsgMACChangeSystemMode>"));
    ASSERT_TRUE(qel.waitForOutput("CMsgMACUnlockAndChangeToPreviousSystemMode/Info/Out>", std::chrono::seconds(120)))
        << qel.output() << qel.errors();
    ASSERT_TRUE(qel.waitForOutput("CASL is working", std::chrono::seconds(1)));
    const std::string out = qel.output();
    const std::size_t update = out.find("Switching to mode 'StitchRegulator::KMTFirmwareAutoUpdate'");
    const std::size_t lock = out.find("CMsgMACLockSystemMode/Info/Out>", update);
    const std::size_t unlock = out.find("CMsgMACUnlockAndChangeToPreviousSystemMode/Info/Out>");
    EXPECT_LT(out.find("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'"), update);
    EXPECT_NE(out.find(">>> ASL::CASL: CMsgMACLockSystemMode 0 Lock=1", lock), std::string::npos) << out.substr(lock, 200);
    EXPECT_LT(lock, out.find("Update is necessary. Update-File Name= KMTApplication0034.hex", lock));
    EXPECT_LT(out.find("Firmware was read.", lock), out.find("erasingChip", lock));
    EXPECT_LT(out.find("erasingChip", lock), out.find("verifying", lock));
    EXPECT_LT(out.find("verifying", lock), unlock);
    EXPECT_EQ(out.find("/Error/"), std::string::npos) << out;
    qel.signal(SIGINT);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
}

// A PC tool asks for the sensor test of the service mode while the foot is not plugged in:
// the stitch regulation shows the check-foot box, and the machine started in Sewing.
TEST(QelStitchRegulationTest, TheSensorTestWithoutTheFootShowsTheCheckFootBox)
{
    spd_testing::ShippedQel run;
    ASSERT_TRUE(testing_support::withoutSensorFoot(run.registryFile));
    ASSERT_NO_FATAL_FAILURE(run.start({"--trace", "ASL=4,MAC=4"}));
    testing_support::QelProcess& qel = *run.qel;
    ASSERT_TRUE(qel.waitForOutput("Switching to mode 'Sewing'", std::chrono::seconds(60))) << qel.output();
    ASSERT_TRUE(qel.waitForOutput(" KmtFootIsNotAvailable ", std::chrono::seconds(30))) << qel.output();
    ASSERT_TRUE(run.client.awaitAnnounced({3}, false, std::chrono::seconds(60)));
    ASSERT_TRUE(run.client.sendMessage(3, "SUBSCRIBE CMsgUICMessageBoxShow"));
    ASSERT_EQ(run.client.readMessageOf(3, std::chrono::seconds(20)), std::optional<std::string>("OK"));
    const auto change = [&](int runMode, int subMode) {
        return run.client.sendMessage(3, "<CMsgMACChangeSystemMode ID=\"0 \"  VERSION=\"0 \"><RunMode>" + std::to_string(runMode) +
                                             "</RunMode><SubMode>" + std::to_string(subMode) + "</SubMode></CMsgMACChangeSystemMode>");
    };
    // A request that comes while the absent foot is being initialised again is dropped, so the
    // tool enters the sensor test anew until the box comes.
    std::optional<std::string> box;
    for (int attempt = 0; attempt < 10 && !box; ++attempt) {
        ASSERT_TRUE(change(2, 49));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!box && std::chrono::steady_clock::now() < until) {
            std::optional<std::string> text = run.client.readMessageOf(3, std::chrono::milliseconds(500));
            if (text && text->rfind("<CMsgUICMessageBoxShow ", 0) == 0 && text->find("sensor foot") != std::string::npos) box = text;
        }
        if (!box) {
            ASSERT_TRUE(change(2, 1));
        }
    }
    ASSERT_TRUE(box.has_value()) << qel.output();
    EXPECT_NE(box->find("<BoxType>1 </BoxType>"), std::string::npos) << *box;
    EXPECT_NE(box->find("<Text>\"Please check the sensor foot.\"</Text>"), std::string::npos) << *box;
    EXPECT_TRUE(qel.waitForOutput("ASL/Error/Default> Display Message CheckFoot", std::chrono::seconds(10)));
    qel.signal(SIGINT);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
    EXPECT_EQ(qel.output().find("MemoryPoolLow"), std::string::npos) << qel.output();
}

// Three minutes of a machine whose sensor foot is unplugged, at the console's default levels:
// the absent foot is said once, and no Error line comes twice.
TEST(QelStitchRegulationTest, AnUnpluggedFootIsSaidOnceAndTheConsoleRepeatsNoErrorLineInThreeMinutes)
{
    spd_testing::ShippedQel run;
    ASSERT_TRUE(testing_support::withoutSensorFoot(run.registryFile));
    ASSERT_NO_FATAL_FAILURE(run.start({}));
    testing_support::QelProcess& qel = *run.qel;
    const std::string absent = "ASL/Warning/Default> the sensor foot does not answer (uartKmt)";
    ASSERT_TRUE(qel.waitForOutput(absent, std::chrono::seconds(60))) << qel.output();
    // Nothing to wait for: the point is what does not come.
    EXPECT_FALSE(qel.waitForOutput("no line has this text", std::chrono::minutes(3)));
    qel.signal(SIGINT);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
    const std::string out = qel.output();
    EXPECT_EQ(out.find(absent, out.find(absent) + 1), std::string::npos) << out;
    std::map<std::string, int> errors;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("/Error/") == std::string::npos || testing_support::isMissedDeadline(line)) continue;
        EXPECT_EQ(++errors[line], 1) << line << "\n" << out;
    }
    EXPECT_NE(out.find("MAIN/Info/Default> mode Sewing::Default"), std::string::npos) << out;
}

// The foot found at the start brings the machine into the stitch regulator; unplugged, it is
// published as absent, and the machine controller returns to Sewing. The answer time-out is an
// Error once, for the query that finds the foot gone; the queries after it time out at Info, and
// the silent sensor of the absent foot is not reported as a sensor that does not work (no box,
// no Error): the queries go on, to find the foot when it is plugged in again.
TEST(QelStitchRegulationTest, UnpluggingTheFoundFootPublishesItAbsentReturnsToSewingAndSaysTheTimeOutOnce)
{
    spd_testing::ShippedQel run;
    ASSERT_NO_FATAL_FAILURE(run.start({"--trace", "ASL=4,MAC=4,CMsgPARParameterChanged=4"}));
    testing_support::QelProcess& qel = *run.qel;
    ASSERT_TRUE(qel.waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", std::chrono::seconds(60)))
        << qel.output();
    ASSERT_TRUE(qel.waitForOutput("ASL::CASL: KMT_PRESSER_FOOT_INSTALLED=1", std::chrono::seconds(1)));
    ASSERT_TRUE(run.client.awaitAnnounced({3}, false, std::chrono::seconds(60)));
    const std::string unplug = "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"SensorFootConnected\"</itemId>"
                               "<value>0</value></CMsgPFEChangeItemValue>";
    ASSERT_TRUE(run.client.sendMessage(3, unplug));
    ASSERT_TRUE(qel.waitForOutput("ASL::CASL: KMT_PRESSER_FOOT_INSTALLED=0", std::chrono::seconds(30))) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("MAC/Info/Default> Switching to mode 'Sewing'", std::chrono::seconds(30))) << qel.output();
    const std::string out = qel.output();
    EXPECT_EQ(out.find("ASL::CASL: KMT_PRESSER_FOOT_INSTALLED=1", out.find("ASL::CASL: KMT_PRESSER_FOOT_INSTALLED=1") + 1),
              std::string::npos);
    EXPECT_LT(out.find("ASL::CASL: KMT_PRESSER_FOOT_INSTALLED=0"), out.find("MAC/Info/Default> Switching to mode 'Sewing'"));
    // The tenth miss of the sensor came after about a minute.
    EXPECT_FALSE(qel.waitForOutput("Left KMT-Sensor does not work", std::chrono::seconds(75))) << qel.output();
    EXPECT_EQ(testing_support::occurrences(qel.output(), "ASL/Error/Default> KMT-Command execution:  Uart Timeout"), 1u)
        << qel.output();
    qel.signal(SIGINT);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
}

}  // namespace

namespace {

// A regulated seam on the emulated foot and drive, asked for as the run control asks: a tool
// sends the start and the stop through the gateway in the stitch-regulator sub-mode.
TEST(QelStitchRegulationTest, ASeamStartedAndStoppedThroughTheGatewayIsSewnOnTheEmulatedFootAndDrive)
{
    spd_testing::ShippedQel run;
    ASSERT_NO_FATAL_FAILURE(run.start({"--trace", "ASL=4,MAC=4,CMsgMACLockSystemMode=4,CMsgASLSewResult=4,CMsgUMSMoveToWindow=4,CMsgUMSMoveToWindowFast=4,CMsgUMSResult=4,CMsgUSSState=4"}));
    testing_support::QelProcess& qel = *run.qel;
    ASSERT_TRUE(qel.waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", std::chrono::seconds(60))) << qel.output();
    ASSERT_TRUE(qel.waitForOutput(" KmtFootIsAvailable ", std::chrono::seconds(30))) << qel.output();
    ASSERT_TRUE(run.client.awaitAnnounced({3}, false, std::chrono::seconds(60)));
    const auto sew = [&](int command) {
        return run.client.sendMessage(3, "<CMsgASLSew ID=\"0 \"  VERSION=\"0 \"><Command>" + std::to_string(command) +
                                             "</Command></CMsgASLSew>");
    };
    const auto setItem = [&](const std::string& item, double value) {
        return run.client.sendMessage(3, "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"" + item + "\"</itemId><value>" +
                                             std::to_string(value) + "</value></CMsgPFEChangeItemValue>");
    };
    // The pedal wakes the shaft security, which the drive needs to move; once the security is
    // active, the start. A start that comes while the foot is read out is refused, and one that
    // the security does not let through ends at once: the tool presses the pedal and asks again
    // until the seam runs.
    bool running = false;
    for (int attempt = 0; attempt < 10 && !running; ++attempt) {
        const std::size_t armed = testing_support::occurrences(qel.output(), "CMsgUSSState 0 Active=1");
        ASSERT_TRUE(setItem("FootControlSensor", 0));
        ASSERT_TRUE(setItem("FootControlSensor", 140));
        if (!testing_support::eventually([&] { return testing_support::occurrences(qel.output(), "CMsgUSSState 0 Active=1") > armed; })) continue;
        ASSERT_TRUE(sew(1));
        running = qel.waitForOutput("kmtSewing::startingMeasurement", std::chrono::seconds(3));
    }
    // The fabric moves under the foot.
    for (int i = 1; running && i <= 20; ++i) {
        ASSERT_TRUE(setItem("FabricPositionX", 0.5 * i));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(running) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("kmtSewing::sewingActive", std::chrono::seconds(10))) << qel.output();
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    const std::size_t seamFrom = qel.output().rfind("ApplicationStarted::Idle evASLStartSewing");
    ASSERT_TRUE(sew(0));
    ASSERT_TRUE(qel.waitForOutput("stoppedSewingWithKmt CommandDone", std::chrono::seconds(20))) << qel.output();
    // The stop's answer, with the serial number the gateway gave the request.
    ASSERT_TRUE(qel.waitForOutput("CMsgASLSewResult 0 Result=1", std::chrono::seconds(10))) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("Lock=0", std::chrono::seconds(10))) << qel.output();
    const std::string out = qel.output();
    const std::string seam = out.substr(seamFrom);
    for (const char* step : {"sewingStartStitch::sewingStartStitches", "kmtSewing::startingMeasurement", "Speed-control-device released",
                             ">>> doStop: needleStopPositionIsDown", "disablingSecurityCircuit", "stoppedSewingWithKmt CommandDone"}) {
        EXPECT_NE(seam.find(step), std::string::npos) << step;
    }
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(out), "");
    EXPECT_EQ(seam.find("ASL/Error/"), std::string::npos) << seam;
    std::cout << "--- one seam ---\n" << seam.substr(0, seam.find("Lock=0") + 6) << "\n";
    qel.signal(SIGINT);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
}

// The same seam sewn with the pedal: the stitch-regulator run control of the sub-mode asks the
// stitch regulation to sew while the pedal is down and to stop when it is let go.
TEST(QelStitchRegulationTest, ThePedalSewsARegulatedSeamInTheStitchRegulatorSubMode)
{
    spd_testing::ShippedQel run;
    ASSERT_NO_FATAL_FAILURE(run.start({"--trace", "ASL=4,MAC=4,USC=4,CMsgMACLockSystemMode=4,CMsgASLSew=4,CMsgASLSewResult=4,CMsgUMSMoveToWindow=4"}));
    testing_support::QelProcess& qel = *run.qel;
    ASSERT_TRUE(qel.waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", std::chrono::seconds(60))) << qel.output();
    ASSERT_TRUE(qel.waitForOutput(" KmtFootIsAvailable ", std::chrono::seconds(30))) << qel.output();
    ASSERT_TRUE(run.client.awaitAnnounced({3}, false, std::chrono::seconds(60)));
    const auto setItem = [&](const std::string& item, double value) {
        return run.client.sendMessage(3, "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"" + item + "\"</itemId><value>" +
                                             std::to_string(value) + "</value></CMsgPFEChangeItemValue>");
    };
    // The pedal rests longer than the speed sensor wants, then is pressed; a start while the
    // foot is read out is refused, so the pedal is pressed again until the seam runs.
    bool running = false;
    for (int attempt = 0; attempt < 5 && !running; ++attempt) {
        ASSERT_TRUE(setItem("FootControlSensor", 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ASSERT_TRUE(setItem("FootControlSensor", 140));
        running = qel.waitForOutput("kmtSewing::startingMeasurement", std::chrono::seconds(5));
    }
    for (int i = 1; running && i <= 20; ++i) {
        ASSERT_TRUE(setItem("FabricPositionX", 0.5 * i));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(running) << qel.output();
    const std::size_t seamFrom = qel.output().rfind("ApplicationStarted::Idle evASLStartSewing");
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    ASSERT_TRUE(qel.waitForOutput("stoppedSewingWithKmt CommandDone", std::chrono::seconds(20))) << qel.output();
    ASSERT_TRUE(qel.waitForOutput("Lock=0", std::chrono::seconds(10))) << qel.output();
    const std::string seam = qel.output().substr(seamFrom == std::string::npos ? 0 : seamFrom);
    for (const char* step : {"sewingStartStitch::sewingStartStitches", "kmtSewing::startingMeasurement", "disablingSecurityCircuit",
                             "stoppedSewingWithKmt CommandDone"}) {
        EXPECT_NE(seam.find(step), std::string::npos) << step;
    }
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel.output()), "");
    std::cout << "--- one pedal seam ---\n" << seam.substr(0, seam.find("Lock=0") + 6) << "\n";
    qel.signal(SIGINT);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(30)), 0) << qel.output() << qel.errors();
}

}  // namespace
