// The service and setup sub-applications as the main application builds them: every accessor
// of the service window adapter is set (but the hoop, which nothing makes), the members enter
// the children in their order, and each system-mode change resets the test models, rests or
// restarts the sewing control and selects the test stitch of its sub-mode once; the setup
// sub-application chooses its page from the sub-mode.
#include "ui/UICUtil/KeyFunctionTesting.h"

#include <algorithm>

#include "ui/UICEby/CUIActionEbyCalibrate.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSrc/CUICSrcModelFootControl.h"
#include "ui/UICSrc/CUICSrcModelKMTDirection.h"
#include "ui/UICSrc/CUICSrcModelTTACalibration.h"
#include "ui/UICUtil/CUIActionAlterParameterFactory.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"
#include "ui/UICUtil/CUIActionParamSettings.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICSrc/CTestModeHandler.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICSrc/CUICSrcPTFactories.h"
#include "ui/UICSrc/CUICSrcScriptRunner.h"
#include "ui/UICStp/CUICStpWinSetup.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UICUtil/CUIModelKeyState.h"
#include "ui/UICUtil/CUIModelObservables.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CUIModelValue.h"
#include "ui/UICZorva/CUIMainApp.h"
#include "ui/UICZorva/CUISubAppService.h"
#include "ui/UICZorva/CUISubAppSetup.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/screens/CUIWinService.h"
#include "ui/UICZorva/screens/CUIWinSetup.h"
#include "ui/UIF/UIFTesting.h"

using namespace key_function_testing;
using UICZorva::CUIMainApp;

namespace {

// Runs the whole main application on the ui worker. A test calls startApp(), brings the
// application into a mode with enter() if it needs one, and then drives the sub-application with
// tell() or directly. Steps complete while the test moves the time on with advance(), so waiting
// goes through settleUntil().
class ServiceSubAppTest : public KeyFunctionTest {
protected:
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        // Font slots, sewing layout and language check are static, so they are put back before an
        // application is made. TearDown resets the first two again after the application has gone.
        UICZorva::CVX2Fonts::resetSlots();
        UICSew::CUICSewControl::resetLayout();
        UICI::IUIMainApp::resetLanguageCheck();
        startWith({});
    }
    void TearDown() override
    {
        // app is set before the first step that can fail, so an application that came up halfway
        // is ended here as well.
        if (app != nullptr) endApp();
        UICZorva::CVX2Fonts::resetSlots();
        UICSew::CUICSewControl::resetLayout();
        // The screen pointer is global and is cleared before the base class takes its parts down.
        PegThing::SetScreenPtr(nullptr);
        KeyFunctionTest::TearDown();
    }
    // Builds the application on the ui worker in the order create, connect, loadParameters and
    // startOnThread, then waits for the initialise step. ASSERT leaves this method alone, so the
    // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void startApp()
    {
        ui.run([&] {
            app = new CUIMainApp;
            EXPECT_TRUE(app->create());
            EXPECT_TRUE(app->connect());
            EXPECT_TRUE(app->loadParameters());
            EXPECT_TRUE(app->startOnThread(ui.thread));
        });
        ui_testing::StepDone step;
        app->initialize(uici_testing::stepToken(step));
        ASSERT_TRUE(settleUntil([&] { return step.done.load(); }));
    }
    // Waits for the deinitialise step before terminate(), and after it until the global instance
    // is gone, as terminate() may return earlier. Clearing app keeps TearDown from ending it a
    // second time.
    void endApp()
    {
        ui_testing::StepDone step;
        app->deinitialize(uici_testing::stepToken(step));
        EXPECT_TRUE(settleUntil([&] { return step.done.load(); }));
        app->terminate();
        EXPECT_TRUE(settleUntil([] { return UICI::IUIMainApp::getInstance() == nullptr; }));
        app = nullptr;
    }
    // Waits for a condition that needs the time to move: each try advances by 1 before it looks.
    // The result is false if the condition does not come true in the time eventually() allows.
    template <class Condition>
    bool settleUntil(Condition condition)
    {
        return eventually([&] {
            advance(1);
            return condition();
        });
    }
    // Takes the application into a mode as a real change does: prepare, enter, start. The two
    // steps are asked for one after the other and awaited together. The result tells whether both
    // completed; start() is called in either case.
    bool enter(std::int32_t runMode, std::int32_t subMode)
    {
        ui_testing::StepDone prepare;
        app->onPrepareModeChange(uici_testing::stepToken(prepare));
        ui_testing::StepDone entered;
        app->onRunModeEntered(runMode, subMode, uici_testing::stepToken(entered));
        const bool done = settleUntil([&] { return prepare.done && entered.done; });
        app->start();
        // Lets the work that start() set off run on. Nothing is awaited here, so a test that needs
        // a certain state waits for it itself.
        for (int i = 0; i < 4; ++i) advance(1);
        return done;
    }
    // The service sub-application told the modes on the window thread, then served.
    void tell(std::int32_t runMode, std::int32_t subMode)
    {
        // Goes straight to the sub-application, so a mode is told without the prepare and enter
        // steps of the main application.
        ui.run([&] { app->getSubAppService()->onSystemModeChanged(runMode, subMode); });
        for (int i = 0; i < 4; ++i) advance(1);
    }

