// The main application on a UI worker over a system with the bus and a key-code map: the UI
// manager without an application, the fatal-error message, the reactions to the welcome text,
// the contrast and the needle-stop parameter, the clock popup gone at the end, the machine's
// "system initialised", the initial user setup box, and the stitch-regulation
// sub-application's active model, layout and function 17.
#include "ui/UICUtil/KeyFunctionTesting.h"

#include <cmath>
#include <map>
#include <memory>

#include "interfaces/MACI/ModeRequestMessages.h"
#include "messaging/MSBI/CMsgException.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "messaging/MSBI/SewMessages.h"
#include "platform/peg/L32Screen.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewStitchSnapshot.h"
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CUIModelValue.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICZorva/CUICZorvaMGR.h"
#include "ui/UICZorva/CUIMainApp.h"
#include "ui/UICZorva/CUIProfile.h"
#include "ui/UICZorva/CUISubAppKMT.h"
#include "ui/UICZorva/CUISubAppService.h"
#include "ui/UICZorva/CUISubAppSetup.h"
#include "ui/UICZorva/CUIWinSystemMode.h"
#include "ui/UICZorva/CUIWinWelcome.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/HandleKeyFunctions.h"
#include "ui/UICZorva/MainDisplaySize.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UIF/UIFTesting.h"

using namespace key_function_testing;
using PARI::CParameter;
using PARI::CVariant;
using UICZorva::CUIMainApp;

namespace {

// Counts the bus messages of the kinds it accepts, with the fields of the last one.
class BusCounter : public MSBI::CMsgHandler {
public:
    // The constructor marks the kinds before anything subscribes the handler, so a test gets its
    // counts from the kinds passed here. The fixture passes 1, 13 and 32. A further handler method
    // needs its kind added to that list as well.
    explicit BusCounter(std::initializer_list<std::int32_t> kinds)
    {
        for (std::int32_t kind : kinds) setAccepting(kind, true);
    }
    std::string getName() const override { return "TEST"; }
    void onMsgException(const MSBI::CMsgException& m) override
    {
        // The handlers run on the bus side while the test thread reads the results. The atomic
        // counters can be polled without the mutex, but the string and the vector need it.
        std::lock_guard lock(mutex);
        ++exceptions;
        // Type, code and text are joined by blanks, and a null text becomes an empty one. Type 2
        // with code -1 gives "2 -1 FATAL ERROR! PLEASE RESTART MACHINE!".
        lastException = std::to_string(m.getType()) + " " + std::to_string(m.getCode()) + " " + (m.getText() ? m.getText() : "");
    }
    void onMsgEnterInitialMode(const MSBI::CMsgEnterInitialMode&) override { ++initialModes; }
    void onMsgSewResetStitchSettings(const MSBI::CMsgSewResetStitchSettings& m) override
    {
        std::lock_guard lock(mutex);
        resets.push_back({m.getLayer(), m.getSecondValue()});
    }
    std::mutex mutex;
    std::atomic<int> exceptions{0};
    std::string lastException;
    std::atomic<int> initialModes{0};
    std::vector<std::pair<std::int32_t, std::int32_t>> resets;
};

// Counts the requests to return to the previous system mode. The test creates it on the tst thread
// and polls the count from its own, hence the atomic.
class PreviousModeProbe : public MACI::CMsgMACChangeToPreviousSystemMode::CMsgMACChangeToPreviousSystemModeReceiver {
public:
    void receive(const MACI::CMsgMACChangeToPreviousSystemMode&) override { ++requests; }
    std::atomic<int> requests{0};
};

// Records each box it is asked for, with what the sewing sub-application was told so far.
class RecordingBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    // The sub-application is borrowed, so it has to exist whenever a box is asked for. That is why
    // the factory is installed after startApp().
    explicit RecordingBoxes(UICZorva::CUISubAppKMT* kmt) : m_kmt(kmt) {}
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter*, UICUtil::IUIWinMsgBox**) override
    {
        // The sub-application's run mode is read at the moment the box is requested, which turns
        // the order of events into text: "10 Initial User Setup told 0" means kind 10, opened
        // while the sub-application still held mode 0.
        boxes.push_back(std::to_string(kind) + " " + text + " told " + std::to_string(m_kmt->getModelSYMRunMode()->getMode()));
        // The box pointer is left untouched, so a caller gets the result 0 and no window to work
        // with.
        return 0;
    }
    // Static, so that a test can read the list without keeping a pointer to the factory it handed
    // over. It outlives a single test and is therefore cleared in SetUp().
    static inline std::vector<std::string> boxes;

