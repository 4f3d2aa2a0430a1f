// Stitch-regulated sewing runs against a sensor foot played by the test and a scripted main
// drive: the start stitch and securing stitches, the needle stop and the release of the drive,
// the verdict of the measurement's stop, the switch-off time, a blocked drive and a drive that
// never answers.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KmtTesting.h"
#include "SewingTesting.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "support/XmlenvTesting.h"

using namespace kmt_testing;
using ASL::CSewWithKmt;
using namespace sewing_testing;

namespace {


class SewWithKmtTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        ums = std::make_unique<messaging_testing::Worker>(worker("UMS", 12));
        drive = &makeOn<ScriptedDrive>(*ums);
        left.setAnswer([](const Bytes& request) {
            if (!request.empty() && request[0] == '1') return Bytes{'s', 0, 0};
            return applicationFoot(request);
        });
        kmt = &link();
        std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/ASL/ASL_CAslConfigurations1.xml", std::ios::binary);
        const std::string record((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        asl->run([&] {
            EXPECT_EQ(testing_support::fromXmlenvDocument(record, kmt->configuration), 1);
            kmt->versions.setResolutionX(0, 0.9F);
            kmt->versions.setResolutionY(0, 0.9F);
        });
        sync();
    }
    void TearDown() override
    {
        destroyOn(*ums, *drive);
        KmtTest::TearDown();
    }
    // Until the drive and the foot have taken everything and nothing more follows.
    void sync()
    {
        std::size_t seen = SIZE_MAX;
        for (int quiet = 0; quiet < 2;) {
            ums->flush();
            settle();
            const std::size_t now = drive->moves().size() + left.writes().size() + client.reports().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }
    CSewWithKmt& sewing() { return kmt->sewWithKmt; }
    bool isIn(CSewWithKmt::State state)
    {
        bool in = false;
        asl->run([&] { in = sewing().isIn(state); });
        return in;
    }
    // The moves into a named window since the n-th (the speed commands of the regulation name
    // none).
    std::vector<std::string> movesFrom(std::size_t n)
    {
        std::vector<std::string> named;
        for (const std::string& move : drive->moves()) {
            if (move.find(' ') != 0) named.push_back(move);
        }
        return std::vector<std::string>(named.begin() + static_cast<std::ptrdiff_t>(std::min(n, named.size())), named.end());
    }
    // Starts a run and sews its start stitch; the regulation runs on a first frame.
    void startSewing()
    {
        kmt->runner1.addCommand(&sewing(), &client);
        sync();
    }
    // Feeds a sensor frame to the reading under way.
    void frame(std::int8_t dx)
    {
        ASSERT_TRUE(eventually([&] {
            settle();
            return left.hasPendingRead();
        }));
        left.supply(Bytes{'s', static_cast<std::uint8_t>(dx), 0});
        sync();
    }

    // The measurement's stop requests written to the foot.
    std::size_t stopRequests()
    {
        const std::string letters = left.letters();
        return static_cast<std::size_t>(std::count(letters.begin(), letters.end(), '0'));
    }
    // Until the n-th stop request waits for its answer.
    bool awaitStopRequest(std::size_t n)
    {
        return eventually([&] {
            settle();
            return stopRequests() >= n && left.hasPendingRead();
        });
    }

    std::unique_ptr<messaging_testing::Worker> ums;
    ScriptedDrive* drive = nullptr;
    KmtLink* kmt = nullptr;
};

TEST_F(SewWithKmtTest, TheShippedConfigurationIsTakenAndTheDriveIsReleasedAtStart)
{
    EXPECT_EQ(sewing().getSwitchOffTime(), 8000U);
    EXPECT_EQ(movesFrom(0), std::vector<std::string>{kRelease});
    EXPECT_TRUE(isIn(CSewWithKmt::kKmtSewingIdle));
}

// A run from the start stitch to the report, stopped by each of the needle-stop rules.
struct StopCase {
    const char* name;
    std::optional<bool> needleStopUp;  // parameter 260
    std::optional<bool> threader;      // parameter 184
    bool presserFootUp;
    std::string stopMove;
};

class SewingStopTest : public SewWithKmtTest, public testing::WithParamInterface<StopCase> {};

TEST_P(SewingStopTest, ARunSewsTheStartStitchRegulatesStopsTheNeedleAndReleasesTheDriveOnce)
{
    const StopCase& c = GetParam();
    if (c.needleStopUp) drive->announce(CSewWithKmt::kNeedleStopPositionIsUp, *c.needleStopUp);
    if (c.threader) drive->announce(CSewWithKmt::kThreaderIsActivated, *c.threader);
    startSewing();
    EXPECT_EQ(movesFrom(1), std::vector<std::string>{kStartStitch});
    frame(3);
    frame(3);
    EXPECT_TRUE(isIn(CSewWithKmt::kSewingActive));
    EXPECT_EQ(left.letters().find('1') != std::string::npos, true);

    asl->run([&] {
        if (c.presserFootUp) sewing().stopSewingPresserFootUp();
        else sewing().stopSewing();
    });
    sync();
    ASSERT_TRUE(client.waitFor(1));
    EXPECT_EQ(client.reports(), std::vector<std::string>{"done"});
    const std::vector<std::string> moves = movesFrom(2);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), c.stopMove);
    // The release move, then the one on returning to idle.
    EXPECT_EQ(std::vector<std::string>(moves.end() - 2, moves.end()), (std::vector<std::string>{kRelease, kRelease}));
    EXPECT_EQ(left.letters().back(), '0');
    EXPECT_EQ(count(TCSI::Level::Info, "stoppedSewingWithKmt CommandDone"), 1U);
    EXPECT_TRUE(isIn(CSewWithKmt::kKmtSewingIdle));
}

