// Helpers of the simulator window's tests: the simulation application and its window made on
// the window thread; at the end the picture goes first, and with it its widgets' references to
// the shared models the picture made on the test's window thread.
#pragma once

#include "ui/UICSim/UICSimTesting.h"

#include "ui/UICSim/CUISimulation.h"
#include "ui/UICSimZorva/CUIWinSimulation.h"
#include "ui/UICUtil/CUIModelMaindriveRunning.h"
#include "ui/UICZorva/CUIModelKMTMode.h"
#include "ui/UIF/CUIFWidget.h"

namespace simulator_window_testing {

class SimulatorWindowTest : public uicsim_testing::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        onWindowThread([&] {
            application = new UICSim::CUISimulation(nullptr);
            ASSERT_TRUE(application->create());
            simulator = new UICSimZorva::CUIWinSimulation(application);
        });
    }
    void TearDown() override
    {
        onWindowThread([&] {
            if (UIF::CUIFWidget* root = simulator != nullptr ? simulator->getRootPanel() : nullptr) {
                presentation()->Remove(root);
                delete root;
                PegThing::DeleteDestroyed();
            }
            delete simulator;
            delete application;
            UICUtil::CUIModelMaindriveRunning::destroyInstance();
            UICZorva::CUIModelKMTMode::deleteInstance();
        });
        SimTest::TearDown();
    }

    UICSim::CUISimulation* application = nullptr;
    UICSimZorva::CUIWinSimulation* simulator = nullptr;
};

}  // namespace simulator_window_testing
