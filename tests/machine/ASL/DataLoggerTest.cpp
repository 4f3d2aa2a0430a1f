// The sewing log of stitch-regulated sewing, written into a temporary data root.
#include <gtest/gtest.h>

#include <string>

#include "machine/ASL/CDataLogger.h"
#include "machine/ASL/SpeedFilters/SpeedFilters.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"

namespace {

using ASL::CDataLogger;
using ASL::CDataLoggerItem;

// Checks the files a sewing log leaves in the PC_CARD folder of a temporary data root. Samples are
// added to a logger, and write() turns them into a tab-separated text file and one stitch file for
// each of the two sensors, all three sharing a running number. The tests compare the files byte by
// byte, then look at the numbering, the limit on samples and what happens when no file can be
// made. The last parameters are static state shared between tests, so they are reset before the
// header is compared and again after each test.
constexpr const char* kColumns =
    "SLum\tDX\tDY\tDX2\tDY2\tNPos\tRPM1\tRPM2\tRPMTarget\tCurrent RPM\tFilter\tRPMSensor\tSamples Sensor1\tSamples Sensor2\r\n";

class DataLoggerTest : public testing_support::FileAccessTest {
protected:
    // The logger writes into PC_CARD, so the folder is made before any test body runs.
    DataLoggerTest() { std::filesystem::create_directories(root / "PC_CARD"); }
    ~DataLoggerTest() override { PARI::CMsgPARParameterChanged::resetLastParameters(); }

    // Only the two movements and the filter vary between samples. The rest is fixed, so each text
    // line ends its numbers alike: needle position 1, speeds 300, 280, 300 and 290, then sensor 1
    // with 3 and 2 samples.
    static CDataLoggerItem* item(std::int32_t dx, std::int32_t dy, std::int32_t dx2, std::int32_t dy2,
                                 ASL::IKMTSpeedCalculation* filter = nullptr)
    {
        auto* made = new CDataLoggerItem;
        made->filter = filter;
        made->stitchLengthUm = 2540;
        made->dx = dx;
        made->dy = dy;
        made->dx2 = dx2;
        made->dy2 = dy2;
        made->needlePosition = 1;
        made->rpm1 = 300;
        made->rpm2 = 280;
        made->rpmTarget = 300;
        made->currentRpm = 290;
        made->rpmSensor = 1;
        made->samplesSensor1 = 3;
        made->samplesSensor2 = 2;
        return made;
    }
    std::string file(const std::string& name) { return testing_support::readFile(root / "PC_CARD" / name); }
};

TEST_F(DataLoggerTest, TheTextFileHoldsTheHeaderTheColumnsAndOneLinePerSample)
{
    PARI::CMsgPARParameterChanged::resetLastParameters();
    CDataLogger logger;
    logger.setResolution(0.9F, 0.85F);
    ASL::CKMTCalculateRPM rpm;
    logger.add(item(-3, 4, 0, 0, &rpm));
    logger.add(item(0, 0, 2, -1));
    logger.write();

    // The first sample names its filter as RPM, and the second, which has none, shows a question
    // mark.
    EXPECT_EQ(file("KMTLog1.txt"), std::string("XRes: 0.900000 YRes: 0.850000 FilterSetIdx: -1\r\n") + kColumns +
                                       "2540\t-3\t4\t0\t0\t1\t300\t280\t300\t290\tRPM\t1\t3\t2\r\n"
                                       "2540\t0\t0\t2\t-1\t1\t300\t280\t300\t290\t?\t1\t3\t2\r\n");
    // A move takes two signed bytes, x then y: -3 and 4 become 0xFD and 0x04. Each sample moved
    // only one sensor, so each stitch file holds one move and leaves out the other sample.
    EXPECT_EQ(file("KMTLog1.exp"), std::string("\xFD\x04", 2));
    EXPECT_EQ(file("KMTLog1_Sensor2.exp"), std::string("\x02\xFF", 2));
    EXPECT_EQ(logger.getItemCount(), 2U) << "the items stay after writing";
}

TEST_F(DataLoggerTest, TheStitchFilesKeepMovesAlongOneAxisAndLeaveOutOnlyStandstill)
{
    PARI::CMsgPARParameterChanged::resetLastParameters();
    CDataLogger logger;
    logger.add(item(5, 0, 0, 0));
    logger.add(item(0, 0, 0, 0));
    logger.add(item(0, -7, 0, 3));
    logger.add(item(0, 0, -2, 0));
    logger.write();
    // The length is given explicitly because the text contains zero bytes, which would otherwise
    // end it. The moves 5, 0 and 0, -7 give 05 00 00 F9; only the sample with both at 0 is
    // missing.
    EXPECT_EQ(file("KMTLog1.exp"), std::string("\x05\x00\x00\xF9", 4));
    EXPECT_EQ(file("KMTLog1_Sensor2.exp"), std::string("\x00\x03\xFE\x00", 4));
}

TEST_F(DataLoggerTest, WritesCountOnPastEarlierLogsAndEmptyLogsStillGetTheirFiles)
{
    PARI::CMsgPARParameterChanged::resetLastParameters();
    // Number 1 is taken before the logger exists, so its two writes use 2 and 3 and the next free
    // number is 4. The earlier log must keep its content.
    testing_support::writeFile(root / "PC_CARD" / "KMTLog1.txt", "an earlier log");

    CDataLogger logger;
    logger.write();
    logger.write();
    EXPECT_EQ(file("KMTLog1.txt"), "an earlier log");
    const std::string empty = std::string("XRes: 0.000000 YRes: 0.000000 FilterSetIdx: -1\r\n") + kColumns;
    EXPECT_EQ(file("KMTLog2.txt"), empty);
    EXPECT_EQ(file("KMTLog3.txt"), empty);
    EXPECT_TRUE(std::filesystem::exists(root / "PC_CARD" / "KMTLog3.exp"));
    EXPECT_EQ(file("KMTLog3_Sensor2.exp"), "");
    EXPECT_EQ(logger.getFileNumber(), 4);
}

TEST_F(DataLoggerTest, AFileThatCannotBeMadeIsSkippedAndTheLogIsBounded)
{
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    std::filesystem::remove_all(root / "PC_CARD");
    // A plain file under the folder's name makes every attempt to create a log file fail. The
    // folder made by the constructor has to be removed first.
    testing_support::writeFile(root / "PC_CARD", "a file where the folder should be");
    CDataLogger logger;
    // Five samples more than fit: the count stops at the maximum, and the notice about dropped
    // ones is traced once, not five times.
    for (std::size_t i = 0; i < CDataLogger::kMaxItems + 5; ++i) logger.add(item(1, 1, 0, 0));
    EXPECT_EQ(logger.getItemCount(), CDataLogger::kMaxItems);
    logger.write();
    // The number moves on even though none of the files could be made.
    EXPECT_EQ(logger.getFileNumber(), 2);
    std::size_t failures = 0;
    std::size_t full = 0;
    for (const auto& line : lines.lines()) {
        // rfind with position 0 tests for a prefix. It matches the text file and both stitch files
        // of number 1, hence three failures.
        failures += line.text.rfind("Failed to create LogFile: PC_CARD\\KMTLog1", 0) == 0 ? 1 : 0;
        full += line.text.find("more are dropped") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(failures, 3U);
    EXPECT_EQ(full, 1U);
    // The collector is a local object, so it is detached before it goes out of scope.
    TCSI::setTraceController(nullptr);
}

}  // namespace