private:
    UICZorva::CUISubAppKMT* m_kmt;
};

// Three threads take part: the test's own, the tst worker on which bus handlers and probes are
// made, and the UI worker on which the application lives. Objects are created, changed and removed
// through run() on their worker, and flush() or settleUntil() waits for what that set off.
class MainApplicationTest : public KeyFunctionTest {
protected:
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        UICZorva::traceChannel().setLevel(TCSI::Level::Info);
        // Fonts, thumbnail layout, colours and the language check are static state that another
        // test in the same process may have changed. They are reset here before an application
        // exists, and most of them again in TearDown().
        UICZorva::CVX2Fonts::resetSlots();
        UICSew::CUICSewControl::resetLayout();
        UICSew::CUICSewStitchSnapshot::resetColors();
        UICI::IUIMainApp::resetLanguageCheck();
        RecordingBoxes::boxes.clear();
        // The map has entries for the two functions the tests trigger through function(): 17 and
        // 39.
        startWith({{17, {14}}, {39, {13}}});
        counter = std::make_unique<BusCounter>(std::initializer_list<std::int32_t>{1, 13, 32});
        // Subscribed on the tst worker, and unsubscribed there too in TearDown(), while the bus
        // still runs.
        tst.run([&] { counter->subscribe(5); });
    }
    void TearDown() override
    {
        // A test that has already called endApp() left a null pointer, so the application is not
        // ended twice.
        if (app != nullptr) endApp();
        tst.run([&] { counter->unsubscribe(); });
        // On the UI worker, where the stitch-regulator sub-application's end deletes it too.
        ui.run([] { UICZorva::CUIProfile::deleteInstance(); });
        UICZorva::CVX2Fonts::resetSlots();
        UICSew::CUICSewControl::resetLayout();
        UICSew::CUICSewStitchSnapshot::resetColors();
        UICZorva::traceChannel().resetLevel();
        PegThing::SetScreenPtr(nullptr);
        KeyFunctionTest::TearDown();
        // The counter is released last, after the base class has shut down the system that
        // delivered messages to it.
        counter.reset();
    }

    // The application made, connected, started on the UI worker and initialised.
    void startApp()
    {
        // The order counts: the application is created, connected and given its parameters before
        // it is bound to the worker, and initialize() comes after that. The calls run on the UI
        // worker because the objects belong to it.
        ui.run([&] {
            app = new CUIMainApp;
            EXPECT_TRUE(app->create());
            EXPECT_TRUE(app->connect());
            EXPECT_TRUE(app->loadParameters());
            EXPECT_TRUE(app->startOnThread(ui.thread));
        });
        ui_testing::StepDone step;
        app->initialize(uici_testing::stepToken(step));
        // The step is confirmed later through its token, which reports to the local variable, so
        // the method has to wait here. A failed ASSERT leaves just this helper; callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(settleUntil([&] { return step.done.load(); }));
    }
    void endApp()
    {
        ui_testing::StepDone step;
        // Deinitialising has to be confirmed before terminate() is called. The application is not
        // deleted here: its end is recognised by the static instance becoming null, and from then
        // on the pointer must not be used.
        app->deinitialize(uici_testing::stepToken(step));
        EXPECT_TRUE(settleUntil([&] { return step.done.load(); }));
        app->terminate();
        EXPECT_TRUE(settleUntil([] { return UICI::IUIMainApp::getInstance() == nullptr; }));
        app = nullptr;
        // What its windows destroyed goes, as the window thread's loop would delete it.
        ui.run([] { PegThing::DeleteDestroyed(); });
    }
    // The UI worker served (and time moved on) until the condition holds.
    template <class Condition>
    bool settleUntil(Condition condition)
    {
        // Each poll first advances the time by one tick and then tests the condition, so steps
        // that wait for a timer on the UI worker can finish.
        return eventually([&] {
            advance(1);
            return condition();
        });
    }
    // Prepare, enter and start a run mode, as the system steps do; whether all were confirmed.
    bool enter(std::int32_t runMode, std::int32_t subMode)
    {
        ui_testing::StepDone prepare;
        // Both steps are issued without waiting in between, and the wait below covers the two
        // confirmations together. The tokens' targets are locals, so they have to live until then.
        app->onPrepareModeChange(uici_testing::stepToken(prepare));
        ui_testing::StepDone entered;
        app->onRunModeEntered(runMode, subMode, uici_testing::stepToken(entered));
        const bool done = settleUntil([&] { return prepare.done && entered.done; });
        // start() follows even when a confirmation is missing. The caller learns of that from the
        // result, which is why the tests assert on enter().
        app->start();
        flushWhileTicking();
        return done;
    }
    // Serves the UI worker while a clock moves the time on: the first system-mode change of
    // the sewing sub-application waits 50 ms of it on the worker.
    void flushWhileTicking()
    {
        // flush() blocks this thread until the worker has served its queue, and the worker may
        // itself be waiting for simulated time. A second thread has to move the clock, or the two
        // would wait for each other.
        std::atomic<bool> stop{false};
        std::thread clock([&] {
            while (!stop) {
                step(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // Several rounds, because work served in one flush may queue more for the next.
        for (int i = 0; i < 4; ++i) ui.flush();
        stop = true;
        // The clock thread uses the local flag by reference, so it is joined before the flag goes
        // out of scope.
        clock.join();
    }
    void announce(std::int32_t id, CVariant* defaultValue, CVariant* temp = nullptr)
    {
        // The parameter carries a default value and, if given, a temporary one. Contrast needs
        // both: announce(74, 80, 40) means 40 out of 80.
        MMU::CRcPtr<CParameter> parameter(new CParameter(id, defaultValue));
        if (temp != nullptr) parameter->setTemp(temp);
        tst.run([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(parameter);
        });
        // The message is sent from the tst worker. This flush lets the UI worker handle it, so
        // callers can check the effect straight away.
        ui.flush();
    }
    int count(const std::string& line) { return countLines("UICW6", line); }

    // Null whenever no application runs; startApp() sets it and endApp() clears it.
    CUIMainApp* app = nullptr;
    std::unique_ptr<BusCounter> counter;
};

}  // namespace

// No CUIMainApp is created here, so the manager has nothing to pass its steps on to. It still has
// to answer every token, or the system would wait for a confirmation that never comes.
TEST_F(MainApplicationTest, WithoutApplicationTokenStepsFailAndTheFatalErrorIsShownOnce)
{
    UICZorva::CUICZorvaMGR manager;
    EXPECT_EQ(manager.getMainApp(), nullptr);
    EXPECT_EQ(manager.getPriority(), 30u);
    EXPECT_TRUE(manager.isShareable());
    EXPECT_FALSE(manager.doResolveRelations());
    EXPECT_FALSE(manager.doReadConfiguration());
    ui_testing::StepDone init, entered, prepare, terminate;
    manager.doInitialize(init.token());
    manager.onRunModeEntered(SYMI::StitchRegulator, SYMI::Default, entered.token());
    manager.doPrepareModeChange(prepare.token());
    manager.doPrepareTerminate(terminate.token());
    // The flags are read without any waiting: the failure is reported within the calls themselves.
    for (ui_testing::StepDone* step : {&init, &entered, &prepare, &terminate}) EXPECT_TRUE(step->failed);
    // These two calls have no token to fail, so the test just requires that they return without an
    // application.
    manager.doStart();
    manager.doTerminate();

    manager.onFatalError();
    sendOnBus(new MSBI::CMsgSystemInitialized("x"));  // the bus has dispatched what came before
    EXPECT_EQ(counter->exceptions.load(), 1);
    EXPECT_EQ(counter->lastException, "2 -1 FATAL ERROR! PLEASE RESTART MACHINE!");
}

TEST_F(MainApplicationTest, TheWelcomeTextRebindsFunction39AndContrastAndNeedleStopFollowTheirParameters)
{
    uici_testing::ChangeProbe* changes = nullptr;
    // Made before the application starts, because the request caused by the already announced
    // parameter 260 is to be recorded as the first one.
    tst.run([&] { changes = new uici_testing::ChangeProbe({39}); });
    auto* screen = new L32Screen(PegRect(0, 0, 479, 271));
    PegThing::SetScreenPtr(screen);
    ASSERT_NO_FATAL_FAILURE(startApp());
    EXPECT_NE(UICI::IUIWinAdapter::getClockAction(), nullptr) << "the clock popup";
    UICUtil::CUIVFMActionDelegator* delegator = app->getVFMActionDelegator();
    // Function 39, the key of the locked machine (41) and the handle keys.
    const std::size_t bound = 2 + UICZorva::handleKeyBindings().size();
    EXPECT_EQ(delegator->getBaseDelegatorCount(), bound);

    // Changing the text back and forth must replace the binding of function 39 and not add
    // another, so the count stays at its start value. The list ends on "DEBUG", which the next
    // check relies on.
    for (const char* text : {"DEBUG", "x", "DEBUG", "x", "DEBUG"}) announce(259, new CVariant(std::string(text)));
    EXPECT_EQ(delegator->getBaseDelegatorCount(), bound);
    UIF::CUIFValueModel* page = app->getSystemModeWindow()->getModelSubMode();
    function(39);
    // With "DEBUG" in force the function sets the sub-mode page to 170 and the help action stays
    // silent. After the next text the same function reaches the help action, which leaves its
    // trace line.
    EXPECT_EQ(page->getValue(), 170.0f);
    EXPECT_EQ(count("CUIActionContextHelp: no display to show the help on"), 0);
    announce(259, new CVariant(std::string("x")));
    EXPECT_EQ(delegator->getBaseDelegatorCount(), bound);
    function(39);
    EXPECT_EQ(count("CUIActionContextHelp: no display to show the help on"), 1);

    struct Contrast {
        std::int32_t value, fullScale, level;
    };
    // The level is value x 100 / DEFAULT, kept within 0..100; a DEFAULT of 0 changes nothing.
    for (const Contrast& c : {Contrast{40, 80, 50}, Contrast{30, 0, 50}, Contrast{70, 90, 77}, Contrast{120, 80, 100},
                              Contrast{-5, 80, 0}}) {
        // The rows build on each other: 40 of 80 gives 50, and the row with full scale 0 must
        // leave that 50 standing. 70 of 90 is 77.7 and is cut to 77, 120 of 80 would be 150 and
        // stops at 100, and -5 ends at 0.
        announce(74, new CVariant(c.fullScale), new CVariant(c.value));
        EXPECT_EQ(screen->GetContrast(), c.level) << c.value << "/" << c.fullScale;
    }

    // The shipped settings announced 260 (false) before the application started: it counts.
    ASSERT_TRUE(eventually([&] { return changes->requests().size() == 1; }));
    announce(260, new CVariant(true));
    announce(260, new CVariant(false));
    ASSERT_TRUE(eventually([&] { return changes->requests().size() == 3; }));
    std::vector<bool> mirrored;
    // Parameter 260 comes back as a request for parameter 39, with the new state in its temporary
    // value.
    for (const auto& request : changes->requests()) mirrored.push_back(request->getValue(CParameter::Temp, true)->getBool());
    EXPECT_EQ(mirrored, (std::vector<bool>{false, true, false}));

    // Ended within the test so that the clock action can be checked afterwards.
    endApp();
    EXPECT_EQ(UICI::IUIWinAdapter::getClockAction(), nullptr) << "the clock popup went with the application";
    tst.run([&] { delete changes; });
    // The static pointer is cleared before the screen is deleted, so that nothing can draw through
    // a dangling one.
    PegThing::SetScreenPtr(nullptr);
    delete screen;
}

TEST_F(MainApplicationTest, SystemInitialisedAsksForTheInitialModeUnlessAWelcomeTextIsShown)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    UICZorva::CUIWinWelcome* welcome = app->getWelcomeWindow();
    EXPECT_EQ(welcome->getAppStatus(), 1);
    struct Case {
        const char* text;
        std::int32_t status;
        int initialModes;
    };
    // One application serves the four rows, so status and count carry over. The two middle texts
    // add no request; the last row repeats the first row's text and brings the count to 2, while
    // the status stays at the 4 set by "DEBUG".
    for (const Case& c : {Case{"", 1, 1}, Case{"Hello", 1, 1}, Case{"DEBUG", 4, 1}, Case{"", 4, 2}}) {
        sendOnBus(new MSBI::CMsgSystemInitialized(c.text));
        // The UI worker handles the message first, and a request it makes then lies on the bus
        // ahead of the "flush" message. Once that one is dispatched, the request has been counted.
        // Having a text of its own, the marker causes no request.
        ui.flush();
        sendOnBus(new MSBI::CMsgSystemInitialized("flush"));
        EXPECT_EQ(welcome->getAppStatus(), c.status) << '"' << c.text << '"';
        EXPECT_EQ(counter->initialModes.load(), c.initialModes) << '"' << c.text << '"';
    }
}

TEST_F(MainApplicationTest, AnUndefinedLanguageOpensTheInitialUserSetupOnceBeforeTheSewingScreenIsTold)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    ui.run([&] { UICUtil::IUIWinMsgBox::IFactory::setInstance(new RecordingBoxes(app->getSubAppKMT())); });
    announce(138, new CVariant(std::string("Undefined")));
    // A service mode comes first to show that the undefined language alone opens no box. Of the
    // three sewing modes that follow, the first opens it and the other two must not repeat it.
    ASSERT_TRUE(enter(2, 1));
    EXPECT_TRUE(RecordingBoxes::boxes.empty()) << "the check waits for a sewing run mode";
    ASSERT_TRUE(enter(6, 6));
    ASSERT_TRUE(enter(0, 0));
    ASSERT_TRUE(enter(6, 6));
    // "told 0" proves the order: the box was requested before the sub-application received mode 6,
    // which the next line finds in place.
    EXPECT_EQ(RecordingBoxes::boxes, (std::vector<std::string>{"10 Initial User Setup told 0"}));
    EXPECT_EQ(app->getSubAppKMT()->getModelSYMRunMode()->getMode(), 6);
}

