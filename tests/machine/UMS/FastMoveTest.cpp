// The fast move on the position controller of the recording points, the shaft turned by hand:
// a run at Speed until the Rotations-th entry into the deceleration window, then the move into
// the target at DecelerationSpeed; the handling ends with the final move's stop or another
// client's move.
#include "MovesTesting.h"
#include "machine/UMS/CMoveToWindowFastHandler.h"

using namespace ums_testing;

namespace {

class FastMoveTest : public MovesTest {
protected:
    void SetUp() override
    {
        MovesTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(start());
        moves = &makeOn<Recorder<UMSI::CMsgUMSMoveToWindow>>(tst, [](const UMSI::CMsgUMSMoveToWindow& m) {
            return "'" + m.getWindowName() + "' " + std::to_string(m.getSpeed()) + (m.getSoftStop() ? " soft" : "");
        });
        m_fast = &makeOn<UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastSender>(tst);
    }
    // To "USC_NeedleStopTop" (0 to 7) slowing down in "CCV_NeedleBottom" (60 to 83).
    void fastMove(std::uint32_t rotations, const std::string& deceleration = "CCV_NeedleBottom")
    {
        tst.run([&] { m_fast->send(std::string("USC_NeedleStopTop"), false, std::int32_t{1}, rotations, 600u, deceleration, 60u); });
        advance(50ms);
    }
    std::vector<std::string> movesNow()
    {
        settle();
        tst.flush();
        return moves->take();
    }
    bool holding()
    {
        bool held = false;
        onUms([&] { held = ums->getFastHandler()->isHolding(); });
        return held;
    }
    // Whole turns from the shaft's position until the final move went out; 0 when none did.
    // The shaft turns at the speed the drive is told.
    int turnsToFinalMove()
    {
        for (int turn = 1; turn <= 5; ++turn) {
            turn_(144);
            for (const std::string& m : movesNow()) {
                if (m.rfind("'USC_NeedleStopTop' 60", 0) == 0) return turn;
            }
        }
        return 0;
    }
    void turn_(std::int32_t counts)
    {
        for (std::int32_t done = 0; done < counts; done += 8) {
            turn(8, static_cast<std::int32_t>(driveSpeed()));
            advance(10ms);
        }
    }

    Recorder<UMSI::CMsgUMSMoveToWindow>* moves = nullptr;

private:
    UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastSender* m_fast = nullptr;
};

TEST_F(FastMoveTest, TheFinalApproachStartsAtTheRotationsEntryIntoTheDecelerationWindow)
{
    for (const auto& [rotations, turns] : {std::pair{0u, 1}, std::pair{1u, 1}, std::pair{3u, 3}}) {
        fastMove(rotations);
        EXPECT_EQ(movesNow(), std::vector<std::string>{"'' 600 soft"}) << rotations;
        EXPECT_EQ(turnsToFinalMove(), turns) << rotations;
        // Into the target: the final move's stop ends the handling.
        turn_(72);
        EXPECT_FALSE(holding()) << rotations;
    }
    tst.flush();
    // The run-up was answered running (no rotations left to count) and then replaced.
    const std::vector<std::string> seen = results->take();
    EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](const std::string& r) { return r.find(" 1 2147483647 0") != std::string::npos; }),
              seen.end());
    EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](const std::string& r) { return r.find(" -1 ") != std::string::npos; }),
              seen.end());
}

TEST_F(FastMoveTest, AnotherClientsMoveEndsTheHandlingWithoutFurtherRequests)
{
    fastMove(3);
    movesNow();
    move("", false, 1, 0, 300);
    for (int i = 0; i < 20 && holding(); ++i) advance(10ms);
    EXPECT_FALSE(holding());
    turn_(144 * 3);
    EXPECT_EQ(movesNow(), std::vector<std::string>{"'' 300"});
}

TEST_F(FastMoveTest, ASecondRequestReplacesTheFirstAndItsDecelerationWindow)
{
    auto& resultSender = makeOn<UMSI::CMsgUMSResult::CMsgUMSResultSender>(tst);
    auto& sessions = makeOn<Recorder<UMSI::CMsgUMSMoveToWindow>>(
        tst, [](const UMSI::CMsgUMSMoveToWindow& m) { return std::to_string(m.getSession()); });
    fastMove(3);
    settle();
    tst.flush();
    const std::vector<std::string> first = sessions.take();
    ASSERT_EQ(first.size(), 1u);
    const auto firstRunUp = static_cast<std::int32_t>(std::stol(first.front()));
    fastMove(1, "CCV_NeedleTop");
    // The first run-up's running answer, late: the replaced request's own move ends nothing.
    tst.run([&] { resultSender.send(firstRunUp, std::int32_t{1}, 2147483647u, std::int32_t{0}); });
    settle();
    EXPECT_TRUE(holding());
    EXPECT_EQ(movesNow(), (std::vector<std::string>{"'' 600 soft", "'' 600 soft"}));
    // "CCV_NeedleTop" (132 to 11) lies ahead of "CCV_NeedleBottom": its first entry decides.
    turn_(136);
    EXPECT_EQ(movesNow(), std::vector<std::string>{"'USC_NeedleStopTop' 60"});
}

}  // namespace
