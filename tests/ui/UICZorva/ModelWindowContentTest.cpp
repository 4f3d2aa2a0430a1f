// The contents of the windows that open by themselves, built from their tables over the fixture
// pictures and the shipped fonts and pages, on the UI worker of a system with the bus on the
// stepped tick: pen events go through the kit's queue into the built tree, the requests and
// answers are caught where the machine would take them; goldens are whole 480 x 272 dumps.
#include "ui/UICUtil/KeyFunctionTesting.h"

#include <filesystem>
#include <functional>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "framework/TCSI/ITraceControlMgr.h"
#include "system/TCS/CTraceRecord.h"
#include "messaging/MSBI/CMsgException.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "interfaces/PDCI/PointingMessages.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegWindow.h"
#include "support/BuildPaths.h"
#include "support/FakeTraceController.h"
#include "support/GoldenImage.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UITesting.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"
#include "ui/UICUtil/CUIModelExceptions.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIModelViolatedConditions.h"
#include "ui/UICUtil/CUISkins.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICZorva/CUIWinModelWindows.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/WindowKitTesting.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPendingArea.h"

using namespace key_function_testing;
using CCVI::CMsgCCVConditionItemStateChanged;
using PARI::CParameter;
using PARI::CVariant;

namespace model_window_content {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 272;

// A window whose adapter never opens it: the test places the content itself.
template <class Window>
class Content : public Window {
public:
    using Window::Window;

protected:
    // Without this, the window could put up its content on its own when the model changes. As it
    // is, the only tree on the display is the one show() built, and the test decides when it comes
    // and goes.
    bool isWanted() override { return false; }
};

// Save requests and the user's answers to conditions.
class Answers : public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver,
                public CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedReceiver,
                public CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledReceiver {
public:
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { ++saves; }
    void receive(const CCVI::CMsgCCVConditionItemUserConfirmed& m) override { add("confirmed " + std::to_string(m.getConditionItem())); }
    void receive(const CCVI::CMsgCCVConditionItemUserCancelled& m) override { add("cancelled " + std::to_string(m.getConditionItem())); }
    // Hands over the lines and leaves the list empty, so each call returns only the answers since
    // the call before. The lock is needed because the lines are added while the bus delivers and
    // are taken by the test.
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
    // Atomic because the test thread polls it while save requests are still being delivered. It is
    // never set back, so a test compares against the running total.
    std::atomic<int> saves{0};

private:
    void add(const std::string& line)
    {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// A trace controller whose snapshot is whatever the test put into held. The records are copied to
// the end of the caller's list and stay in held, so a second snapshot yields the same lines again.
class SnapshotController : public testing_support::FakeTraceController {
public:
    void logSnapshot(std::vector<TCS::CTraceRecord>& records) override { records.insert(records.end(), held.begin(), held.end()); }
    std::vector<TCS::CTraceRecord> held;
};

class SnapshotManager : public TCSI::ITraceControlMgr {
public:
    // The controller is only borrowed and must outlive this manager. The exceptions test declares
    // the controller first, so it is destroyed last.
    explicit SnapshotManager(TCSI::ITraceController* controller) : m_controller(controller) {}
    TCSI::ITraceController* getTraceController() override { return m_controller; }

private:
    TCSI::ITraceController* m_controller;
};

// The bus messages that ask for the initial mode.
class InitialModes : public MSBI::CMsgHandler {
public:
    InitialModes() { setAccepting(13, true); }
    std::string getName() const override { return "TEST"; }
    void onMsgEnterInitialMode(const MSBI::CMsgEnterInitialMode&) override { ++count; }
    std::atomic<int> count{0};
};

// The kit's queue. When a modal window waits on it empty, the test's answer (if any) runs on
// the UI worker inside the modal loop, as a user would look at the window and answer it.
class ModalAnswers : public PegMessageQueue {
public:
    // Real messages go first; the answer runs only once the queue is empty and a modal window is
    // still open. What the answer pushes is popped at once by the last line. The answer is called
    // again on every further empty pop until the window is done, so an answer that must act once
    // has to count its calls.
    bool Pop(PegMessage& mesg) override
    {
        if (PegMessageQueue::Pop(mesg)) return true;
        PegWindow* modal = openModal();
        if (modal == nullptr || !answer) return false;
        answer(*modal);
        return PegMessageQueue::Pop(mesg);
    }
    std::function<void(PegWindow&)> answer;

private:
    // Walks the things directly under the presentation manager and takes the first modal window
    // that has not finished. The ExecuteDone test keeps a window that is already answered, but
    // still linked, from being answered a second time.
    static PegWindow* openModal()
    {
        PegPresentationManager* presentation = PegThing::Presentation();
        for (PegThing* t = presentation != nullptr ? presentation->First() : nullptr; t != nullptr; t = t->Next()) {
            auto* window = dynamic_cast<PegWindow*>(t);
            if (window != nullptr && window->IsModal() && !window->ExecuteDone()) return window;
        }
        return nullptr;
    }
};

// Three threads meet here: the test's own, the UI worker ui, which owns the tree, the window and
// the kit, and the worker tst, which plays the machine on the bus. The helpers move each step to
// the worker it belongs to and then settle, so that the test thread can check the outcome.
class ModelWindowContentTest : public KeyFunctionTest, protected window_kit_testing::TWindowKit<ModalAnswers> {
protected:
    // The base comes first because the workers and the root directory used below are its own. The
    // font slots and item states are static, so they are reset here and again in TearDown;
    // otherwise one test would see what another left.
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        UICZorva::CVX2Fonts::resetSlots();
        CMsgCCVConditionItemStateChanged::resetItemStates();
        startWith({});
        copyKitFiles(root);
        fs::copy_file(fs::path(QEL_SHIPPED_DATA_DIR) / "ui_language_english.zip", root / "ui_language_english.zip");
        answers = &makeOn<Answers>(tst);
        tst.run([&] {
            answers->PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver::subscribe();
            answers->CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedReceiver::subscribe();
            answers->CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledReceiver::subscribe();
            // Only requests for these three ids are recorded. A test that checks requested() for
            // another id has to add it here, or it would see an empty list whatever the window
            // does.
            changes = new uici_testing::ChangeProbe({254, 258, 273});
            pointer = std::make_unique<PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender>();
        });
        ui.run([&] { kitUp(); });
    }
    void TearDown() override
    {
        // An answer may hold references to locals of the test body, which has ended by now, also
        // when an ASSERT left it early. It has to go before the queue is worked on again.
        queue.answer = nullptr;
        // The tree goes before the window that built it, and both before the kit they draw on. A
        // test that has already cleaned up left both pointers null, so these steps then do
        // nothing.
        ui.run([&] {
            clear();
            delete window;
            window = nullptr;
            settleHere();
            // The wallpaper's receiver belongs to this worker.
            kitDown();
        });
        ui.flush();
        // The probe, the sender and the subscription were set up on tst and are given up there as
        // well, after the UI worker has finished what it still had to do.
        tst.run([&] {
            delete changes;
            pointer.reset();
            if (initialModes) initialModes->unsubscribe();
        });
        initialModes.reset();
        CMsgCCVConditionItemStateChanged::resetItemStates();
        UICZorva::CVX2Fonts::resetSlots();
        KeyFunctionTest::TearDown();
    }

    // One pass runs what has reached the UI worker, then what that sent to tst, then the messages
    // in the kit's queue. A chain that crosses the workers once more needs a second pass, as in
    // pen().
    void settle()
    {
        ui.flush();
        tst.flush();
        ui.run([&] { settleHere(); });
    }
    // Has to run on the UI worker, as its callers see to. The content is unlinked before it is
    // deleted, and the null pointer makes a second call harmless.
    void clear()
    {
        if (content != nullptr) {
            presentation.Remove(content, false);
            delete content;
            content = nullptr;
        }
    }
    // The window's content built and placed over the display.
    void show()
    {
        // Whatever was shown before is dropped first, so calling show() again gives a tree built
        // afresh from the model's present values. A failed ASSERT leaves only this lambda; the
        // check of the trace below still runs.
        ui.run([&] {
            clear();
            content = window->createContent();
            ASSERT_NE(content, nullptr);
            presentation.Add(content);
            settleHere();
        });
        EXPECT_TRUE(lines.texts("UICZorva").empty()) << "the build says nothing: " << traceText();
    }
    void post(std::uint16_t type, int x, int y)
    {
        ui.run([&] {
            PegMessage mesg(type, nullptr);
            mesg.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
            queue.Push(mesg);
            settleHere();
        });
        settle();
    }
    // Press and lift are each settled on their own, so whatever the press set off is done before
    // the lift arrives.
    void tap(int x, int y)
    {
        post(PM_LBUTTONDOWN, x, y);
        post(PM_LBUTTONUP, x, y);
    }
    void ticks(int n)
    {
        // The queue is emptied after every tick, so timers act tick by tick as on a running
        // display and not on a pile of ticks at the end.
        ui.run([&] {
            for (int i = 0; i < n; ++i) {
                queue.TimerTick();
                settleHere();
            }
        });
    }
    ::testing::AssertionResult matchesGolden(const std::string& name)
    {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        ui.run([&] {
            settleHere();
            // The whole screen is drawn again before the comparison, so the dump does not depend
            // on which parts earlier steps happened to repaint. Comparing on the UI worker keeps
            // anything else from drawing meanwhile.
            presentation.Redraw(presentation.mReal);
            result = testing_support::matchesGolden(screen.GetDrawingRow(0), kWidth, kHeight, kWidth,
                                                    testing_support::goldenFile("ui/UICZorva", name));
        });
        return result;
    }
    COLORVAL pixel(int x, int y)
    {
        COLORVAL value = 0;
        // The mask drops the bits that are not colour, so the result can be compared with a plain
        // value such as 0xFF0000. The coordinates are not checked: x has to be within 0 to 479 and
        // y within 0 to 271.
        ui.run([&] { value = screen.GetDrawingRow(y)[x] & PegRGBMask; });
        return value;
    }
    void announce(CParameter* parameter)
    {
        // The counted pointer takes over the bare one, so callers pass a new parameter and do not
        // delete it. It lives until settle() is through.
        MMU::CRcPtr<CParameter> counted(parameter);
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(counted); });
        settle();
    }
    // The values of the change requests of a parameter so far.
    std::vector<double> requested(std::int32_t id)
    {
        // Collects from the start of the test and never clears, so a later check has to name the
        // earlier values too or compare the size.
        std::vector<double> values;
        for (const auto& request : changes->requests()) {
            if (request->getId() == id) values.push_back(request->getValue(CParameter::Temp, true)->getDouble());
        }
        return values;
    }
    void conditionState(std::int32_t item, bool fulfilled, bool confirm = false)
    {
        tst.run([&] { CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender().send(item, fulfilled, confirm); });
        settle();
    }
    void violated(std::int32_t item)
    {
        tst.run([&] { CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedSender().send(item); });
        settle();
    }

