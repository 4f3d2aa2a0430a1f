// The start gates of the drive on their own, on the test's worker: the disable-start manager's
// answers and its started flag, the upper-shaft security control's requests with and without
// keeping the security on, and the speed-distance table's limits.
#include <gtest/gtest.h>

#include "UmsTesting.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "machine/UMS/CSpeedDistanceManager.h"
#include "machine/UMS/CStartGates.h"

using namespace ums_testing;

namespace {

class StartGatesTest : public FakePointsTest {
protected:
    void TearDown() override
    {
        FakePointsTest::TearDown();
        UMSI::CMsgUMSDisableStart::resetDisabling();
    }
};

}  // namespace

TEST_F(StartGatesTest, ADisableIsAnsweredByWhetherAStartWasLetThroughAndAClearIsNot)
{
    auto& gate = makeOn<UMS::CDisableStartManager>(tst);
    auto& disabler = makeOn<UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender>(tst);
    auto& answers = makeOn<Recorder<UMSI::CMsgUMSDisableStartResult>>(tst, [](const UMSI::CMsgUMSDisableStartResult& m) {
        return std::to_string(m.getId()) + " " + std::to_string(m.getState());
    });
    std::uint32_t id = 0;
    // The answers to a request, each as its id relative to the request's and its state.
    const auto sendAndTake = [&](bool set) {
        tst.run([&] { id = disabler.send(set); });
        // The gate takes the request, then the recorder its answer.
        tst.flush();
        tst.flush();
        std::vector<std::string> relative;
        for (const std::string& answer : answers.take()) {
            const std::size_t space = answer.find(' ');
            relative.push_back((std::stoul(answer.substr(0, space)) == id ? "own" : "other") + answer.substr(space));
        }
        return relative;
    };
    EXPECT_EQ(sendAndTake(true), std::vector<std::string>{"own 0"});
    tst.run([&] {
        EXPECT_TRUE(gate.checkStart()) << "disabled";
        EXPECT_FALSE(gate.isStarted()) << "a refused start is no start";
    });
    EXPECT_TRUE(sendAndTake(false).empty());
    tst.run([&] {
        EXPECT_FALSE(gate.checkStart());
        EXPECT_TRUE(gate.isStarted());
    });
    EXPECT_EQ(sendAndTake(true), std::vector<std::string>{"own 1"}) << "a move is in progress";
    tst.run([&] { gate.clearStarted(); });
    EXPECT_TRUE(sendAndTake(false).empty());
    EXPECT_EQ(sendAndTake(true), std::vector<std::string>{"own 0"});
    sendAndTake(false);
    destroyOn(tst, answers);
    destroyOn(tst, gate);
}

TEST_F(StartGatesTest, TheSecurityIsSwitchedOnOncePerMoveAndOffAfterItUnlessTheMoveKeepsIt)
{
    auto& control = makeOn<UMS::CUSSControl>(tst);
    auto& requests = makeOn<Recorder<USSI::CMsgUSSSet>>(tst, [](const USSI::CMsgUSSSet& m) { return std::to_string(m.getActivate()); });
    const auto take = [&] {
        tst.flush();
        return requests.take();
    };
    // Not armed: refused, nothing kept.
    armSecurity(false);
    tst.run([&] {
        EXPECT_FALSE(control.activate(true));
        EXPECT_FALSE(control.isActivated());
        EXPECT_FALSE(control.isKept());
    });
    take();

    armSecurity(true);
    tst.run([&] {
        EXPECT_TRUE(control.activate(false));
        EXPECT_TRUE(control.activate(false));
    });
    EXPECT_EQ(take(), std::vector<std::string>{"1"});
    tst.run([&] { control.release(); });
    EXPECT_EQ(take(), std::vector<std::string>{"0"});

    // Kept on after the move; the next move without keep switches it off at its end.
    tst.run([&] {
        EXPECT_TRUE(control.activate(true));
        control.release();
    });
    EXPECT_EQ(take(), std::vector<std::string>{"1"});
    tst.run([&] {
        EXPECT_TRUE(control.isActivated());
        EXPECT_TRUE(control.activate(false));
        control.release();
    });
    EXPECT_EQ(take(), std::vector<std::string>{"0"});
    tst.run([&] { EXPECT_FALSE(control.isActivated()); });
}

TEST_F(StartGatesTest, TheSpeedDistanceTableLimitsWithinItsLengthAndNothingBeyond)
{
    UMS::CSpeedDistanceManager table;
    EXPECT_EQ(table.getMaxSpeed(0), 2147483647);
    EXPECT_EQ(table.getMaxSpeed(200), 2147483647);
    table.setTable({10, 20, 30});
    EXPECT_EQ(table.getMaxSpeed(0), 10);
    EXPECT_EQ(table.getMaxSpeed(2), 30);
    EXPECT_EQ(table.getMaxSpeed(3), 2147483647);
    EXPECT_EQ(table.getMaxSpeed(4294967295u), 2147483647);
}
