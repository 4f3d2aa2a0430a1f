// The simulator window as the host's window manager: a 978 x 900 surface without a title or a
// root of its own; the display thing is the presentation manager until the window is made and
// then the 480 x 272 inset of the machine picture; building twice makes no second picture.
#include "ui/UICSim/UICSimTesting.h"

#include "ui/UICSim/CUISimulation.h"
#include "ui/UICSimZorva/CUIWinSimulation.h"
#include "ui/UICUtil/CUIModelMaindriveRunning.h"
#include "ui/UICZorva/CUIModelKMTMode.h"
#include "ui/UIF/CUIFPanel.h"

using namespace uicsim_testing;
using UICSimZorva::CUIWinSimulation;

namespace {

class CUIWinSimulationTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        onWindowThread([&] {
            application = new UICSim::CUISimulation(nullptr);
            ASSERT_TRUE(application->create());
            simulator = new CUIWinSimulation(application);
        });
    }
    void TearDown() override
    {
        onWindowThread([&] {
            // The picture goes first, and with it the references of its widgets to shared models.
            if (UIF::CUIFWidget* root = simulator->getRootPanel()) {
                presentation()->Remove(root);
                delete root;
                PegThing::DeleteDestroyed();
            }
            delete simulator;
            delete application;
            // The shared models the picture made on this test's window thread.
            UICUtil::CUIModelMaindriveRunning::destroyInstance();
            UICZorva::CUIModelKMTMode::deleteInstance();
        });
        SimTest::TearDown();
    }

    UICSim::CUISimulation* application = nullptr;
    CUIWinSimulation* simulator = nullptr;
};

TEST_F(CUIWinSimulationTest, TheSurfaceIsTheMachinesAndTheDisplayIsTheInsetOnceTheWindowIsMade)
{
    startScreen(CUIWinSimulation::kWidth, CUIWinSimulation::kHeight);
    onWindowThread([&] {
        std::int32_t width = 0, height = 0;
        simulator->getSize(width, height);
        EXPECT_EQ(width, 978);
        EXPECT_EQ(height, 900);
        EXPECT_EQ(simulator->getTitle(), nullptr);
        EXPECT_EQ(simulator->getRootThing(), nullptr);
        EXPECT_EQ(simulator->getDisplayThing(), presentation()) << "before the picture";

        simulator->onWindowCreated();
        UIF::CUIFPanel* inset = simulator->getDisplayPanel();
        ASSERT_NE(inset, nullptr);
        EXPECT_EQ(simulator->getDisplayThing(), inset);
        EXPECT_EQ(inset->mReal, PegRect(247, 91, 247 + 479, 91 + 271));
        UIF::CUIFWidget* root = simulator->getRootPanel();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->mReal, PegRect(0, 0, 977, 899));
        EXPECT_EQ(root->Parent(), presentation());
        EXPECT_EQ(simulator->getRootThing(), nullptr) << "the host adds nothing of its own";

        simulator->onWindowCreated();
        EXPECT_EQ(simulator->getRootPanel(), root) << "one picture";
        EXPECT_EQ(simulator->getDisplayPanel(), inset);
    });
}

}  // namespace