    Answers* answers = nullptr;
    uici_testing::ChangeProbe* changes = nullptr;
    // The test creates it and the fixture deletes it. A test that deletes it earlier, because its
    // model has to end after the window, must set it to null, or TearDown would delete it again.
    UICUtil::CUIModelFollowingWindow* window = nullptr;
    PegThing* content = nullptr;
    std::unique_ptr<PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender> pointer;
    // Stays null except in the calibration tests, hence the check in TearDown.
    std::unique_ptr<InitialModes> initialModes;
};

}  // namespace model_window_content

using model_window_content::ModelWindowContentTest;
using model_window_content::Content;
using model_window_content::SnapshotController;
using model_window_content::SnapshotManager;

TEST_F(ModelWindowContentTest, PlusOnTheBobbinWindowClampsAtTheMaximumAndAFingerLiftSaves)
{
    UICUtil::CUIModelBobbinWinderSpeed* model = nullptr;
    ui.run([&] {
        model = new UICUtil::CUIModelBobbinWinderSpeed(nullptr);
        ASSERT_TRUE(model->create());
        ASSERT_TRUE(model->startOnThread(ui.thread));
        window = new Content<UICZorva::CUIWinBobbinWinderSpeed>(model);
    });
    // The value travels as a change on the bus, the way the machine reports it. It is kept between
    // 100 and 1000, the two ends at which plus and minus must stop asking.
    const auto speed = [&](std::int32_t value) {
        auto* parameter = new CParameter(258, new CVariant(std::int32_t(400)), new CVariant(std::int32_t(100)),
                                         new CVariant(std::int32_t(1000)));
        parameter->setTempLong(value);
        announce(parameter);
    };
    speed(600);
    show();
    EXPECT_TRUE(matchesGolden("bobbin-winder-speed"));
    post(PM_LBUTTONDOWN, 159, 142);
    // The request goes out on the press already, one step of 5 above the announced 600; the save
    // waits for the lift.
    EXPECT_EQ(requested(258), std::vector<double>{605});
    EXPECT_EQ(answers->saves, 0);
    post(PM_LBUTTONUP, 159, 142);
    EXPECT_TRUE(eventually([&] { return answers->saves == 1; })) << "the finger lift saves";
    tap(103, 142);
    // Nobody echoes the 605, so the model still stands at 600 and minus asks for 595, not for 600
    // again.
    EXPECT_EQ(requested(258), (std::vector<double>{605, 595}));
    EXPECT_TRUE(eventually([&] { return answers->saves == 2; }));

    speed(1000);
    show();
    tap(159, 142);
    // The two requests are those from before, 605 and 595; a third would mean the limit was
    // passed.
    EXPECT_EQ(requested(258).size(), 2u) << "plus at the maximum asks for nothing";
    speed(100);
    show();
    tap(103, 142);
    EXPECT_EQ(requested(258).size(), 2u) << "minus at the minimum asks for nothing";
    // The content hangs on the window and the window on the model, so they go in that order.
    // Leaving the window to TearDown would have it outlive its model.
    ui.run([&] {
        clear();
        delete window;
        window = nullptr;
        model->terminate();
    });
}