TEST_F(MainApplicationTest, TheSewingSubApplicationFollowsItsLifeWithTheActiveModelLayoutAndFunction17)
{
    PreviousModeProbe* previous = &makeOn<PreviousModeProbe>(tst);
    uici_testing::ChangeProbe* settings = nullptr;
    tst.run([&] { settings = new uici_testing::ChangeProbe({646, 641, 307, 14}); });
    ASSERT_NO_FATAL_FAILURE(startApp());
    UICZorva::CUISubAppKMT* kmt = app->getSubAppKMT();
    std::vector<float> active;
    uif_testing::Observer observer;
    ui.run([&] {
        // The observer runs on the UI worker and records changes of the value, not its start value
        // 0.
        observer.onChange = [&] { active.push_back(kmt->getModelActive()->getValue()); };
        kmt->getModelActive()->attach(&observer);
    });
    EXPECT_EQ(kmt->getModelActive()->getValue(), 0.0f);
    // The width set by the reset in SetUp(). It shows that the 410 below comes from entering the
    // mode.
    EXPECT_EQ(UICSew::CUICSewControl::combinationThumbnailWidth, 50);

    ASSERT_TRUE(enter(6, 6));
    EXPECT_EQ(UICSew::CUICSewControl::combinationThumbnailWidth, 410);
    EXPECT_EQ(UICSew::CUICSewControl::combinationThumbnailHeight, 20);
    EXPECT_EQ(UICSew::CUICSewControl::stitchThumbnailWidth, 80);
    EXPECT_EQ(UICSew::CUICSewControl::stitchThumbnailHeight, 60);
    EXPECT_TRUE(UICSew::CUICSewControl::kmtLayout);
    // The mask drops the top byte, so just the three colour bytes are compared.
    EXPECT_EQ(UICSew::CUICSewStitchSnapshot::forbiddenRangeColor.getValue() & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(UICSew::CUICSewStitchSnapshot::snapshotBackgroundColor.getValue() & 0xFFFFFF, 0xFAFAFAu);
    EXPECT_EQ(kmt->getSewControl()->getStitchCategory(), 9);
    EXPECT_EQ(UICZorva::CUIProfile::getInstance()->getAppliedCount(), 1);
    // The order of the flushes matters: the UI worker sends the parameter requests, and the probe
    // receives them on the tst worker.
    ui.flush();
    tst.flush();
    // The shipped profile 0 becomes the current settings.
    std::map<std::int32_t, double> applied;
    // Keyed by parameter id, so a later request for the same id would replace an earlier one, and
    // the comparison does not depend on the order of sending.
    for (const auto& request : settings->requests()) applied[request->getId()] = request->getValue(PARI::CParameter::Temp, true)->getDouble();
    EXPECT_EQ(applied, (std::map<std::int32_t, double>{{14, 0.5}, {307, 1200.0}, {641, 300.0}, {646, 10.0}}));
    tst.run([&] { delete settings; });
    function(17);
    sendOnBus(new MSBI::CMsgSystemInitialized("flush"));
    {
        std::lock_guard lock(counter->mutex);
        EXPECT_EQ(counter->resets, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
    }

    // While setup is shown over it, the sewing sub-application's bindings are off.
    ASSERT_TRUE(enter(3, 0));
    // This call must leave no reset behind. Of the three calls up to here, the ones before and
    // after setup count, which gives two entries.
    function(17);
    ASSERT_TRUE(enter(6, 6));
    function(17);
    sendOnBus(new MSBI::CMsgSystemInitialized("flush"));
    {
        std::lock_guard lock(counter->mutex);
        EXPECT_EQ(counter->resets, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}, {2, 1}}));
    }
    // Later mode changes apply no profile again.
    EXPECT_EQ(UICZorva::CUIProfile::getInstance()->getAppliedCount(), 1);
    // Checked before the next mode changes, which may add more values. The sequence starts from 0
    // and is back at 0 once setup has been left.
    EXPECT_EQ(active, (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));

    // Initialised in sewing mode, function 17 goes back to the previous mode instead.
    ASSERT_TRUE(enter(2, 1));
    ASSERT_TRUE(enter(0, 0));
    function(17);
    EXPECT_TRUE(eventually([&] { return previous->requests.load() == 1; }));
    sendOnBus(new MSBI::CMsgSystemInitialized("flush"));
    {
        std::lock_guard lock(counter->mutex);
        // Still the two resets from before: function 17 now sends the other request instead of a
        // reset, not in addition to it.
        EXPECT_EQ(counter->resets.size(), 2u);
    }
    // The observer is a local, while the application lives on until TearDown(). It has to be
    // detached first, on the worker that notifies it.
    ui.run([&] { kmt->getModelActive()->detach(&observer); });
}

