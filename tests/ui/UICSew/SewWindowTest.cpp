// The sewing window adapter, the gesture-delete actions, the fabric-too-fast warning and the
// presser-foot list.
#include "ui/UICSew/SewControlTesting.h"

#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "platform/peg/PegThing.h"
#include "support/InMemoryDesignEngine.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUIActionSewCombination.h"
#include "ui/UICSew/CUIActionSewStitchSettings.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICSew/CUICSewModelASLFabricTooFast.h"
#include "ui/UICSew/CUICSewModelFootList.h"
#include "ui/UICSew/CUICSewModelPresserFootWarning.h"
#include "ui/UICSew/CUICSewPositionAndAlertModels.h"
#include "ui/UICSew/CUICSewUSBStickDevice.h"
#include "ui/UICSew/CUICSewWin.h"
#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CUIModelValue.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UIF/UIFTesting.h"

namespace {

using sew_control_testing::SewControlTest;
using UICSew::CUICSewWin;

// Counts its runs and keeps the source of the latest one. The two are independent: the gesture
// test zeroes runs before each case but leaves last alone, so last still names the widget of the
// latest case that fired.
class CountingAction : public UIF::IUIFActionCB {
public:
    void execute(PegThing* source) override
    {
        ++runs;
        last = source;
    }
    int runs = 0;
    PegThing* last = nullptr;
};

// A sewing screen's window that builds nothing.
class SewWindow : public CUICSewWin {
public:
    using CUICSewWin::CUICSewWin;
    void close() override {}
};

// Puts a real sewing application and a window on it over the control fixture. Both are made, used
// and ended inside ui.run, so the tests reach them on the UI worker; outside it a test may only
// keep the pointers or go through value().
class SewWindowTest : public SewControlTest {
protected:
    void SetUp() override
    {
        SewControlTest::SetUp();
        plugAll();
        // The order matters: the application is created, then its children, then it is started on
        // the UI worker's thread, and only then does the window get it. ASSERT_TRUE returns from
        // the lambda alone, so a failed step leaves window null.
        ui.run([&] {
            app = new UICSew::CUICSewApp(nullptr);
            ASSERT_TRUE(app->create());
            ASSERT_TRUE(app->getChildren()->create());
            ASSERT_TRUE(app->startOnThread(ui.thread));
            window = std::make_unique<SewWindow>(app);
        });
    }
    void TearDown() override
    {
        ui.run([&] {
            // The window was built on the application, so it goes first, while the application it
            // points to has not yet been terminated.
            window.reset();
            app->terminate();
        });
        // The sub-application ends through its own life cycle.
        for (int i = 0; i < 6; ++i) ui.flush();
        SewControlTest::TearDown();
    }
    // The fabric-too-fast model's value after the 10 ms ticks.
    void ticks(int count)
    {
        // One step is one 10 ms tick, so ticks(100) is one second. The flush after each step lets
        // the UI worker finish what that tick queued before the next one comes.
        for (int i = 0; i < count; ++i) {
            step();
            ui.flush();
        }
    }