TEST_F(ModelWindowContentTest, OkOnTheLubricationCardAsksFor254ZeroAndCancelAsksForNothing)
{
    UICUtil::CUIModelMaintenance* model = nullptr;
    ui_testing::StepDone up;
    ui.run([&] {
        model = new UICUtil::CUIModelMaintenance;
        ASSERT_TRUE(model->create());
        model->setEnabled(true);
        window = new Content<UICZorva::CUIWinMaintenance>(model);
        model->initialize(uici_testing::stepToken(up));
    });
    const auto due = [&](std::int32_t id, std::int32_t stitches) {
        auto* parameter = new CParameter(id);
        parameter->setTempLong(stitches);
        announce(parameter);
    };
    due(254, 1);
    ASSERT_EQ(model->getState(), 1);
    show();
    EXPECT_TRUE(matchesGolden("maintenance-lubrication"));
    // Cancel is tapped first, while the list of requests is still empty; after OK the same check
    // could no longer tell the two apart.
    tap(357, 246);
    EXPECT_TRUE(requested(254).empty()) << "cancel";
    tap(433, 246);
    EXPECT_EQ(requested(254), std::vector<double>{0});
    // OK only asks for the zero. No machine answers here, so the test announces the new value
    // itself, and the reminder ends on that.
    due(254, 0);
    EXPECT_EQ(model->getState(), 0) << "the echo ends the reminder";

    due(252, 3);
    ASSERT_EQ(model->getState(), 2);
    show();
    EXPECT_TRUE(matchesGolden("maintenance-service"));
    ui_testing::StepDone down;
    ui.run([&] {
        clear();
        delete window;
        window = nullptr;
        model->deinitialize(uici_testing::stepToken(down));
        model->terminate();
    });
}