TEST_F(MainApplicationTest, TheSewingUIsSubApplicationSetsTheThumbnailSizesOnceAndTellsItsModesOnChange)
{
    UICZorva::setMainDisplaySize();
    UICSew::CUICSewApp* sewing = nullptr;
    ui.run([&] {
        // The sub-application is made without a parent and driven directly, so startApp() is not
        // used and the test has to end it itself.
        sewing = new UICSew::CUICSewApp(nullptr);
        EXPECT_TRUE(sewing->create());
        EXPECT_TRUE(sewing->getChildren()->create());
        EXPECT_TRUE(sewing->startOnThread(ui.thread));
    });
    EXPECT_EQ(sewing->getName(), "UISubAppSewing");
    EXPECT_EQ(sewing->getModelActive()->getValue(), 0.0f);
    // Runs one initialise or deinitialise step and waits for its confirmation.
    const auto step = [&](bool initialise) {
        ui_testing::StepDone done;
        if (initialise) {
            sewing->initialize(uici_testing::stepToken(done));
        } else {
            sewing->deinitialize(uici_testing::stepToken(done));
        }
        return settleUntil([&] { return done.done.load(); });
    };
    ASSERT_TRUE(step(true));
    EXPECT_EQ(UICSew::CUICSewControl::combinationThumbnailWidth, 360);
    EXPECT_EQ(UICSew::CUICSewControl::combinationThumbnailHeight, 30);
    EXPECT_EQ(UICSew::CUICSewControl::stitchThumbnailWidth, 0);
    EXPECT_EQ(sewing->getModelActive()->getValue(), 1.0f);
    // A value other than 360 is put in by hand. If the second initialise set the sizes again, it
    // would overwrite the 410.
    UICSew::CUICSewControl::combinationThumbnailWidth = 410;
    ASSERT_TRUE(step(false));
    ASSERT_TRUE(step(true));
    EXPECT_EQ(UICSew::CUICSewControl::combinationThumbnailWidth, 410) << "the sizes are set once per process";

    uif_testing::Observer runModes;
    uif_testing::Observer subModes;
    ui.run([&] {
        sewing->getModelSYMRunMode()->attach(&runModes);
        sewing->getModelSYMSubMode()->attach(&subModes);
        // The first call changes both models, the repeated one neither, and (6, 5) just the
        // sub-mode. That makes one notification for the run mode and two for the sub-mode.
        sewing->onSystemModeChanged(6, 6);
        sewing->onSystemModeChanged(6, 6);
        sewing->onSystemModeChanged(6, 5);
    });
    EXPECT_EQ(runModes.calls, 1);
    EXPECT_EQ(subModes.calls, 2);
    EXPECT_EQ(sewing->getModelActive()->getValue(), 0.0f);
    ui.run([&] {
        // Setup shown on top sets the active model to 1 and leaving it returns to 0, without a new
        // system mode in between.
        sewing->onEnterSetup();
        EXPECT_EQ(sewing->getModelActive()->getValue(), 1.0f);
        sewing->onExitSetup();
        EXPECT_EQ(sewing->getModelActive()->getValue(), 0.0f);
        // Both observers are locals and are detached before the sub-application ends.
        sewing->getModelSYMRunMode()->detach(&runModes);
        sewing->getModelSYMSubMode()->detach(&subModes);
    });
    ASSERT_TRUE(step(false));
    sewing->terminate();
    // terminate() gives no confirmation to wait for, so a few ticks let the worker carry out the
    // end.
    for (int i = 0; i < 4; ++i) advance(1);
}

