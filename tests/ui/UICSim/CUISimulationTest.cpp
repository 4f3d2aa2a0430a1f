// The simulation application and the simulator window's base: create makes the fabric observer
// and the bobbin winder on the window thread, initialise and deinitialise confirm at once,
// terminate deletes both (after it an item report changes nothing); the window hands out new
// models and actions on every call, one track manager for its life, and a screen copy does
// nothing while there is no host window.
#include "ui/UICSim/UICSimTesting.h"

#include "ui/UICI/CUIConfirmationToken.h"
#include "ui/UICSim/CSimFabricObserver.h"
#include "ui/UICSim/CUICSimBobbinWinder.h"
#include "ui/UICSim/CUICSimModelPFEItem.h"
#include "ui/UICSim/CUICSimTrackMgr.h"
#include "ui/UICSim/CUISimActions.h"
#include "ui/UICSim/CUISimModelContextHelp.h"
#include "ui/UICSim/CUISimModelKeyLED.h"
#include "ui/UICSim/CUISimWin.h"
#include "ui/UICSim/CUISimulation.h"
#include "ui/UITesting.h"

using namespace uicsim_testing;
using UICSim::CUISimulation;
using UICSim::CUISimWin;

namespace {

// The window of a machine model, as the simulator's window builds on the base.
class PlainSimWin : public CUISimWin {
public:
    using CUISimWin::CUISimWin;
    void close() override {}
    const char* getTitle() override { return nullptr; }
    PegThing* getDisplayThing() override { return nullptr; }
    PegThing* getRootThing() override { return nullptr; }
};

class CUISimulationTest : public SimTest {
protected:
    UICI::CUIConfirmationTokenPtr token(ui_testing::StepDone& step)
    {
        return UICI::CUIConfirmationTokenPtr(new UICI::CUIConfirmationToken(step.token(), nullptr));
    }
    // Made, connected and started on the window thread, as the simulator's manager does.
    CUISimulation* startApplication()
    {
        CUISimulation* application = nullptr;
        onWindowThread([&] {
            application = new CUISimulation(nullptr);
            EXPECT_TRUE(application->create());
            EXPECT_TRUE(application->connect());
            EXPECT_TRUE(application->startOnThread(window));
        });
        return application;
    }
};

}  // namespace

TEST_F(CUISimulationTest, TheApplicationOwnsObserverAndWinderAndConfirmsAtOnce)
{
    CUISimulation* application = startApplication();
    EXPECT_EQ(application->getName(), "CUISimulation");
    onWindowThread([&] {
        ASSERT_NE(application->getFabricObserver(), nullptr);
        ASSERT_NE(application->getBobbinWinder(), nullptr);
        EXPECT_FALSE(application->hasChildren() && !application->getChildren()->getThings().empty());
    });
    // The winder follows its items from the create step on.
    emulator->describe(UICSim::CUICSimBobbinWinder::kFillLevelItem, 0.4, 100.0, 0.0, 1.0);
    emulator->describe(UICSim::CUICSimBobbinWinder::kMotorItem, 1.0, 1.0, 0.0, 1.0);
    settle();
    onWindowThread([&] { EXPECT_TRUE(application->getBobbinWinder()->isWinding()); });

    ui_testing::StepDone up;
    application->initialize(token(up));
    settle();
    EXPECT_TRUE(up.done) << "confirmed though the application has no children";
    application->start();
    settle();
    ui_testing::StepDone down;
    application->deinitialize(token(down));
    settle();
    EXPECT_TRUE(down.done);

    application->terminate();
    settle();
    // Terminated, the framework deleted it; the winder went with it: a report changes nothing.
    emulator->clear();
    emulator->report(UICSim::CUICSimBobbinWinder::kFillLevelItem, 0.6);
    advance(1500);
    EXPECT_TRUE(emulator->requests().empty());
}

TEST_F(CUISimulationTest, TerminateWithoutCreateLeavesNothing)
{
    CUISimulation* application = nullptr;
    onWindowThread([&] {
        application = new CUISimulation(nullptr);
        EXPECT_TRUE(application->startOnThread(window));
        EXPECT_EQ(application->getFabricObserver(), nullptr);
    });
    application->terminate();
    settle();
}

TEST_F(CUISimulationTest, TheWindowHandsOutNewObjectsAndOneTrackManager)
{
    CUISimulation* application = startApplication();
    onWindowThread([&] {
        auto* win = new PlainSimWin(application);
        EXPECT_EQ(win->getFabricObserver(), application->getFabricObserver());
        EXPECT_EQ(win->getModelFabric(), application->getFabricObserver()->getModelFabric());

        MMU::CRcPtr<UIF::CUIFValueModel> first(win->createModelPFEItem("Handwheel", 0));
        MMU::CRcPtr<UIF::CUIFValueModel> second(win->createModelPFEItem("Handwheel", 1));
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(first->getBitmapProvider(), nullptr);
        EXPECT_NE(second->getBitmapProvider(), nullptr);
        EXPECT_EQ(first->getRefCount(), 1) << "handed out without a reference";

        MMU::CRcPtr<UICSim::CUISimActionKey> key(win->createActionKey(0x10003, true));
        EXPECT_EQ(key->getKeyCode(), 3) << "used as 16 bits";
        EXPECT_TRUE(key->isPressed());
        MMU::CRcPtr<UIF::IUIFActionCB> actions[] = {
            win->createActionChangePFEItemValue("X", 1.0), win->createActionEncoder(1, 1), win->createActionSavePFEItemValues(),
            win->createActionTerminate(), win->createActionCopyScreenToClipboard()};
        for (auto& action : actions) EXPECT_EQ(action->getRefCount(), 1);
        MMU::CRcPtr<UIF::IUIFActionPosCB> pressed(win->createActionPressedChangePFEItemValue("X", 1.0));
        MMU::CRcPtr<UICSim::CUISimModelKeyLED> led(win->createModelKeyLED(4));
        EXPECT_EQ(led->getLEDId(), 4);
        MMU::CRcPtr<UICSim::CUISimModelContextHelp> help(win->createModelContextHelp());
        MMU::CRcPtr<UICSim::CUISimModelContextHelp> otherHelp(win->createModelContextHelp());
        EXPECT_NE(help.get(), otherHelp.get());

        UICSim::CUICSimTrackMgr* tracks = win->getModelTracks();
        EXPECT_EQ(win->getModelTracks(), tracks);
        EXPECT_EQ(tracks->getRefCount(), 1) << "the window keeps one reference";
        MMU::CRcPtr<UICSim::CUICSimTrackMgr> kept(tracks);
        delete win;
        EXPECT_EQ(kept->getRefCount(), 1) << "released once with the window";

        // No host window: the copy does nothing.
        actions[4]->execute(nullptr);
    });
    application->terminate();
    settle();
}