TEST_F(ModelWindowContentTest, OkOnTheExceptionsWindowEmptiesTheListAndTheLogPageShowsTheLinesByLevel)
{
    UICUtil::CUIModelExceptions* model = nullptr;
    ui.run([&] {
        model = new UICUtil::CUIModelExceptions(nullptr);
        ASSERT_TRUE(model->create());
        ASSERT_TRUE(model->startOnThread(ui.thread));
        window = new Content<UICZorva::CUIWinExceptions>(model);
        // The exception is handed straight to the model on its own thread, without the bus, so it
        // is in the list when the lambda returns.
        model->onMsgException(MSBI::CMsgException(2, 2, "Needle motor: no reply"));
    });
    // The range of the list gives its length as max - min + 1: one entry makes 1, and an empty
    // list has its maximum one below its minimum, which makes 0.
    ASSERT_EQ(model->getMax() - model->getMin() + 1, 1.0f);
    show();
    EXPECT_TRUE(matchesGolden("exceptions"));
    tap(446, 239);
    EXPECT_EQ(model->getMax() - model->getMin() + 1, 0.0f) << "OK drops every exception";

    SnapshotController controller;
    SnapshotManager manager(&controller);
    controller.held = {TCS::CTraceRecord("UICUtil", "WinThread", 2, 0, "an error"),
                       TCS::CTraceRecord("UICUtil", "WinThread", 3, 0, "a warning"),
                       TCS::CTraceRecord("UICUtil", "WinThread", 4, 0, "an info")};
    TCSI::ITraceControlMgr* before = TCSI::getTraceControlMgr();
    // The manager is global and this one is a local of the test, so it is put back as soon as the
    // log page has been opened. The records have to be in the page by then, since the checks of
    // its picture come after the restore.
    TCSI::setTraceControlMgr(&manager);
    show();
    tap(320, 239);
    tap(30, 250);
    TCSI::setTraceControlMgr(before);
    // The three lines lie 36 rows apart, at 21, 57 and 93, in the order of the records, and the
    // pixel near the right edge carries the colour of the level.
    EXPECT_EQ(pixel(470, 21), 0xFF0000u) << "an error";
    EXPECT_EQ(pixel(470, 57), 0xFF8000u) << "a warning";
    EXPECT_EQ(pixel(470, 93), 0xC0C0C0u) << "an info";
    EXPECT_TRUE(matchesGolden("exceptions-log"));
    tap(440, 248);
    EXPECT_EQ(pixel(2, 150), 0xFFFF00u) << "esc: page 0 again";
    ui.run([&] {
        clear();
        delete window;
        window = nullptr;
        model->terminate();
    });
}

