// The drive turning the shipped emulated machine: the measured speed and the encoder follow
// the commanded speed, the shaft coasts and brakes down over time, a blocked shaft stands, and
// moves run and stop through the move controller.
#include <gtest/gtest.h>

#include "EmulatedShaft.h"

#include <algorithm>
#include "interfaces/UMSI/DriveMoveMessages.h"

using namespace ums_testing;

TEST_F(EmulatedShaftTest, TheShaftTurnsAtTheCommandedSpeed)
{
    start();
    setSpeed(600, 0);
    run(500ms);
    EXPECT_NEAR(read("diSpeed2"), 600, 1);
    // 600 rpm on 144 counts: 1440 counts a second.
    std::int64_t counts = 0;
    std::int32_t last = shaftPosition();
    run(2000ms, [&] {
        const std::int32_t now = shaftPosition();
        counts += (now - last + 144) % 144;
        last = now;
    });
    EXPECT_NEAR(static_cast<double>(counts), 2880.0, 2880.0 * 0.02);
    EXPECT_EQ(read("diUmsAbDirection"), 1);
}

TEST_F(EmulatedShaftTest, BrakingLastsUntilTheFallingSpeedIsWithinTheTolerance)
{
    start();
    setSpeed(800, 0);
    run(500ms);
    setSpeed(25, 0);
    std::vector<std::int32_t> whileBraking;
    run(200ms, [&] {
        if (drive().isIn(UMS::CDrive::kBraking)) whileBraking.push_back(read("diSpeed2"));
    });
    // The speed falls over several checks, each above 27 rpm while the brake is on; the first
    // check that finds 27 rpm or less ends the braking.
    ASSERT_GE(whileBraking.size(), 3u);
    EXPECT_GT(whileBraking.front(), 500);
    EXPECT_TRUE(std::is_sorted(whileBraking.rbegin(), whileBraking.rend()));
    for (std::int32_t rpm : whileBraking) EXPECT_GT(rpm, 27);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kNoHammer));
    // The DAC value of 25 rpm (3069) is 38.7 rpm to the motor: one step is 16.3 rpm there.
    EXPECT_EQ(read("diSpeed2"), 38);
}

TEST_F(EmulatedShaftTest, WithoutTheBrakeTheShaftCoastsDownAndAStopBringsItToRest)
{
    start();
    setSpeed(600, 0);
    run(500ms);
    setSpeed(300, 1);
    std::vector<std::int32_t> speeds;
    run(200ms, [&] { speeds.push_back(read("diSpeed2")); });
    // 2000 rpm/s: 20 rpm a tick down to 300.
    EXPECT_NEAR(speeds.front(), 580, 2);
    EXPECT_EQ(speeds.back(), 300);
    setSpeed(0, 0);
    run(100ms);
    const std::int32_t rest = shaftPosition();
    run(500ms);
    EXPECT_EQ(shaftPosition(), rest);
    EXPECT_EQ(read("diSpeed2"), 0);
}

TEST_F(EmulatedShaftTest, ABlockedShaftStandsAtOnce)
{
    start();
    setSpeed(600, 0);
    run(500ms);
    setItem("ShaftBlockedInput", 1);
    EXPECT_EQ(read("diSpeed2"), 0);
    const std::int32_t blocked = shaftPosition();
    run(200ms);
    EXPECT_EQ(shaftPosition(), blocked);
    setItem("ShaftBlockedInput", 0);
    run(100ms);
    EXPECT_EQ(read("diSpeed2"), 600);
}


TEST_F(EmulatedShaftTest, MovesRunAndStopInTheirWindow)
{
    start();
    armSecurity();
    auto& results = makeOn<Recorder<UMSI::CMsgUMSResult>>(tst, &resultText);
    auto& mover = makeOn<UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender>(tst);
    auto move = [&](const std::string& window, std::int32_t direction, std::uint32_t rotations, std::uint32_t speed) {
        std::uint32_t id = 0;
        tst.run([&] { id = mover.send(window, false, direction, rotations, speed); });
        settle();
        return std::to_string(id);
    };
    const std::string run600 = move("", 1, 0, 600);
    run(500ms);
    EXPECT_NEAR(read("diSpeed2"), 600, 1);
    const std::string stop = move("STOP", 0, 0, 0);
    tst.flush();
    EXPECT_EQ(results.take(), (std::vector<std::string>{run600 + " 1 2147483647 0", run600 + " -1 2147483647 3", stop + " 0 0 0"}));
    run(300ms);
    EXPECT_EQ(read("diSpeed2"), 0);

    // To the needle-up window at 25 rpm, at its next entry: the shaft stops inside it.
    const std::string top = move("USC_NeedleStopTop", 1, 1, 25);
    run(7000ms);
    tst.flush();
    const std::vector<std::string> seen = results.take();
    ASSERT_EQ(seen.size(), 2u) << seen.front();
    EXPECT_EQ(seen[0], top + " 1 0 0");
    EXPECT_EQ(seen[1], top + " 0 0 0");
    run(300ms);
    EXPECT_LE(shaftPosition(), 7);
    EXPECT_EQ(read("diSpeed2"), 0);
}
