// Speed regulation from the fabric movement: the stitch length, the filter-set choice, the
// reading cycle with its drive commands, the too-fast warning and the stop at the needle, the
// measured speed from the needle window and the sewing log, against a sensor played by the
// test and a drive stub; and end to end against the emulated foot streaming every 10 ms while
// the drive's thread reports the needle window.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KmtTesting.h"
#include "emulator/EmulatorTesting.h"
#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "support/FileAccessTesting.h"
#include "support/XmlenvTesting.h"

using namespace kmt_testing;

namespace {

// The main drive as the regulation sees it: the moves it is told, the too-fast warnings, and
// the needle window it reports; also the parameter messages of the rest of the machine.
class DriveStub : public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver,
                  public ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastReceiver,
                  public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender,
                  public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                  public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    void receive(const UMSI::CMsgUMSMoveToWindow& m) override
    {
        std::lock_guard lock(m_mutex);
        m_moves.push_back("'" + m.getWindowName() + "' " + std::to_string(m.getSoftStop()) + " " + std::to_string(m.getDirection()) +
                          " " + std::to_string(m.getRotations()) + " " + std::to_string(m.getSpeed()));
    }
    void receive(const ASLI::CMsgASLFabricMovedTooFast&) override { ++tooFast; }
    std::vector<std::string> moves()
    {
        std::lock_guard lock(m_mutex);
        return m_moves;
    }
    void needle(bool inWindow)
    {
        UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender::send(std::string("ASL_NeedlePositionUp"), inWindow, std::int32_t(1), std::int32_t(1000));
    }
    void announce(std::int32_t id, std::int32_t value)
    {
        auto* parameter = new PARI::CParameter(id, new PARI::CVariant(std::int32_t(0)));
        parameter->setTemp(new PARI::CVariant(value));
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(parameter));
    }
    void request(std::int32_t id, std::int32_t value)
    {
        auto* parameter = new PARI::CParameter(id, new PARI::CVariant(std::int32_t(0)));
        parameter->setTemp(new PARI::CVariant(value));
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(parameter));
    }

    std::atomic<int> tooFast{0};

private:
    std::mutex m_mutex;
    std::vector<std::string> m_moves;
};

std::string filterList(const std::string& elements)
{
    return "<KMT1SpeedCalculation v=\"CKMTFilterList\">\n<Filters>\n" + elements + "</Filters>\n</KMT1SpeedCalculation>\n";
}

// Three sets: set 0 computes the speed from the movement and always finds the fabric moved,
// with an average (single shots above 4 spi) and a median (at 4 or less); set 1 only finds
// that the fabric has not moved (by 100 mm), set 2 is a median alone.
const std::string kConfiguration =
    "<root>\n<ASL_CGetSensorData ID=\"1\" VERSION=\"0\">\n<MaxSpeedMaindrive>1000 </MaxSpeedMaindrive>\n"
    "<MinSpeedMaindrive>100 </MinSpeedMaindrive>\n<SensorDataTimeout>20 </SensorDataTimeout>\n"
    "<DecelerationBreakOn>1 </DecelerationBreakOn>\n<MaxStopRPM>200 </MaxStopRPM>\n<FilterSet>\n"
    "<Element v=\"CKMTFilterSet\">\n" +
    filterList("<Element v=\"CKMTCalculateRPM\">\n</Element>\n<Element v=\"CKMTDetectFabricMoved\">\n"
               "<NrOfSamples>1 </NrOfSamples>\n<MinDistanceMM>-1 </MinDistanceMM>\n</Element>\n") +
    "<KMT2SpeedCalculation v=\"CKMTRPMAverage\">\n<Size>3 </Size>\n</KMT2SpeedCalculation>\n"
    "<KMT3SpeedCalculation v=\"CKMTRPMMedian\">\n<Size>3 </Size>\n</KMT3SpeedCalculation>\n</Element>\n"
    "<Element v=\"CKMTFilterSet\">\n<KMT1SpeedCalculation v=\"CKMTDetectFabricMoved\">\n<NrOfSamples>1 </NrOfSamples>\n"
    "<MinDistanceMM>100 </MinDistanceMM>\n</KMT1SpeedCalculation>\n"
    "<KMT2SpeedCalculation v=\"NULL\">\n</KMT2SpeedCalculation>\n<KMT3SpeedCalculation v=\"NULL\">\n</KMT3SpeedCalculation>\n"
    "</Element>\n"
    "<Element v=\"CKMTFilterSet\">\n<KMT1SpeedCalculation v=\"CKMTRPMMedian\">\n<Size>1 </Size>\n</KMT1SpeedCalculation>\n"
    "<KMT2SpeedCalculation v=\"NULL\">\n</KMT2SpeedCalculation>\n<KMT3SpeedCalculation v=\"NULL\">\n</KMT3SpeedCalculation>\n"
    "</Element>\n</FilterSet>\n</ASL_CGetSensorData>\n</root>\n";

class SensorDataTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        ums = std::make_unique<messaging_testing::Worker>(worker("UMS", 12));
        kmt = &link();
        drive = &makeOn<DriveStub>(*ums);
        left.setAnswer([](const Bytes& request) {
            if (!request.empty() && request[0] == '1') return Bytes{'s', 0, 0};
            return applicationFoot(request);
        });
        asl->run([&] {
            // 1/16 mm per count over 2500 um: 150 rpm per count in 10 ms.
            kmt->versions.setResolutionX(0, 0.0625F);
            kmt->versions.setResolutionY(0, 0.0625F);
            EXPECT_EQ(testing_support::fromXmlenvDocument(kConfiguration, kmt->sensorData), 1);
            kmt->positionNotification.start();
        });
    }
    // A sewing run: prepared, the measurement started at the foot and in the regulation.
    void startSewing()
    {
        asl->run([&] {
            kmt->sensorData.init();
            kmt->sensorData.setStitchLength(2500);
            kmt->sensorData.startMeasurement();
        });
        run(*kmt, kmt->startMeasurement);
        client.clear();
    }
    // One reading of the sensor with these counts; the client's report.
    std::string reading(std::int8_t dx, std::int8_t dy = 0)
    {
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(&kmt->sensorData, &client);
        // The record goes to the regulation's read, not to one still on its way.
        EXPECT_TRUE(testing_support::eventually([&] {
            bool reading = false;
            asl->run([&] { reading = kmt->reader.isIn(ASL::CKMTReader::kReading); });
            return reading && left.hasPendingRead();
        }));
        left.supply(Bytes{'s', static_cast<std::uint8_t>(dx), static_cast<std::uint8_t>(dy)});
        EXPECT_TRUE(client.waitFor(before + 1));
        settle();
        ums->flush();
        return client.last();
    }
    std::string calculationName(std::int32_t sensor)
    {
        std::string name;
        asl->run([&] {
            ASL::IKMTSpeedCalculation* calculation = kmt->sensorData.getCalculation(sensor);
            name = calculation != nullptr ? calculation->getFilterName() : "none";
        });
        return name;
    }
    void onDrive(std::function<void()> action)
    {
        ums->run(std::move(action));
        settle();
        ums->flush();
    }

    std::unique_ptr<messaging_testing::Worker> ums;
    KmtLink* kmt = nullptr;
    DriveStub* drive = nullptr;
};

TEST_F(SensorDataTest, TheStitchLengthFollowsTheStitchesPerInchWithinItsRange)
{
    struct Row {
        std::int32_t spi;
        std::uint32_t micrometres;
    };
    for (const Row& row : {Row{10, 2540}, Row{24, 1058}, Row{1, 4000}, Row{0, 4000}, Row{-3, 4000}}) {
        asl->run([&] {
            kmt->sensorData.setSpi(row.spi);
            EXPECT_EQ(kmt->sensorData.getStitchLengthUm().value_or(0), row.micrometres) << row.spi;
        });
    }
    EXPECT_EQ(count(TCSI::Level::Error, "StitchLength = 25400um was sent. StitchLength max=4.0mm allowed."), 1U);
    // A change request of KMT_SPI sets it, and the value is announced with its range.
    onDrive([&] { drive->request(646, 20); });
    asl->run([&] { EXPECT_EQ(kmt->sensorData.getStitchLengthUm().value_or(0), 1270U); });
    const MMU::CRcPtrConst<PARI::CParameter> spi = PARI::CMsgPARParameterChanged::getLastParameter(646);
    ASSERT_FALSE(spi.isNull());
    EXPECT_EQ(spi->getValue(PARI::CParameter::Temp, true)->getLong(), 20);
    EXPECT_EQ(spi->getValue(PARI::CParameter::Default, false)->getLong(), 10);
}