TEST_F(ModelWindowContentTest, TheFirstConditionShowsItsCardAndCancelReachesEveryListedItem)
{
    UICUtil::CUIModelViolatedConditions* model = nullptr;
    ui.run([&] {
        model = new UICUtil::CUIModelViolatedConditions(nullptr);
        ASSERT_TRUE(model->create());
        ASSERT_TRUE(model->startOnThread(ui.thread));
        window = new Content<UICZorva::CUIWinViolatedConditions>(model);
    });
    // The state goes out before the violation, because only the state message carries the confirm
    // flag; the violation names nothing but the item.
    const auto list = [&](std::int32_t item, bool confirm = false) {
        conditionState(item, false, confirm);
        violated(item);
    };
    // The list's value 0 lies below its minimum 1: the first entry is the one shown.
    list(23);
    list(49);
    ASSERT_EQ(model->getCount(), 2u);
    show();
    EXPECT_TRUE(matchesGolden("condition-23-a"));
    // The card has two frames of 16 ticks each, so 32 ticks lead back to the first one.
    ticks(16);
    EXPECT_TRUE(matchesGolden("condition-23-b")) << "the next frame after 16 ticks";
    ticks(16);
    EXPECT_TRUE(matchesGolden("condition-23-a"));
    // Only the card of 23 is on the display, yet the one tap has to answer 49 as well, in the
    // order of the list.
    tap(438, 25);
    EXPECT_EQ(answers->take(), (std::vector<std::string>{"cancelled 23", "cancelled 49"}));

    // 49 can only be the first entry, and so the one shown, if the cancel took 23 off the list.
    list(49);
    show();
    EXPECT_TRUE(matchesGolden("condition-49")) << "only the red text";
    tap(438, 25);
    list(20);
    show();
    EXPECT_TRUE(matchesGolden("condition-20")) << "no card: the wallpaper and the button";
    tap(438, 25);
    // Throws away the answers of the last two taps, so that the next check sees only what item 36
    // gets.
    answers->take();

    // With the confirm flag the same button at the same place sends a confirmation instead of a
    // cancel.
    list(36, true);
    show();
    tap(438, 25);
    EXPECT_EQ(answers->take(), std::vector<std::string>{"confirmed 36"});
    ui.run([&] {
        clear();
        delete window;
        window = nullptr;
        model->terminate();
    });
}

