// The main-drive manager: its thread-owner answers, the configuration step that asks every
// reader, a terminate right after the create step, and the fatal error that ends a move.
#include <gtest/gtest.h>

#include "UmsTesting.h"
#include "machine/UMS/CPositionController.h"

using namespace ums_testing;

namespace {

using CUpperMainShaftMGRTest = FakePointsTest;

}  // namespace

TEST_F(CUpperMainShaftMGRTest, TheManagerAnswersAsTheUmsThreadOwner)
{
    UMS::CUpperMainShaftMGR manager;
    EXPECT_EQ(manager.getName(), "UMS");
    EXPECT_EQ(manager.getPriority(), 13u);
    EXPECT_EQ(manager.getStackSize(), 0u);
    EXPECT_FALSE(manager.isShareable());
    EXPECT_FALSE(manager.runsOnWindowThread());
    // A fatal error before the create step finds nothing to stop.
    manager.onFatalError();
}

TEST_F(CUpperMainShaftMGRTest, EveryReaderIsAskedAlsoAfterAFailure)
{
    std::filesystem::remove(root / "UMS_CDrive1.xml");
    const Steps steps = startUms();
    EXPECT_FALSE(steps.configured);
    EXPECT_EQ(linesOf("UMS_CDrive", "UMS_CDrive could not be read").size(), 1u);
    onUms([&] { EXPECT_EQ(windows().getWindows().size(), 21u); });
}

TEST_F(CUpperMainShaftMGRTest, ATerminateRightAfterTheCreateStepDeletesEverything)
{
    ums = new UMS::CUpperMainShaftMGR;
    ums->registerWithThreadMgr();
    umsThread = &make<thread_manager_testing::OnThread>(ums->getThread());
    onUms([&] {
        ums->doCreateSubSystem();
        ums->doTerminate();
        EXPECT_EQ(ums->getDrive(), nullptr);
        EXPECT_EQ(ums->getWindowEncoderManager(), nullptr);
    });
    EXPECT_EQ(UMS::CWindowEncoderManager::getInstance(ums->getThread()), nullptr);
}

TEST_F(CUpperMainShaftMGRTest, AFatalErrorEndsTheMoveAndStopsTheShaft)
{
    ASSERT_EQ(startUms().initialized, 1);
    armSecurity();
    auto& mover = makeOn<UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender>(tst);
    tst.run([&] { mover.send(std::string(""), false, std::int32_t(1), std::uint32_t(0), std::uint32_t(300)); });
    settle();
    advance(400ms);
    EXPECT_EQ(dac.last, 16000u);
    onUms([&] {
        ums->onFatalError();
        EXPECT_TRUE(ums->getPositionController()->isIn(UMS::CPositionController::kWaitForCommand));
    });
    EXPECT_EQ(dac.last, 0u);
}