// Above the maximum the length is held to it; an Error says so for a new length in continuous
// sewing only: the shot mode's 1, 2 and 4 per inch are the distance between single stitches, and
// the start of every run sends the current length again.
TEST_F(SensorDataTest, ALengthAboveTheMaximumIsAnErrorOnlyWhenNewAndOutsideTheShotMode)
{
    struct Row {
        const char* step;
        bool shot;
        std::int32_t spi;  // 0: the start of a run
        std::uint32_t micrometres;
        std::size_t errors;
    };
    const Row rows[] = {
        {"shot mode 2", true, 2, 4000, 0},   {"shot mode 1", true, 1, 4000, 0},     {"a run in shot mode", true, 0, 4000, 0},
        {"4 per inch sewn", false, 4, 4000, 1}, {"a run at 4 per inch", false, 0, 4000, 1}, {"4 again", false, 4, 4000, 1},
        {"3 per inch", false, 3, 4000, 2},   {"10 per inch", false, 10, 2540, 2},   {"shot mode 4", true, 4, 4000, 2},
    };
    for (const Row& row : rows) {
        asl->run([&] {
            kmt->sensorData.setShotMode(row.shot);
            if (row.spi == 0) {
                kmt->sensorData.init();
            } else {
                kmt->sensorData.setSpi(row.spi);
            }
            EXPECT_EQ(kmt->sensorData.getStitchLengthUm().value_or(0), row.micrometres) << row.step;
        });
        const std::vector<std::string> errors = traced(TCSI::Level::Error);
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& line) { return line.find("max=4.0mm") != std::string::npos; }),
                  std::ptrdiff_t(row.errors))
            << row.step;
    }
}

TEST_F(SensorDataTest, TheFilterSetIndexAndTheShotModeChooseTheCalculations)
{
    EXPECT_EQ(calculationName(0), "CKMTFilterList");
    asl->run([&] { EXPECT_NE(kmt->sensorData.getCalculation(0), kmt->sensorData.getCalculation(1)) << "each sensor has its own"; });
    EXPECT_EQ(calculationName(1), "CKMTFilterList");
    struct Row {
        std::int32_t index;
        const char* name;
    };
    for (const Row& row : {Row{1, "CKMTDetectFabricMoved"}, Row{2, "RPMMedian"}, Row{7, "CKMTFilterList"}, Row{-1, "CKMTFilterList"}}) {
        onDrive([&] { drive->announce(668, row.index); });
        EXPECT_EQ(calculationName(0), row.name) << row.index;
    }
    asl->run([&] {
        kmt->sensorData.setSpi(4);
        kmt->sensorData.setShotMode(true);
    });
    EXPECT_EQ(calculationName(0), "RPMMedian");
    asl->run([&] { kmt->sensorData.setSpi(5); });
    EXPECT_EQ(calculationName(0), "AVG-3");
    asl->run([&] { kmt->sensorData.setShotMode(false); });
    EXPECT_EQ(calculationName(0), "CKMTFilterList");
}

TEST_F(SensorDataTest, ReadingsCommandTheDriveAndAStopEndsAtTheNeedle)
{
    startSewing();
    struct Row {
        std::int8_t dx;
        const char* move;  // the new drive command, if any
    };
    const std::vector<Row> rows = {
        {0, nullptr},                 // below the start speed: 0, as commanded already
        {2, "'' 1 1 1 300"},          // running
        {2, nullptr},                 // the same speed
        {0, "'' 1 1 1 100"},          // running: never below the idle speed
        {7, "'' 1 1 1 1000"},         // 1050 is too fast: capped (warned 41 readings on)
        {1, "'' 1 1 1 150"},
    };
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        EXPECT_EQ(reading(row.dx), "done") << static_cast<int>(row.dx);
        if (row.move != nullptr) expected.push_back(row.move);
        EXPECT_EQ(drive->moves(), expected) << static_cast<int>(row.dx);
    }
    EXPECT_EQ(drive->tooFast.load(), 0);
    EXPECT_EQ(count(TCSI::Level::Info, "RPM 300"), 1U);

    // With an idle speed of 0 a standstill stops the drive; the stop ends at the next needle-up.
    onDrive([&] { drive->announce(641, 0); });
    reading(1);
    reading(0);
    reading(2);
    reading(0);
    onDrive([&] { drive->needle(false); });
    onDrive([&] { drive->needle(true); });
    expected.insert(expected.end(), {"'' 1 1 1 150", "'' 1 1 1 150", "'' 1 1 1 300", "'' 1 1 1 200",
                                     "'USC_NeedleStopTop' 1 1 1 100"});
    EXPECT_EQ(drive->moves(), expected);
    EXPECT_EQ(count(TCSI::Level::Info, "Stop RPM 150"), 1U);
    EXPECT_EQ(count(TCSI::Level::Info, "Stop RPM 200"), 1U);
    onDrive([&] { drive->needle(false); });
    onDrive([&] { drive->needle(true); });
    EXPECT_EQ(drive->moves().size(), expected.size()) << "one stop, one needle command";

    // A set that finds no movement reports fabricNotMoved.
    onDrive([&] { drive->announce(668, 1); });
    EXPECT_EQ(reading(3), "notMoved");
}