namespace model_window_content {

class CalibrateTouchTest : public ModelWindowContentTest {
protected:
    void SetUp() override
    {
        ModelWindowContentTest::SetUp();
        // The pointing state is static too, so a pen state left by another test has to go before
        // the action connects to it.
        PDCI::CMsgPDCPointingStateChanged::resetState();
        initialModes = std::make_unique<InitialModes>();
        tst.run([&] { initialModes->subscribe(5); });
        ui.run([&] {
            action = new UICZorva::CUIActionCalibrateTouch;
            ASSERT_TRUE(action->create());
            ASSERT_TRUE(action->connect());
            ASSERT_TRUE(action->startOnThread(ui.thread));
        });
        settle();
    }
    void TearDown() override
    {
        // The action ends while its worker, the kit and the bus are still there; the base TearDown
        // takes them away afterwards.
        ui.run([&] { static_cast<UICI::IUIThing*>(action)->terminate(); });
        settle();
        PDCI::CMsgPDCPointingStateChanged::resetState();
        ModelWindowContentTest::TearDown();
    }
    void pen(PDCI::CMsgPDCPointingStateChanged::EAction what, int x = 100, int y = 100)
    {
        tst.run([&] { pointer->send(std::int32_t(what), std::int32_t(1), std::int32_t(x), std::int32_t(y)); });
        // Unlike post(), the pen goes over the bus and not into the kit's queue. The first pass
        // brings the report to the action, the second lets what the action set off in turn come to
        // rest.
        settle();
        settle();
    }
    std::pair<std::int32_t, std::int32_t> cross()
    {
        // The start value of -2 stays when there is no window. It matches none of the three
        // points, so a missing window cannot pass for a cross.
        std::pair<std::int32_t, std::int32_t> at{-2, -2};
        ui.run([&] {
            if (auto* w = action->getWindow()) at = {w->getCrossX(), w->getCrossY()};
        });
        return at;
    }
    bool in(UICZorva::CUIActionCalibrateTouch::EState state)
    {
        bool result = false;
        ui.run([&] { result = action->isIn(state); });
        return result;
    }

    UICZorva::CUIActionCalibrateTouch* action = nullptr;
};

}  // namespace model_window_content

using model_window_content::CalibrateTouchTest;
using Pen = PDCI::CMsgPDCPointingStateChanged;
using Calibration = UICZorva::CUIActionCalibrateTouch;

TEST_F(CalibrateTouchTest, ThreeReleasesMoveTheCrossOverTheThreePointsAndCloseTheWindow)
{
    EXPECT_TRUE(in(Calibration::kIdle));
    ui.run([&] { action->execute(0.0f); });
    settle();
    // The points keep 40 pixels from the edges of the display: 479 - 40 = 439 and 271 - 40 = 231,
    // with the halves 239 and 135 rounded down. The order is top left, right middle, bottom
    // middle.
    EXPECT_EQ(cross(), std::make_pair(40, 40));
    EXPECT_TRUE(matchesGolden("calibration-1"));
    pen(Pen::ePress);
    pen(Pen::eMove, 120, 130);
    EXPECT_EQ(cross(), std::make_pair(40, 40)) << "a press or a move changes nothing";
    ui.run([&] { action->execute(0.0f); });
    settle();
    EXPECT_TRUE(in(Calibration::kPoint1)) << "a second start is ignored";
    // The pen lifts at 100, 100, away from the cross, and the point still counts: it is the
    // release that moves on.
    pen(Pen::eRelease);
    EXPECT_EQ(cross(), std::make_pair(439, 135));
    EXPECT_TRUE(matchesGolden("calibration-2"));
    pen(Pen::eRelease);
    EXPECT_EQ(cross(), std::make_pair(239, 231));
    EXPECT_TRUE(matchesGolden("calibration-3"));
    pen(Pen::eRelease);
    EXPECT_EQ(cross(), std::make_pair(-2, -2)) << "the window is gone";
    EXPECT_TRUE(in(Calibration::kIdle));
    EXPECT_TRUE(requested(273).empty()) << "not started by run mode";
    EXPECT_EQ(initialModes->count, 0);
}

TEST_F(CalibrateTouchTest, AFailedPointIsShownAgainAndARunModeCalibrationRecordsItsSuccess)
{
    ui.run([&] {
        action->setStartedByRunMode();
        action->execute(0.0f);
    });
    settle();
    pen(Pen::eRelease);
    ASSERT_TRUE(in(Calibration::kPoint2));
    // The result is given to the action directly, as the pen here brings only good ones. The first
    // point is already done, so the failure falls on the second.
    ui.run([&] { action->onPointDone(false); });
    settle();
    EXPECT_TRUE(in(Calibration::kPoint2)) << "the same point again";
    EXPECT_EQ(cross(), std::make_pair(439, 135));
    ui.run([&] { action->onCalibrationDone(true); });
    settle();
    EXPECT_TRUE(in(Calibration::kPoint2)) << "done before the third point is ignored";
    // The first of these repeats the failed second point, the other does the third, and the
    // calibration then ends by itself.
    pen(Pen::eRelease);
    pen(Pen::eRelease);
    EXPECT_TRUE(in(Calibration::kIdle));
    EXPECT_EQ(requested(273), std::vector<double>{1});
    EXPECT_TRUE(eventually([&] { return answers->saves == 1 && initialModes->count == 1; }));
}

