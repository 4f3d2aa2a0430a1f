// The accessory link's manager through its steps: its objects, the accessory's supply, and the
// line started or left stopped by the run mode.
#include <gtest/gtest.h>

#include "BcpTesting.h"
#include "machine/BCP/CBCPController.h"

using namespace bcp_testing;
using BCP::CBCPUART;

namespace {

// The tests run the manager's steps with the supply point present and look at three things: the
// objects made, the value at the supply output and the state of the line.
class CBCPMGRTest : public BcpTest {};

// The same setup with the supply point left out, for a machine that does not have one.
class CBCPMGRWithoutSupplyTest : public BcpTest {
protected:
    bool withSupply() const override { return false; }
};

}  // namespace

TEST_F(CBCPMGRTest, TheStepsMakeTheLinkAndSwitchTheSupplyOnUntilThePowerGoes)
{
    start();
    EXPECT_TRUE(resolved);
    EXPECT_TRUE(configured);
    EXPECT_EQ(outcome.failed.load(), 0);
    EXPECT_EQ(outcome.done.load(), 2);
    EXPECT_EQ(manager->getName(), "BCP");
    EXPECT_EQ(manager->getPriority(), 13u);
    bool controllerReady = false;
    // The state belongs to the link's thread and is therefore read there.
    onBcp([&] { controllerReady = manager->getController()->isIn(BCP::CBCPController::initialized); });
    EXPECT_TRUE(controllerReady);
    EXPECT_EQ(supply.value.load(), 1);
    EXPECT_EQ(manager->getSupplyOutput(), &supply);
    EXPECT_TRUE(linkIs(CBCPUART::running));
    // The power-down is called directly; it has to take the output from 1 back to 0.
    onBcp([&] { manager->onPowerDown(); });
    EXPECT_EQ(supply.value.load(), 0);
}

TEST_F(CBCPMGRTest, ASupplyThatRefusesToRestartIsLeftAlone)
{
    supply.restarts = false;
    start();
    EXPECT_TRUE(resolved);
    EXPECT_EQ(manager->getSupplyOutput(), nullptr);
    onBcp([&] { manager->onPowerDown(); });
    // Still -1, neither on nor off: the manager kept no output, so neither the start nor the
    // power-down wrote to it.
    EXPECT_EQ(supply.value.load(), -1);
}

TEST_F(CBCPMGRWithoutSupplyTest, WithoutTheSupplyPointTheStepsSucceed)
{
    start();
    EXPECT_TRUE(resolved);
    EXPECT_EQ(outcome.failed.load(), 0);
    EXPECT_EQ(manager->getSupplyOutput(), nullptr);
    EXPECT_TRUE(linkIs(CBCPUART::running));
}

TEST_F(CBCPMGRTest, InServiceAndProductionTestTheLineStaysStopped)
{
    for (SYMI::ERunModes mode : {SYMI::Service, SYMI::ProductionTest}) {
        SCOPED_TRACE(mode);
        start(mode);
        EXPECT_TRUE(manager->isServiceMode());
        const std::size_t mark = uart.mark();
        // Long enough for about three pings of a running link, which sends one every 977 ms or so;
        // the unchanged mark shows that nothing was written.
        advance(3000);
        EXPECT_TRUE(linkIs(CBCPUART::stopped));
        EXPECT_EQ(uart.mark(), mark);
        // Ends this run so that the next mode begins with a new start.
        stopManager();
    }
}

TEST_F(CBCPMGRTest, ALaterRunModeIsOnlyNotedUntilTheNextStart)
{
    start();
    connect();
    // The new mode is noted at once, but the connection stays up until doStart acts on it.
    onBcp([&] { manager->doEnterRunMode(SYMI::Service, SYMI::Default, token()); });
    EXPECT_TRUE(manager->isServiceMode());
    EXPECT_TRUE(linkIs(CBCPUART::connected));
    onBcp([&] { manager->doStart(); });
    settle();
    EXPECT_TRUE(linkIs(CBCPUART::stopped));
    // Stopped from connected: nobody hears of a disconnection.
    EXPECT_EQ(journal->connections(), (std::vector<std::string>{"lmv 0", "lmv 1"}));
    onBcp([&] {
        manager->doEnterRunMode(SYMI::Sewing, SYMI::Default, token());
        manager->doStart();
    });
    settle();
    EXPECT_FALSE(manager->isServiceMode());
    // Back in the wait before a ping, not connected: the accessory has to answer again.
    EXPECT_TRUE(linkIs(CBCPUART::wait));
    EXPECT_EQ(outcome.failed.load(), 0);
}

TEST_F(CBCPMGRTest, ALostConnectionEndsTheControllersParameterSubscriptions)
{
    start();
    BCP::CBCPController* controller = manager->getController();
    // The receiver table is shared, so others may have subscribed to 138 too; the test compares
    // with the count taken before.
    const auto receivers = [] {
        return PARI::CMsgPARParameterChanged::getReceiverTable().count(PARI::CMsgPARParameterChanged::getClassChannel(), 138);
    };
    const std::int32_t others = receivers();
    onBcp([&] { controller->subscribe(138, true); });
    // Without this check the test would also pass if subscribe had done nothing.
    ASSERT_EQ(receivers(), others + 1);
    onBcp([&] { controller->onConnectionFailed(); });
    bool initialized = false;
    onBcp([&] { initialized = controller->isIn(BCP::CBCPController::initialized); });
    EXPECT_EQ(receivers(), others);
    EXPECT_TRUE(initialized);
}