    // Null unless an application is running; TearDown goes by this.
    CUIMainApp* app = nullptr;
};

}  // namespace

TEST_F(ServiceSubAppTest, TheWindowAdapterHandsOutEveryMemberAndTheChildrenComeInTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    UICZorva::CUISubAppService* service = app->getSubAppService();
    UICZorva::CUIWinService* window = service->getWindow();
    ASSERT_NE(window, nullptr);
    ui.run([&] {
        // The members have unrelated types, so they are compared as plain addresses. A failure
        // names the position in this list: accessor 15, for example, is the second direction dial.
        const std::vector<const void*> members = {
            window->getActionParamApplyAndSave(),      window->getActionEbyCalibrate(),
            window->getActionInvokeSYMModeFactory(),   window->getActionAlterParameterFactory(),
            window->getActionUserConfirmationOK(),     window->getActionUserConfirmationCancel(),
            window->getModelUserConfirmationCancel(),  window->getModelUserConfirmationOK(),
            window->getActionParamResetAllToFactory(), window->getActionParamResetSewingToFactory(),
            window->getActionParamResetEmbroideryToFactory(), window->getActionParamResetThreadTensionToFactory(),
            window->getActionParamClearSettings(),     window->getActionSaveRestoreParams(),
            window->getModelKMTDirection(0),           window->getModelKMTDirection(1),
            window->getModelFootControlKickBack(),     window->getModelFootControlPosition(),
            window->getModelPTStatus(110),             window->getModelSYMSubMode(),
            window->getModelScriptRunner(),            window->getModelStartStep(),
            window->getModelStartStop(),               window->getModelState(),
            window->getModelStep(),                    window->getSewCatalog(),
            window->getModelTTACalibration(),          window->getTraceLog(),
            window->getVFMActionDelegator(),           window->getParameterCB(141),
        };
        for (std::size_t i = 0; i < members.size(); ++i) EXPECT_NE(members[i], nullptr) << "accessor " << i;
        EXPECT_EQ(window->getModelHoop(), nullptr) << "nothing makes the hoop model";
        // An index beyond the two sensors gives the second dial, not null.
        EXPECT_EQ(window->getModelKMTDirection(5), window->getModelKMTDirection(1));
        EXPECT_EQ(window->getParameterCB(141), service->getParameters()->getParamAdapter(141)) << "shared adapters";
        // The accessor keeps one container and returns it each time, while createModelScripts()
        // makes a new one per call, which belongs to the caller.
        EXPECT_EQ(window->getModelServiceScripts(), window->getModelServiceScripts());
        UICUtil::CUIModelFileContainer* first = UICSrc::CUICSrcWinService::createModelScripts("servicescripts.zip");
        UICUtil::CUIModelFileContainer* second = UICSrc::CUICSrcWinService::createModelScripts("servicescripts.zip");
        EXPECT_NE(first, second);
        delete first;
        delete second;
        // The key state is made for the caller too, hence the delete.
        UICUtil::CUIModelKeyState* key = window->createModelKeyState(3);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getKeyCode(), 3);
        delete key;

        // Members 2 to 26 in the children, in their order, after the main UI's calibration; neither
        // the runner nor the test-mode handler.
        const std::vector<UICI::IUIThing*>& things = service->getChildren()->getThings();
        // Stored as IUIThing pointers like the children. Both sides are thus converted to the same
        // base, and comparing addresses is meaningful even for classes with several bases.
        const std::vector<UICI::IUIThing*> expected = {
            service->getModelState(), service->getModelStep(), service->getModelStartStop(), service->getModelStartStep(),
            service->getActionParamApplyAndSave(), service->getActionParamClearSettings(), service->getModelKeyStateFactory(),
            service->getModelSYMSubMode(), service->getModelPTStatusFactory(), service->getPTUserConfirmationFactory(),
            service->getVFMActionDelegator(), service->getActionInvokeSYMModeFactory(), service->getActionSaveRestoreParams(),
            service->getActionAlterParameterFactory(), service->getActionEbyCalibrate(), service->getSewControl(),
            service->getModelFootControlPosition(), service->getModelFootControlKickBack(), service->getActionParamResetAllToFactory(),
            service->getActionParamResetSewingToFactory(), service->getActionParamResetEmbroideryToFactory(),
            service->getActionParamResetThreadTensionToFactory(), service->getModelKMTDirection0(), service->getModelKMTDirection1(),
            service->getModelTTACalibration(),
        };
        // 25 members and the calibration action make 26. Asserted, because the comparison below
        // reads that many children after the first.
        ASSERT_EQ(things.size(), expected.size() + 1);
        EXPECT_EQ(things.front(), static_cast<UICI::IUIThing*>(service->getCalibrateTouchAction()));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), things.begin() + 1));
        EXPECT_NE(service->getTestModeHandler(), nullptr) << "made, but not a child";
    });
}