INSTANTIATE_TEST_SUITE_P(
    Sewing, SewingStopTest,
    testing::Values(StopCase{"NeverAnnouncedStopsDown", std::nullopt, std::nullopt, false, "USC_NeedleStopBottom 1 1 1 100"},
                    StopCase{"NeedleStopUp", true, std::nullopt, false, "USC_NeedleStopTop 1 1 1 100"},
                    StopCase{"ThreaderWinsOverDown", false, true, false, kNeedleUpDirect},
                    StopCase{"PresserFootUp", std::nullopt, false, true, kNeedleUpDirect}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(SewWithKmtTest, FourSecuringStitchesAreTheStartStitchAndThreeOneShotsThenTheRequestIsCleared)
{
    asl->run([&] { sewing().setSecuringStitches(true); });
    startSewing();
    const std::string oneShot = "ASL_OneShot 1 1 1 400";
    EXPECT_EQ(movesFrom(1), (std::vector<std::string>{kStartStitch, oneShot, oneShot, oneShot}));
    EXPECT_EQ(drive->requests(), std::vector<std::string>{"292 false"});
    EXPECT_TRUE(isIn(CSewWithKmt::kStartingMeasurement) || isIn(CSewWithKmt::kSewingActive));
    EXPECT_EQ(sewing().getRemainingSecuringStitches(), 0U);
    // Clearing sends nothing.
    asl->run([&] { sewing().setSecuringStitches(false); });
    EXPECT_TRUE(isIn(CSewWithKmt::kStartingMeasurement) || isIn(CSewWithKmt::kSewingActive));
}

// Asked for while the fabric moves, the securing stitches end the run: the needle stops, four
// one-shots are sewn, the needle stops again and the drive is released.
TEST_F(SewWithKmtTest, SecuringStitchesAskedWhileSewingAreSewnAfterTheStopAndThenTheNeedleStops)
{
    startSewing();
    frame(3);
    frame(3);
    ASSERT_TRUE(isIn(CSewWithKmt::kSewingActive));
    const std::size_t before = movesFrom(0).size();
    asl->run([&] { sewing().setSecuringStitches(true); });
    sync();
    ASSERT_TRUE(client.waitFor(1));
    EXPECT_EQ(client.reports(), std::vector<std::string>{"done"});
    const std::string stop = "USC_NeedleStopBottom 1 1 1 100";
    const std::string oneShot = "ASL_OneShot 1 1 1 400";
    EXPECT_EQ(movesFrom(before), (std::vector<std::string>{stop, oneShot, oneShot, oneShot, oneShot, stop, kRelease, kRelease}));
    EXPECT_EQ(sewing().getRemainingSecuringStitches(), 0U);
    EXPECT_TRUE(isIn(CSewWithKmt::kKmtSewingIdle));
}

TEST_F(SewWithKmtTest, AFabricThatStandsForTheSwitchOffTimeStopsTheRunWithTheNeedleUp)
{
    startSewing();
    // Five frames without movement decide: the fabric stands.
    for (int i = 0; i < 8 && !isIn(CSewWithKmt::kSewingPassive); ++i) frame(0);
    ASSERT_TRUE(isIn(CSewWithKmt::kSewingPassive));
    const std::size_t before = movesFrom(0).size();
    // 8000 ms of standing fabric, the foot answering every reading.
    for (int tick = 0; tick < 799; ++tick) {
        settle();
        if (left.hasPendingRead()) left.supply(Bytes{'s', 0, 0});
        step(1);
    }
    sync();
    EXPECT_EQ(movesFrom(before), std::vector<std::string>{});
    if (left.hasPendingRead()) left.supply(Bytes{'s', 0, 0});
    step(2);
    sync();
    ASSERT_FALSE(movesFrom(before).empty());
    EXPECT_EQ(movesFrom(before).front(), kNeedleUpDirect);
    EXPECT_EQ(count(TCSI::Level::Info, "switchOffTime"), 1U);
    // A reading asked for before the stop ends only with its answer.
    ASSERT_TRUE(eventually([&] {
        settle();
        if (left.hasPendingRead()) left.supply(Bytes{'s', 0, 0});
        return !client.reports().empty();
    }));
    EXPECT_EQ(client.reports(), std::vector<std::string>{"done"});
}

// A blocked drive, and a start stitch that the shaft security does not let start.
TEST_F(SewWithKmtTest, ABlockedOrRefusedStartStitchEndsTheRunAtOnce)
{
    const struct {
        std::int32_t reason;
        const char* trace;
    } cases[] = {{1, "onMsgUMSResult: eUMSError_Blocking"}, {5, "onMsgUMSResult: the shaft security refused the move"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        drive->autoAnswer = false;
        const std::size_t movesBefore = movesFrom(0).size();
        const std::size_t reportsBefore = client.reports().size();
        startSewing();
        drive->answer(-1, c.reason);
        sync();
        const std::vector<std::string> reports = client.reports();
        EXPECT_EQ(std::vector<std::string>(reports.begin() + static_cast<std::ptrdiff_t>(reportsBefore), reports.end()),
                  std::vector<std::string>{"done"});
        EXPECT_EQ(movesFrom(movesBefore), (std::vector<std::string>{kStartStitch, kRelease}));
        EXPECT_EQ(count(TCSI::Level::Info, c.trace), 1U);
        EXPECT_TRUE(isIn(CSewWithKmt::kKmtSewingIdle));
    }
    EXPECT_EQ(left.letters().find('1'), std::string::npos);
}

TEST_F(SewWithKmtTest, OnlyTheAnswerToItsOwnMoveCountsAndADriveThatStaysSilentEndsTheRunAsFailed)
{
    drive->autoAnswer = false;
    startSewing();
    const std::uint32_t startStitch = drive->lastId();
    // Other requests' results, a replaced move and a result the drive does not know.
    drive->answerId(startStitch - 1, 0);
    drive->answerId(startStitch - 1, -1, 5);
    drive->answer(-1, 3);
    drive->answer(7);
    sync();
    EXPECT_TRUE(isIn(CSewWithKmt::kSewingStartStitches));
    EXPECT_TRUE(client.reports().empty());

    step(CSewWithKmt::kDriveAnswerTimeoutMs / 10 - 2);
    sync();
    EXPECT_TRUE(client.reports().empty());
    step(3);
    sync();
    EXPECT_EQ(client.reports(), std::vector<std::string>{"failed"});
    EXPECT_EQ(count(TCSI::Level::Error, "CSewWithKmt: the main drive did not answer, sewing run ended"), 1U);
    EXPECT_TRUE(isIn(CSewWithKmt::kKmtSewingIdle));
    // The next run starts afresh.
    drive->autoAnswer = true;
    startSewing();
    EXPECT_TRUE(isIn(CSewWithKmt::kStartingMeasurement) || isIn(CSewWithKmt::kSewingActive));
}

// The stop-measurement report that comes while the securing stitches of the stop are sewn is
// traced with its verdict there, and the run, once the needle has stopped, reports by it.
TEST_F(SewWithKmtTest, AStopMeasurementReportDuringTheSecuringStitchesIsTracedAndDecidesTheReport)
{
    enum Ending { answered, brokenLine, silent };
    const struct {
        Ending ending;
        const char* trace;
        const char* report;
    } cases[] = {
        {answered, "kmtStoppingSewing: CStopMeasurement Done", "done"},
        {brokenLine, "kmtStoppingSewing: CStopMeasurement Failed", "failed"},
        {silent, "kmtStoppingSewing: CStopMeasurement Timeout", "timeout"},
    };
    // The foot leaves the stop of the measurement to the test.
    left.setAnswer([](const Bytes& request) {
        if (!request.empty() && request[0] == '1') return Bytes{'s', 0, 0};
        if (!request.empty() && request[0] == '0') return Bytes{};
        return applicationFoot(request);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        client.clear();
        drive->autoAnswer = true;
        startSewing();
        frame(3);
        frame(3);
        ASSERT_TRUE(isIn(CSewWithKmt::kSewingActive));
        // The needle stop is answered by hand: the securing stitches begin before the report.
        drive->autoAnswer = false;
        const std::size_t before = stopRequests();
        asl->run([&] { sewing().setSecuringStitches(true); });
        sync();
        drive->answer(0);
        sync();
        ASSERT_TRUE(isIn(CSewWithKmt::kSewingSecuringStitches));
        ASSERT_TRUE(awaitStopRequest(before + 1));
        switch (c.ending) {
        case answered: left.supply(Bytes{0x06}); break;
        case brokenLine:
            // Two line errors are retried, the third fails the command.
            for (std::size_t n = 1; n <= 3; ++n) {
                ASSERT_TRUE(awaitStopRequest(before + n));
                left.error(IOPI::IUartDeviceCB::eError_Frame);
            }
            break;
        case silent: ASSERT_GE(ticksUntil([&] { return count(TCSI::Level::Info, c.trace) > 0; }), 0); break;
        }
        sync();
        EXPECT_EQ(count(TCSI::Level::Info, c.trace), 1U);
        EXPECT_TRUE(isIn(CSewWithKmt::kSewingSecuringStitches));
        EXPECT_TRUE(client.reports().empty());
        // The stitches and the needle stop end the run.
        drive->autoAnswer = true;
        drive->answer(0);
        sync();
        ASSERT_TRUE(client.waitFor(1));
        EXPECT_EQ(client.reports(), std::vector<std::string>{c.report});
        EXPECT_TRUE(isIn(CSewWithKmt::kKmtSewingIdle));
    }
}

}  // namespace