// Which sub-application each system mode gives, and where the bobbin-winder and maintenance
// windows may show, in an order that passes each rule's exceptions.
TEST_F(MainApplicationTest, EachSystemModeGivesItsSubApplicationAndEnablesTheWinderAndMaintenanceWindows)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    // The values index the array expected[] below, so both must keep the same order.
    enum Sub { kNone, kSewing, kSetup, kService };
    struct Row {
        std::int32_t runMode, subMode;
        Sub active;
        bool winder, maintenance;
    };
    // The order of the rows is part of the test, as a mode may depend on what was active before.
    // (2, 50) gives service here because it follows a service mode; entered from sewing it would
    // keep sewing. New rows should go where they do not change the predecessor of such a case.
    const Row rows[] = {
        {6, 6, kSewing, true, true},      {2, 45, kSewing, false, false},  {2, 1, kService, true, false},
        {2, 64, kService, false, false},  {2, 84, kService, false, false}, {2, 50, kService, true, false},
        {4, 0, kService, false, false},   {5, 0, kSetup, false, false},    {3, 0, kSetup, true, true},
        {0, 0, kSewing, true, true},      {1, 0, kSewing, true, true},     {2, 0, kService, true, false},
        {4, 91, kSewing, false, false},   {7, 0, kNone, false, false},     {8, 132, kSewing, false, false},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(enter(r.runMode, r.subMode)) << r.runMode << "/" << r.subMode;
        // The sub-applications are compared by address; kNone stands for a null pointer, as in
        // mode (7, 0).
        const UICI::IUISubApp* expected[] = {nullptr, app->getSubAppKMT(), app->getSubAppSetup(), app->getSubAppService()};
        EXPECT_EQ(app->getActiveSubApp(), expected[r.active]) << r.runMode << "/" << r.subMode;
        // The two windows follow separate rules: in (2, 1) the winder may show and maintenance may
        // not, while (3, 0) allows both.
        EXPECT_EQ(app->getBobbinWinderModel()->isEnabled(), r.winder) << r.runMode << "/" << r.subMode;
        EXPECT_EQ(app->getMaintenanceModel()->isEnabled(), r.maintenance) << r.runMode << "/" << r.subMode;
    }
}