TEST_F(ServiceSubAppTest, EachSubModeResetsTheTestsRestsOrRestartsTheSewingControlAndSelectsItsTestStitchOnce)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    // A first mode brings the sewing control up; the rows below need it started.
    ASSERT_TRUE(enter(2, 1));
    UICZorva::CUISubAppService* service = app->getSubAppService();
    UICSew::CUICSewControl* control = service->getSewControl();
    ASSERT_TRUE(settleUntil([&] { return control->isIn(UICI::IUIReactive::kStarted); }));
    uif_testing::Observer categories;
    int selections = 0;
    ui.run([&] {
        // Counts on the ui worker how often the category is told; tell() has finished its run
        // there before the test reads the number.
        categories.onChange = [&] { ++selections; };
        control->getModelStitchCategory()->attach(&categories);
    });

    // The mode told, the category that should stand afterwards and how many notifications this
    // single step may cause.
    struct Row {
        std::int32_t runMode, subMode, category;
        int selections;
    };
    // The run mode matters as well as the sub-mode: 92 selects category 10 in run mode 2 and 12 in
    // run mode 4. Telling 83 twice selects once, and sub-mode 1 has no test stitch, so 11 stays
    // without a notification.
    const Row rows[] = {
        {2, 92, 10, 1}, {4, 92, 12, 1}, {2, 138, 13, 1}, {2, 83, 11, 1}, {2, 83, 11, 0}, {2, 1, 11, 0},
    };
    for (const Row& row : rows) {
        // Counted afresh for each row, so a row that expects 0 is not hidden by the one before.
        selections = 0;
        tell(row.runMode, row.subMode);
        EXPECT_EQ(control->getStitchCategory(), row.category) << row.runMode << ", " << row.subMode;
        EXPECT_EQ(selections, row.selections) << row.runMode << ", " << row.subMode;
    }

    // These three sub-modes rest the sewing control. Going back to 1 after each restarts it, so
    // the next one again begins with a started control.
    for (std::int32_t saving : {20, 21, 22}) {
        tell(2, saving);
        // The control leaves its state in steps of its own, so the test waits instead of checking
        // once.
        EXPECT_TRUE(settleUntil([&] { return control->isIn(UICI::IUIReactive::kUninitialized); })) << saving;
        tell(2, 1);
        EXPECT_TRUE(settleUntil([&] { return control->isIn(UICI::IUIReactive::kStarted); })) << "after " << saving;
    }
    // The observer is a local object and has to leave the model before TearDown ends the
    // application.
    ui.run([&] { control->getModelStitchCategory()->detach(&categories); });
}