    // Not owned here: the fixture ends it with terminate() and never deletes it, unlike the
    // window, which the unique_ptr deletes.
    UICSew::CUICSewApp* app = nullptr;
    std::unique_ptr<CUICSewWin> window;
};

TEST_F(SewWindowTest, TheAccessorsAnswerTheObjectsTheirOwnersMade)
{
    ui.run([&] {
        UICSew::CUICSewControl* control = app->getSewControl();
        ASSERT_NE(control, nullptr);
        // The checks compare addresses, not contents: the window has to hand on the very object
        // its application holds, not an equal one. From the catalog on, the objects are compared
        // with the control's instead of the application's.
        EXPECT_EQ(window->getSewControl(), control);
        EXPECT_EQ(window->getActionAddPatternToPersonalProgram(), app->getActionAddPatternToPersonalProgram());
        EXPECT_EQ(window->getActionEscape(), app->getActionEscape());
        EXPECT_EQ(window->getActionInvokeSYMModeFactory(), app->getActionInvokeSYMModeFactory());
        EXPECT_EQ(window->getActionModeDeleteCombination(), app->getActionModeDeleteCombination());
        EXPECT_EQ(window->getActionModeLoadNewCombination(), app->getActionModeLoadNewCombination());
        EXPECT_EQ(window->getActionModeOverwriteCombination(), app->getActionModeOverwriteCombination());
        EXPECT_EQ(window->getActionParamApplyAndSave(), app->getActionParamApplyAndSave());
        EXPECT_EQ(window->getActionParamRevertAndSave(), app->getActionParamRevertAndSave());
        EXPECT_EQ(window->getActionRemoveAllPatterns(), app->getActionRemoveAllPatterns());
        EXPECT_EQ(window->getActionRemovePattern(), app->getActionRemovePattern());
        EXPECT_EQ(window->getActionRemovePatternFromPersonalProgram(), app->getActionRemovePatternFromPersonalProgram());
        EXPECT_EQ(window->getActionResetStitchSettings(), app->getActionResetStitchSettings());
        EXPECT_EQ(window->getActionRewindToStart(), app->getActionRewindToStart());
        EXPECT_EQ(window->getActionSaveRestoreParams(), app->getActionSaveRestoreParams());
        EXPECT_EQ(window->getActionSaveStitchSettings(), app->getActionSaveStitchSettings());
        EXPECT_EQ(window->getModelActive(), app->getModelActive());
        EXPECT_EQ(window->getModelFootList(), app->getModelFootList());
        // The equality above would also hold for two null pointers; this rules that out for the
        // foot list, which another test here dereferences.
        EXPECT_NE(window->getModelFootList(), nullptr);
        EXPECT_EQ(window->getModelHasLengthControlFeature(), app->getModelLengthControlFeature());
        EXPECT_EQ(window->getModelIsManualSegmentFeatureActive(), app->getModelSegmentFeature());
        EXPECT_EQ(window->getModelPresserFootWarning(), app->getModelPresserFootWarning());
        EXPECT_EQ(window->getModelStitchLength(), app->getModelStitchLength());
        EXPECT_EQ(window->getModelStitchWidth(), app->getModelStitchWidth());
        EXPECT_EQ(window->getModelSYMRunMode(), app->getModelSYMRunMode());
        EXPECT_EQ(window->getModelSYMSubMode(), app->getModelSYMSubMode());
        EXPECT_EQ(window->getVFMActionDelegator(), app->getVFMActionDelegator());
        EXPECT_EQ(window->getCatalog(), control->getCatalog());
        EXPECT_EQ(window->getCatalogMyCombination(), control->getCatalogMyCombination());
        EXPECT_EQ(window->getCatalogPersonal(), control->getCatalogPersonal());
        EXPECT_EQ(window->getCombinationSnapshot(), control->getCombinationSnapshot());
        EXPECT_EQ(window->getModelFileAction(), control->getModelFileAction());
        EXPECT_EQ(window->getModelIsCombiModified(), control->getModelIsCombiModified());
        EXPECT_EQ(window->getModelIsPersonalStitchSelected(), control->getModelIsPersonalStitchSelected());
        EXPECT_EQ(window->getModelPatternNumber(), control->getModelPatternNumber());
        EXPECT_EQ(window->getModelPatternSelectionType(), control->getModelPatternSelectionType());
        // The parameters' adapter belongs to whoever binds it.
        MMU::CRcPtr<UIF::CUIFValueModel> tension(window->getParamModel(14));
        EXPECT_EQ(tension.get(), app->getParameters()->getParamAdapter(14));
        // Both sides ask the same accessor, so what is checked is that a second request answers
        // the object the first one did.
        EXPECT_EQ(window->getModelPositionAtCombiBegin(), window->getModelPositionAtCombiBegin());
        EXPECT_EQ(window->getModelRecommendedPresserFootAlert(), window->getModelRecommendedPresserFootAlert());
        // Made anew for the caller, who holds it.
        MMU::CRcPtr<UICSew::CUICSewModelSecuritySelected> first(window->createModelSecuritySelected());
        MMU::CRcPtr<UICSew::CUICSewModelSecuritySelected> second(window->createModelSecuritySelected());
        // Both pointers are still held at this point, so differing addresses do mean two objects
        // and not one address used twice.
        EXPECT_NE(first.get(), second.get());
        // The process-wide models go with the test.
        delete window->getModelPositionAtCombiBegin();
        // Deleting comes after the last check that uses these two models, because the accessor is
        // asked once more just to find the object to delete.
        delete window->getModelRecommendedPresserFootAlert();
    });
}

TEST_F(SewWindowTest, TheStitchEditorAndTheMemoryStickDeviceAreMadeOnceOnFirstRequest)
{
    // Asked before an engine is set, the window answers null, and the request below still gets a
    // device. The null answer must therefore not be remembered as the result of the first request.
    ui.run([&] { EXPECT_EQ(window->getUSBStickDevice(), nullptr) << "no design engine"; });
    UEPI::IUepMGR::setInstance(new testing_support::InMemoryDesignEngine);
    ui.run([&] {
        // The device is asked for before the editor on purpose: the editor then already exists,
        // and getStitchEditor() has to return that one instead of making a second.
        UICSew::CUICSewUSBStickDevice* device = window->getUSBStickDevice();
        ASSERT_NE(device, nullptr);
        UICSew::CUIStitchEditor* editor = window->getStitchEditor();
        EXPECT_EQ(device->getStitchEditor(), editor) << "the device made the editor first";
        EXPECT_EQ(window->getStitchEditor(), editor);
        EXPECT_EQ(window->getUSBStickDevice(), device);
        EXPECT_EQ(device->getCatalog(), app->getSewControl()->getCatalogUSBStick());
        EXPECT_EQ(editor->getSewApp(), app);
        // The local pointers are raw and do not count, so a third reference would mean that
        // another holder has appeared.
        EXPECT_EQ(editor->getRefCount(), 2) << "the window and the device";
    });
    // The engine is process-wide, so it is taken away again here; a later test that expects none
    // would otherwise find it.
    UEPI::IUepMGR::deleteInstance();
}

TEST_F(SewWindowTest, AGestureDeleteFiresOnePixelOutsideTheWidgetSidewaysAndNotOnItsEdges)
{
    ui.run([&] {
        PegThing widget(PegRect(100, 50, 199, 99));
        MMU::CRcPtr<CountingAction> action(new CountingAction);
        MMU::CRcPtr<CUICSewWin::CActionGestureDelete> gesture(new CUICSewWin::CActionGestureDelete(action.get()));
        // The widget covers x 100 to 199, both edges included. So 100 and 199 do not fire, while
        // 99 and 200 do. Only x decides: (150, 400) is far below the widget and does not fire,
        // whereas (-5, 400) does.
        const struct {
            std::int32_t x, y;
            int runs;
        } cases[] = {{100, 70, 0}, {199, 70, 0}, {150, 0, 0}, {150, 400, 0}, {99, 70, 1}, {200, 70, 1}, {-5, 400, 1}};
        for (const auto& c : cases) {
            action->runs = 0;
            gesture->onPosition(&widget, c.x, c.y);
            EXPECT_EQ(action->runs, c.runs) << c.x << ", " << c.y;
        }
        EXPECT_EQ(action->last, &widget);
        // The preview's gesture wants the last press to have hit a pattern.
        MMU::CRcPtr<CUICSewWin::CActionGestureDeleteCombinationPreview> preview(window->createActionGestureDeleteCombinationPreview());
        EXPECT_FALSE(window->getCombinationSnapshot()->hasHitPattern());
        // At x = 99 the plain gesture fired above. Here no pattern has been hit, so the same
        // position must do nothing, which the spy's empty list confirms after the run.
        preview->onPosition(&widget, 99, 70);
        MMU::CRcPtr<CUICSewWin::CActionGestureDelete> made(window->createActionGestureDelete());
        EXPECT_NE(made.get(), nullptr);
    });
    EXPECT_EQ(spy->seen(), std::vector<std::string>{}) << "no pattern was removed";
    // The constructor must end the process when given no action. The death test runs the statement
    // in a child process, so this one goes on; the empty pattern accepts whatever is printed.
    EXPECT_DEATH(CUICSewWin::CActionGestureDelete(nullptr), "");
}

TEST_F(SewWindowTest, FabricTooFastMessagesOneSecondApartHoldTheWarningUntil1500msAfterTheSecond)
{
    uif_testing::Observer observer;
    UICSew::CUICSewModelASLFabricTooFast* model = nullptr;
    ui.run([&] {
        model = UICSew::CUICSewModelASLFabricTooFast::getInstance();
        EXPECT_EQ(UICSew::CUICSewModelASLFabricTooFast::getInstance(), model);
        // This reference keeps the shared model alive through the test. It is the last one when
        // released below, after which peekInstance() finds nothing.
        model->addRef();
        model->attach(&observer);
        EXPECT_EQ(model->getValue(), 0.0f);
        EXPECT_EQ(model->getMax(), 1.0f);
        model->setValue(1.0f);
        EXPECT_EQ(model->getValue(), 0.0f) << "setting is ignored";
    });
    const auto tooFast = [&] {
        ui.run([&] { ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastSender().send(); });
        ui.flush();
    };
    // The lambda hides the fixture's value(), hence the explicit this-> inside it.
    const auto value = [&] { return this->value([&] { return model->getValue(); }); };
    tooFast();
    EXPECT_EQ(value(), 1.0f);
    ticks(100);
    EXPECT_EQ(value(), 1.0f);
    tooFast();
    // The second message came 1.00 s after the first, so this is 2.45 s after the first. Had the
    // hold of 1.5 s not been restarted, the warning would have ended 0.5 s after the second
    // message.
    ticks(145);
    EXPECT_EQ(value(), 1.0f) << "1.45 s after the second";
    ticks(10);
    EXPECT_EQ(value(), 0.0f) << "1.55 s after the second";
    // The second message notifies although the value stays 1, and the ignored setValue() adds no
    // call: 1 + 1 + 1 = 3.
    EXPECT_EQ(observer.calls, 3) << "at each message and once at the end";
    ui.run([&] {
        // The observer lives on this test's stack, so it is detached while the model still exists,
        // before the release that ends it.
        model->detach(&observer);
        model->release();
        EXPECT_EQ(UICSew::CUICSewModelASLFabricTooFast::peekInstance(), nullptr);
        // A new instance starts at 0 and carries nothing over. The addRef and release pair then
        // ends it, so none is left for later tests.
        UICSew::CUICSewModelASLFabricTooFast* again = UICSew::CUICSewModelASLFabricTooFast::getInstance();
        EXPECT_EQ(again->getValue(), 0.0f);
        again->addRef();
        again->release();
    });
}

TEST_F(SewWindowTest, TheFootListWithThreeFeetAndTheSecondChosenHasValue1AndMaximum2)
{
    UICSew::CUICSewModelFootList* feet = value([&] { return window->getModelFootList(); });
    // The maximum is the last index, the number of feet less one: -1 for none, 2 for the three
    // announced below.
    EXPECT_EQ(value([&] { return feet->getMax(); }), -1.0f) << "no feet without 218";
    EXPECT_STREQ(value([&] { return feet->getModelFootHelp()->getHelpTopic(); }), "");
    announce(218, new PARI::CVariant("Standard,Zipper,Quilting"));
    // Parameter 234 names the current foot, and the value is its place in the list of 218:
    // "Zipper" is second, so 1.
    announce(234, new PARI::CVariant("Zipper"));
    EXPECT_EQ(value([&] { return feet->getValue(); }), 1.0f);
    EXPECT_EQ(value([&] { return feet->getMax(); }), 2.0f);
    EXPECT_EQ(value([&] { return feet->getMin(); }), 0.0f);
    // The indices run from 0 to 2, so 3 is the first one past the end and has no item.
    EXPECT_EQ(value([&] { return feet->getItemModel(3.0f); }), nullptr);
    EXPECT_STREQ(value([&] { return feet->getModelFootHelp()->getHelpTopic(); }), "presser_foot_Standard") << "index 0 at first";
    uif_testing::Observer help;
    ui.run([&] {
        feet->getModelFootHelp()->attach(&help);
        // Choosing moves the help to index 2 at once, but the value stays at 1 until parameter 234
        // is announced with the new foot.
        feet->setValue(2.0f);
        EXPECT_STREQ(feet->getModelFootHelp()->getHelpTopic(), "presser_foot_Quilting") << "before the change comes back";
        EXPECT_EQ(feet->getValue(), 1.0f);
    });
    announce(234, new PARI::CVariant("Quilting"));
    EXPECT_EQ(value([&] { return feet->getValue(); }), 2.0f);
    // Only a lower bound: the number of notices is not part of what is promised.
    EXPECT_GE(help.calls, 1) << "the help hears of the list's changes";
    announce(234, new PARI::CVariant("Walking"));
    EXPECT_EQ(value([&] { return feet->getValue(); }), -1.0f) << "none of the feet";
    ui.run([&] { feet->getModelFootHelp()->detach(&help); });
}

}  // namespace