TEST_F(SensorDataTest, TooFastIsWarnedAtOnceAndThenOnEvery41stReadingInARow)
{
    startSewing();
    for (int i = 0; i < 41; ++i) reading(7);
    EXPECT_EQ(drive->tooFast.load(), 1);
    reading(7);
    EXPECT_EQ(drive->tooFast.load(), 2);
    reading(2);
    for (int i = 0; i < 40; ++i) reading(7);
    EXPECT_EQ(drive->tooFast.load(), 2) << "a slower reading reloads the count";
    reading(7);
    EXPECT_EQ(drive->tooFast.load(), 3);
    for (const std::string& move : drive->moves()) EXPECT_LE(std::stoi(move.substr(move.rfind(' '))), 1000) << move;
}

TEST_F(SensorDataTest, TheNeedleWindowGivesTheMeasuredSpeedAndTheStitchCount)
{
    startSewing();
    // Both changes lie between start and end.
    const auto start = std::chrono::steady_clock::now();
    onDrive([&] { drive->needle(true); });
    asl->run([&] { EXPECT_EQ(kmt->sensorData.getMeasuredRpm(), 0) << "the first change only takes the time"; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    onDrive([&] { drive->needle(false); });
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    onDrive([&] { drive->needle(false); });  // no change: nothing measured
    std::int32_t measured = 0;
    asl->run([&] { measured = kmt->sensorData.getMeasuredRpm(); });
    // Entered and left once per turn: 60 s / (2 x the time between the changes); 1500 at 20 ms.
    EXPECT_LE(measured, 1500);
    EXPECT_GE(measured, static_cast<std::int32_t>(60000000 / (2 * us)));
    onDrive([&] { drive->needle(true); });
    asl->run([&] { EXPECT_EQ(kmt->sensorData.getStitchCount(), 2); });
}

TEST_F(SensorDataTest, WithLoggingOnEveryReadingIsWrittenWhenTheMeasurementStops)
{
    std::filesystem::create_directories(root / "PC_CARD");
    onDrive([&] { drive->request(666, 1); });
    EXPECT_EQ(PARI::CMsgPARParameterChanged::getLastParameter(666)->getValue(PARI::CParameter::Temp, true)->getLong(), 1);
    onDrive([&] { drive->announce(668, 0); });
    startSewing();
    reading(2, -1);
    reading(0);
    asl->run([&] { kmt->sensorData.stopMeasurement(); });
    const std::string text = testing_support::readFile(root / "PC_CARD" / "KMTLog1.txt");
    const std::string header = "XRes: 0.062500 YRes: 0.062500 FilterSetIdx: 0\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    const std::size_t first = text.find("\r\n", header.size()) + 2;
    EXPECT_EQ(text.substr(first), "2500\t2\t-1\t0\t0\t0\t335\t0\t335\t0\tRPM\t1\t1\t0\r\n"
                                  "2500\t0\t0\t0\t0\t0\t100\t0\t100\t0\tRPM\t1\t1\t0\r\n");
    EXPECT_EQ(testing_support::readFile(root / "PC_CARD" / "KMTLog1.exp"), std::string("\x02\xFF", 2));
}

// The needle on the drive's thread: on every 10 ms tick it enters or leaves its upper window.
class TurningNeedle : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    explicit TurningNeedle(DriveStub* drive) : m_drive(drive) {}
    void receive(const MSGI::CMsgTimer&) override { m_drive->needle(m_in = !m_in); }

private:
    DriveStub* m_drive;
    bool m_in = false;
};

// The shipped machine: the emulated foot streams a frame every 10 ms while the fabric moves
// one count every fourth frame, the shipped speed calculation regulates, and the drive's own
// thread reports the needle window all the while. Time moves one tick at a time, each taken
// by the foot, the drive and the regulation before the next, so no reading waits longer for
// its frame than one tick, however loaded the machine.
class EmulatedSewingTest : public emulator_testing::PointsTest {
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        TCSI::CObservablesAdmin::create();
        ASL::CGetMode::resetClassCounters();
        MSGI::IMsgChannel::startMessaging();
        ASSERT_TRUE(load(shipped("ExpressionNamespace1.xml")));
        asl = std::make_unique<messaging_testing::Worker>(worker("ASL", 9));
        ums = std::make_unique<messaging_testing::Worker>(worker("UMS", 12));
        kmt = &makeOn<KmtLink>(*asl, asl->thread, &as<IOPI::IUartDevice>("uartKmt"), static_cast<IOPI::IUartDevice*>(nullptr));
        drive = &makeOn<DriveStub>(*ums);
        needle = &makeOn<TurningNeedle>(*ums, drive);
        // The shipped speed calculation, read as the stitch regulation's configuration nests it.
        const std::string record = shipped("ASL/ASL_CAslConfigurations1.xml");
        const std::string open = "<KMTCalculationConfiguration v=\"ASL_CGetSensorData\">";
        const std::size_t from = record.find(open) + open.size();
        const std::string body = record.substr(from, record.find("</KMTCalculationConfiguration>") - from);
        asl->run([&] {
            EXPECT_EQ(testing_support::fromXmlenvDocument(
                          "<root>\n<ASL_CGetSensorData ID=\"1\" VERSION=\"0\">" + body + "</ASL_CGetSensorData>\n</root>\n",
                          kmt->sensorData),
                      1);
            kmt->positionNotification.start();
        });
    }
    void TearDown() override
    {
        destroyOn(*ums, *needle);
        destroyOn(*ums, *drive);
        destroyOn(*asl, *kmt);
        PointsTest::TearDown();
        TCSI::CObservablesAdmin::destroy();
    }
    static std::string shipped(const std::string& name)
    {
        std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    std::string run(ASL::CKmtCommand& command)
    {
        const std::size_t before = client.reports().size();
        kmt->runner1.addCommand(&command, &client);
        return awaitReport(before);
    }
    // Steps until the client has a report after the first `before`; the last one.
    std::string awaitReport(std::size_t before)
    {
        EXPECT_TRUE(testing_support::eventually([&] {
            for (int i = 0; i < 8; ++i) asl->flush();
            if (client.reports().size() > before) return true;
            step(1);
            emulator->flush();
            ums->flush();
            return false;
        }));
        return client.last();
    }

    std::unique_ptr<messaging_testing::Worker> asl;
    std::unique_ptr<messaging_testing::Worker> ums;
    KmtLink* kmt = nullptr;
    DriveStub* drive = nullptr;
    TurningNeedle* needle = nullptr;
    FootClient client;
};

TEST_F(EmulatedSewingTest, TheCommandedSpeedSettlesWithinOneFilterLengthAtAConstantFabricSpeed)
{
    ASSERT_EQ(run(kmt->init), "started");
    asl->run([&] {
        kmt->sensorData.init();
        kmt->sensorData.startMeasurement();
    });
    kmt->runner1.addCommand(&kmt->startMeasurement, &client);
    ums->run([&] { needle->startPeriodic(10); });
    // One count (0.9 mm) every fourth frame: 2125 rpm per count at 2540 um, averaged over four
    // samples 531, which the hysteresis then holds.
    double x = 0.0;
    std::vector<std::string> reports;
    for (int frame = 0; frame < 24; ++frame) {
        if (frame % 4 == 0) x += 0.00095;
        set("FabricPositionXInput", x);
        const std::size_t before = client.reports().size();
        if (frame > 0) kmt->runner1.addCommand(&kmt->sensorData, &client);
        awaitReport(before);
    }
    ums->run([&] { needle->stop(); });
    const std::vector<std::string> moves = drive->moves();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), "'' 1 1 1 531");
    EXPECT_LE(moves.size(), 4U) << "settled within the four samples of the average";
    asl->run([&] { EXPECT_GT(kmt->sensorData.getStitchCount(), 0); });
    EXPECT_EQ(drive->tooFast.load(), 0);
}

}  // namespace