TEST_F(ServiceSubAppTest, EveryChangeResetsTheProductionTestModelsAndTheRunnersLine)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(enter(2, 1));
    UICZorva::CUISubAppService* service = app->getSubAppService();
    uif_testing::Observer observer;
    int notified = 0;
    UICSrc::CUICSrcPTUserConfirmationFactory* confirmation = service->getPTUserConfirmationFactory();
    ui.run([&] {
        observer.onChange = [&] { ++notified; };
        service->getModelStartStep()->attach(&observer);
        // A passed test: both buttons shown.
        confirmation->getModelOK()->setState(3);
        // State 3 is the one that shows both buttons, so the reset has something to take back on
        // each of them.
        confirmation->getModelCancel()->setState(3);
    });
    tell(2, 110);
    // A lower bound, as one change may notify more than once.
    EXPECT_GE(notified, 1) << "reset notifies";
    EXPECT_EQ(service->getModelStartStep()->getTestState(), 0);
    ui.run([&] {
        EXPECT_EQ(confirmation->getModelOK()->getState(), 0);
        // Checked by state, because Cancel is visible in state 0 too; for OK the state and the
        // hidden button go together.
        EXPECT_EQ(confirmation->getModelCancel()->getState(), 0);
        EXPECT_FALSE(confirmation->getModelOK()->isVisible());
    });
    EXPECT_EQ(service->getScriptRunner()->getText(), "");
    // Detached while the application still runs, since the observer ends with this test.
    ui.run([&] { service->getModelStartStep()->detach(&observer); });
}

TEST_F(ServiceSubAppTest, TheSetupPageFollowsTheSubModeAndEachChangeClearsTheFlag)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    UICZorva::CUISubAppSetup* setup = app->getSubAppSetup();
    UICZorva::CUIWinSetup* window = setup->getWindow();
    ASSERT_NE(window, nullptr);
    struct Row {
        std::int32_t subMode;
        float page;
    };
    // 160 and 102 open page 2 and 22 opens page 1; the other sub-modes here fall back to page 0.
    // 160 comes a second time after page 0, so the page is seen to go up again as well as down.
    const Row rows[] = {{160, 2}, {102, 2}, {22, 1}, {1, 0}, {160, 2}, {0, 0}, {50, 0}};
    for (const Row& row : rows) {
        ui.run([&] {
            // Raised before each change, so that the 0 below can only come from the change itself.
            window->getModelFlag()->setValue(1.0f);
            // Told directly, without entering a mode. The page, the flag and the sub-mode are set
            // before the call returns, as they are read in the same run.
            setup->onSystemModeChanged(3, row.subMode);
            EXPECT_EQ(window->getModelValue()->getValue(), row.page) << row.subMode;
            EXPECT_EQ(window->getModelFlag()->getValue(), 0.0f) << row.subMode;
            // The model keeps the sub-mode as told, even where the page falls back: 50 gives page
            // 0 and mode 50.
            EXPECT_EQ(setup->getModelSYMSubMode()->getMode(), row.subMode);
        });
    }
    ui.run([&] {
        EXPECT_EQ(window->getModelHoop(), nullptr);
        EXPECT_NE(window->getModelCalibrateAllowed(), nullptr);
        // Asking twice gives the same model.
        EXPECT_EQ(window->getModelNrOfPersonalSewingEntries(), window->getModelNrOfPersonalSewingEntries());
        // A braced list in a range-for needs one common type, so each member is cast to a plain
        // address.
        for (const void* member :
             {static_cast<const void*>(window->getActionParamApplyAndSave()), static_cast<const void*>(window->getActionEbyCalibrate()),
              static_cast<const void*>(window->getActionParamClearSettings()), static_cast<const void*>(window->getActionAlterParameterFactory()),
              static_cast<const void*>(window->getActionDeletePersonalSewingProgram()),
              static_cast<const void*>(window->getActionInvokeSYMModeFactory()), static_cast<const void*>(window->getActionSaveRestoreParams()),
              static_cast<const void*>(window->getModelStartStop()), static_cast<const void*>(window->getModelState()),
              static_cast<const void*>(window->getVFMActionDelegator()), static_cast<const void*>(window->getCatalogMyDesign()),
              static_cast<const void*>(window->getCatalogEbyPcCard()), static_cast<const void*>(window->getCatalogMyCombination()),
              static_cast<const void*>(window->getCatalogPersonal()), static_cast<const void*>(window->getModelResetToFactory()),
              static_cast<const void*>(window->getTraceLog())}) {
            EXPECT_NE(member, nullptr);
        }
        // Each call makes an action that belongs to the caller. It is deleted without being
        // executed, so no mode change follows.
        UICI::IUIAction* enterHome = window->createActionEnterSetupSubMode(160);
        ASSERT_NE(enterHome, nullptr);
        delete enterHome;
    });
}