TEST_F(CalibrateTouchTest, WithoutATouchControlAStartIsNotTaken)
{
    Calibration* unconnected = nullptr;
    ui.run([&] {
        // Created and started like the fixture's action but never connected; that missing step is
        // all that makes execute() do nothing here.
        unconnected = new Calibration;
        ASSERT_TRUE(unconnected->create());
        ASSERT_TRUE(unconnected->startOnThread(ui.thread));
        unconnected->execute(0.0f);
    });
    settle();
    bool idle = false;
    bool windowless = false;
    ui.run([&] {
        idle = unconnected->isIn(Calibration::kIdle);
        windowless = unconnected->getWindow() == nullptr;
    });
    EXPECT_TRUE(idle);
    EXPECT_TRUE(windowless);
    ui.run([&] { static_cast<UICI::IUIThing*>(unconnected)->terminate(); });
    settle();
}

TEST_F(CalibrateTouchTest, AFailingFinishShowsCalibrationFailedUntilOkAndOnlyThenAsksForTheInitialMode)
{
    int waits = 0;
    std::string title;
    // Starts at -1 so that a window that never opened fails the check for 0 below.
    int modesWhileOpen = -1;
    ::testing::AssertionResult looks = ::testing::AssertionFailure() << "the window was not seen";
    queue.answer = [&](PegWindow& modal) {
        // The queue may run empty again while the window is still open. Without this line, each
        // time would press OK once more and overwrite what was seen the first time; the count
        // itself is checked at the end.
        if (++waits > 1) return;
        auto* message = dynamic_cast<PegMessageWindow*>(&modal);
        title = message != nullptr ? message->GetTitle() : "not a message window";
        modesWhileOpen = initialModes->count;
        // This already runs on the UI worker inside the modal loop, so the picture is taken
        // directly and not through the fixture's matchesGolden, which would go through ui.run and
        // work on the queue.
        presentation.Redraw(presentation.mReal);
        looks = testing_support::matchesGolden(screen.GetDrawingRow(0), model_window_content::kWidth, model_window_content::kHeight,
                                               model_window_content::kWidth,
                                               testing_support::goldenFile("ui/UICZorva", "calibration-failed"));
        // OK, at the middle of the button along the window's bottom.
        PegMessage press(PM_LBUTTONDOWN, nullptr);
        press.Point = PegPoint{std::int16_t((modal.mClient.wLeft + modal.mClient.wRight) / 2), std::int16_t(modal.mClient.wBottom - 20)};
        queue.Push(press);
        // A copy of the press, so the lift falls on the same point and the button takes the pair
        // as a click.
        PegMessage lift = press;
        lift.wType = PM_LBUTTONUP;
        queue.Push(lift);
    };
    ui.run([&] {
        action->setStartedByRunMode();
        action->execute(0.0f);
    });
    settle();
    // Three good results without any pen leave the action waiting for the outcome of the whole
    // calibration, which the test can then make a failure.
    for (int point = 0; point < 3; ++point) {
        ui.run([&] { action->onPointDone(true); });
        settle();
    }
    ASSERT_TRUE(in(Calibration::kWaitForConfirmation));
    // This opens the modal window. The answer has to be in place by now, since nothing else would
    // push the OK that closes it.
    ui.run([&] { action->onCalibrationDone(false); });
    settle();
    EXPECT_EQ(waits, 1) << "the window waited for its answer once";
    EXPECT_EQ(title, "Touch Calibration");
    EXPECT_TRUE(looks);
    EXPECT_EQ(modesWhileOpen, 0) << "nothing asked for while the window is open";
    EXPECT_TRUE(eventually([&] { return initialModes->count == 1; })) << "closed by OK: the initial mode";
    EXPECT_TRUE(in(Calibration::kIdle));
    EXPECT_TRUE(requested(273).empty()) << "a failure records nothing";
    EXPECT_EQ(answers->saves, 0);
    queue.answer = nullptr;
}
