// The simulator window as the host's window manager: a 978 x 900 surface without a title or a
// root of its own; the display thing is the presentation manager until the window is made and
// then the 480 x 272 inset of the machine picture; building twice makes no second picture.
#include "ui/UICSimZorva/SimulatorWindowTesting.h"

#include "ui/UIF/CUIFPanel.h"

using UICSimZorva::CUIWinSimulation;

namespace {

using CUIWinSimulationTest = simulator_window_testing::SimulatorWindowTest;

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
