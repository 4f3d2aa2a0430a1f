// The shared window adapters on the window thread: the system-mode window opening in flagged
// modes, the machine-state page on key 600, the foot-control pairing in sub-mode 159; the popup
// barred while the drive runs; the welcome status rules.
#include "ui/UITesting.h"

#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "interfaces/WFCI/FootControlMessages.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICUtil/CUIModelObservables.h"
#include "ui/UICUtil/CUIParamTracker.h"
#include "ui/UICUtil/IUIWinPopup.h"
#include "ui/UICUtil/IUIWinSystemMode.h"
#include "ui/UICUtil/IUIWinWelcome.h"

using ui_testing::eventually;

namespace {

// Windows are built and read on the window thread, while a second thread, TOOL, plays the machine
// and sends modes, keys, pedal presses and drive states. The fixture's send helpers run the send
// there and then wait for an empty job on the window thread, so an expectation placed after them
// sees the outcome. Closing a window shows up only as PM_CLOSE entries in the fake host's log,
// since that host does not carry the close out. The welcome test needs neither thread and works on
// a local object.
PegThing* newContent()
{
    return new PegThing(PegRect(0, 0, 9, 9), 0, 0);
}

class TestSystemMode : public UICUtil::IUIWinSystemMode {
public:
    // Counts the builds, which tells an opening from a page change: the key test opens the window
    // twice and switches pages several times in between, and the count ends at 2.
    PegThing* createContent() override
    {
        ++built;
        return newContent();
    }
    int built = 0;
};

class TestPopup : public UICUtil::IUIWinPopup {
public:
    using IUIWinPopup::IUIWinPopup;
    PegThing* createContent() override { return newContent(); }
};

// The machine side: mode announcements, keys, the foot-control radio, the shaft security.
class Machine : public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender,
                public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender,
                public WFCI::CMsgWFCNewFootControlPedalPressed::CMsgWFCNewFootControlPedalPressedSender,
                public WFCI::CMsgWFCNewFootControlDetected::CMsgWFCNewFootControlDetectedSender,
                public USSI::CMsgUSSSet::CMsgUSSSetSender,
                public WFCI::CMsgWFCAcceptNewFootControl::CMsgWFCAcceptNewFootControlReceiver {
public:
    // The test body reads the list from another thread, so the append is made under the mutex. The
    // id and the answer share one string, and a single comparison such as "FC-7 accepted" checks
    // both.
    void receive(const WFCI::CMsgWFCAcceptNewFootControl& m) override
    {
        std::lock_guard lock(mutex);
        accepted.push_back(m.getID() + (m.getAccept() ? " accepted" : " refused"));
    }
    // Empties the list as it reads it, so an answer is seen by one call only. Under eventually() a
    // poll that finds something unexpected has already consumed it, and later polls cannot match
    // it any more.
    std::vector<std::string> takeAccepted()
    {
        std::lock_guard lock(mutex);
        return std::exchange(accepted, {});
    }
    std::mutex mutex;
    std::vector<std::string> accepted;
};

class SharedWindowsTest : public ui_testing::WindowThreadTest {
protected:
    void SetUp() override
    {
        WindowThreadTest::SetUp();
        // The current mode is static state and would carry over from one test to the next, so it
        // is reset here before any window exists and again in TearDown.
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        log = startFake(hostStarted);
        OXF::OMThread* toolThread = registered("TOOL", 20).getThread();
        tool = &make<thread_manager_testing::OnThread>(toolThread);
        // Built on the tool thread, where its sends also run and where TearDown deletes it.
        ASSERT_TRUE(tool->run([&] { machine = new Machine; }));
    }
    void TearDown() override
    {
        // The windows go first, on their own thread, and the machine that sends to them only
        // afterwards. In a test that made no system-mode window the pointer is null and the delete
        // does nothing.
        onWindowThread([&] {
            delete systemMode;
            if (popup != nullptr && popup->getRefCount() > 0) popup->hide();
            // The fake host serves none of the closes the windows asked for: the dialogs they
            // closed are still on the screen, and go here.
            PegPresentationManager* screen = PegThing::Presentation();
            // First() is asked again on each pass because the previous window is gone by then; the
            // loop ends when the screen is empty or when there is no presentation manager.
            while (PegThing* left = screen != nullptr ? screen->First() : nullptr) {
                screen->Remove(left, false);
                delete left;
            }
        });
        ASSERT_TRUE(tool->run([&] { delete machine; }));
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        WindowThreadTest::TearDown();
    }
    // Runs on the tool's thread, then lets the window thread take what it sent.
    void fromMachine(const std::function<void(Machine&)>& code)
    {
        ASSERT_TRUE(tool->run([&] { code(*machine); }));
        onWindowThread([] {});
    }
    // Machine inherits several classes that each have a send, so the helpers name the sender's
    // class in full; a plain send would be ambiguous.
    void mode(std::int32_t runMode, std::int32_t subMode)
    {
        fromMachine([&](Machine& m) { m.MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender::send(runMode, subMode); });
    }
    void key600(bool pressed)
    {
        fromMachine([&](Machine& m) { m.KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender::send(600, pressed); });
    }
    void pedal(const std::string& id)
    {
        fromMachine([&](Machine& m) { m.WFCI::CMsgWFCNewFootControlPedalPressed::CMsgWFCNewFootControlPedalPressedSender::send(id); });
    }
    void drive(bool running)
    {
        fromMachine([&](Machine& m) { m.USSI::CMsgUSSSet::CMsgUSSSetSender::send(running); });
    }
    // The pages the window is on: shown, run-mode and sub-mode models.
    std::tuple<bool, float, float> page()
    {
        // Filled on the window thread and read here only after onWindowThread has returned, so it
        // needs no lock. The system-mode window must have been made before.
        std::tuple<bool, float, float> result;
        onWindowThread([&] {
            result = {systemMode->isShown(), systemMode->getModelRunMode()->getValue(), systemMode->getModelSubMode()->getValue()};
        });
        return result;
    }
    // Counts over the whole log, which is not cleared between steps, so an expected value is a
    // running total for the test. Each comparison adds 0 or 1.
    int closeRequests()
    {
        int count = 0;
        for (std::uint16_t type : log->types()) count += type == PM_CLOSE;
        return count;
    }
    // Construction and flags share one window-thread job, so no mode message can be handled
    // between them and meet a window without its flags.
    void makeSystemMode(const std::function<void(TestSystemMode&)>& flags)
    {
        onWindowThread([&] {
            systemMode = new TestSystemMode;
            flags(*systemMode);
        });
    }

    ui_testing::StepDone hostStarted;
    std::shared_ptr<ui_testing::FakeAdapter::Log> log;
    thread_manager_testing::OnThread* tool = nullptr;
    Machine* machine = nullptr;
    // Set only by makeSystemMode, so it stays null in the popup test.
    TestSystemMode* systemMode = nullptr;
    TestPopup* popup = nullptr;
};

using Page = std::tuple<bool, float, float>;

}  // namespace

TEST_F(SharedWindowsTest, SubMode159OpensTheWindowAndOnlyThenAPedalPressIsAcceptedUnderItsId)
{
    // Only sub-mode 159 is flagged: mode (0, 159) opens the window, and (0, 0) below closes it.
    makeSystemMode([](TestSystemMode& w) { w.setSubModeFlag(159, true); });
    mode(0, 159);
    EXPECT_EQ(page(), (Page{true, 0.0f, 159.0f}));
    fromMachine([](Machine& m) {
        m.WFCI::CMsgWFCNewFootControlDetected::CMsgWFCNewFootControlDetectedSender::send(std::string("FC-7"));
    });
    pedal("FC-7");
    // The answer comes back to the tool thread in its own time, so it is polled for instead of
    // read once.
    EXPECT_TRUE(eventually([&] { return machine->takeAccepted() == std::vector<std::string>{"FC-7 accepted"}; }));
    onWindowThread([&] { EXPECT_EQ(systemMode->getDetectedFootControlId(), "FC-7"); });

    mode(0, 0);
    EXPECT_EQ(std::get<0>(page()), false);
    EXPECT_TRUE(eventually([&] { return closeRequests() == 1; }));
    pedal("FC-8");
    // Lets the tool thread finish what is queued before the list is read; otherwise an answer
    // still on its way would go unnoticed and the check would pass too early.
    ASSERT_TRUE(tool->run([] {}));
    EXPECT_TRUE(machine->takeAccepted().empty());
    EXPECT_EQ(systemMode->built, 1);
}

TEST_F(SharedWindowsTest, Key600TogglesTheMachineStatePageAndInAFlaggedModeCloseReturnsToTheModesPage)
{
    makeSystemMode([](TestSystemMode& w) {
        w.setRunModeFlag(2, true);
        w.setSubModeFlag(20, true);
        w.setRunModeFlag(9, true);    // outside the ranges: ignored
        w.setSubModeFlag(170, true);
    });
    // No flagged mode: press opens the machine-state page, a release does nothing, press closes.
    key600(true);
    // The sub-mode model tells the page: 170 marks the machine-state page although the announced
    // sub-mode is still 0, and the run-mode model keeps the real mode.
    EXPECT_EQ(page(), (Page{true, 0.0f, 170.0f}));
    key600(false);
    EXPECT_EQ(std::get<0>(page()), true);
    key600(true);
    EXPECT_EQ(std::get<0>(page()), false);
    // Uses exactly the two values whose flags were ignored above, so the window has to stay
    // closed.
    mode(9, 170);
    EXPECT_EQ(std::get<0>(page()), false);

    // A flagged sub-mode holds the window open; key 600 switches to the machine-state page and
    // the close action goes back to the mode's page.
    mode(1, 20);
    EXPECT_EQ(page(), (Page{true, 1.0f, 20.0f}));
    key600(true);
    // The release must not undo the press: the page is still 170 afterwards.
    key600(false);
    EXPECT_EQ(page(), (Page{true, 1.0f, 170.0f}));
    // The cast picks the overload of execute that takes a PegThing; the other calls here use the
    // one that takes a float.
    onWindowThread([&] { systemMode->getCloseAction()->execute(static_cast<PegThing*>(nullptr)); });
    EXPECT_EQ(page(), (Page{true, 1.0f, 20.0f}));
    onWindowThread([&] { systemMode->getActionShowMachineState()->execute(0.0f); });
    EXPECT_EQ(page(), (Page{true, 1.0f, 170.0f}));
    // A flagged run mode opens it as well; an unflagged mode closes it.
    mode(2, 0);
    // Sub-mode 0 is not flagged, so run mode 2 alone keeps the window open. The new mode also
    // replaces the machine-state page, and the sub-mode model goes from 170 to 0.
    EXPECT_EQ(page(), (Page{true, 2.0f, 0.0f}));
    mode(0, 0);
    EXPECT_EQ(std::get<0>(page()), false);
    EXPECT_EQ(systemMode->built, 2);

    onWindowThread([&] {
        MMU::CRcPtr<UICUtil::CUIActionInvokeSYMModeFactory::CUIActionInvokeSYMMode> change(
            systemMode->createInvokeSYMModeAction(2, 5));
        EXPECT_EQ(change->getKind(), 2u);
        // The machine-state page's tracker and parameter snapshot are kept, every observables
        // list is new.
        EXPECT_EQ(systemMode->getParamTracker(), systemMode->getParamTracker());
        UICUtil::CUIActionSaveRestoreParams* snapshot = systemMode->getActionSaveRestoreParams();
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(systemMode->getActionSaveRestoreParams(), snapshot);
        MMU::CRcPtr<UICI::IUIAction> save(snapshot->createSaveAction(307, 308));
        save->execute(0.0f);
        // One execute of the save action stores both parameters, 307 and 308, hence 2.
        EXPECT_EQ(snapshot->getSavedCount(), 2u);
        MMU::CRcPtr<UICUtil::CUIModelObservables> first(systemMode->createModelObservables());
        MMU::CRcPtr<UICUtil::CUIModelObservables> second(systemMode->createModelObservables());
        // Both lists are still held here, so different addresses prove different objects; had the
        // first been released, its memory could have been used again for the second.
        EXPECT_NE(first.get(), second.get());
    });
}

TEST_F(SharedWindowsTest, APopupBarredWhileTheDriveRunsClosesAtItsStartAndOpensOnlyAfterItsStop)
{
    TestPopup* allowed = nullptr;
    onWindowThread([&] {
        // The constructor argument says whether the popup may be open while the drive runs: false
        // bars it, true allows it.
        popup = new TestPopup(false);
        allowed = new TestPopup(true);
        // The popup's own parameter set; the caller holds the model.
        MMU::CRcPtr<UIF::CUIFValueModel> language(popup->getParameterCB(138));
        EXPECT_FALSE(language.isNull());
    });
    // Announces a stopped drive before the first toggle, so both popups start from a known drive
    // state.
    drive(false);
    const auto toggle = [&](TestPopup* p) { onWindowThread([&] { p->execute(0.0f); }); };
    const auto shown = [&](TestPopup* p) {
        bool result = false;
        onWindowThread([&] { result = p->isShown(); });
        return result;
    };
    toggle(popup);
    toggle(allowed);
    EXPECT_TRUE(shown(popup));
    drive(true);
    EXPECT_FALSE(shown(popup));
    EXPECT_TRUE(shown(allowed)) << "allowed while the drive runs";
    // This toggle is dropped, not kept for later. Had it been remembered, the popup would open at
    // the drive's stop and the next toggle would close it instead of showing it.
    toggle(popup);
    EXPECT_FALSE(shown(popup)) << "barred until the drive stops";
    drive(false);
    toggle(popup);
    EXPECT_TRUE(shown(popup));
    toggle(popup);
    EXPECT_FALSE(shown(popup));
    onWindowThread([&] { allowed->hide(); });  // closes it and lets it go
    // Three closes in all: the barred popup at the drive's start, its last toggle, and the hide of
    // the allowed one.
    EXPECT_TRUE(eventually([&] { return closeRequests() == 3; }));
}

TEST(WelcomeTest, TheStatusKeepsDebugAgainstStartingAndTheDebugTextSetsIt)
{
    struct Welcome : UICUtil::IUIWinWelcome {
        void close() override {}
    } welcome;
    struct Counter : UIF::CUIFModelCB {
        void onModelChanged() override { ++count; }
        int count = 0;
    } status, text;
    welcome.getModelAppStatus()->attach(&status);
    welcome.getModelStatusText()->attach(&text);
    EXPECT_EQ(welcome.getModelAppStatus()->getMax(), 4.0f);
    EXPECT_NE(welcome.getActionEnterInitialMode(), nullptr);
    struct Case {
        std::int32_t set;
        std::int32_t status;
        int notifications;
    };
    // One object runs through all the cases, so the notification counts add up. 1 is set and
    // notifies, and 1 again changes nothing. 4 brings the count to 2, and then 1 and 0 both leave
    // the status at 4 without a notification. 3 does replace 4, and 4 and 2 follow, which ends the
    // count at 5.
    for (const Case& c : {Case{1, 1, 1}, Case{1, 1, 1}, Case{4, 4, 2}, Case{1, 4, 2}, Case{0, 4, 2}, Case{3, 3, 3}, Case{4, 4, 4},
                          Case{2, 2, 5}}) {
        welcome.setAppStatus(c.set);
        EXPECT_EQ(welcome.getAppStatus(), c.status) << c.set;
        EXPECT_EQ(welcome.getModelAppStatus()->getValue(), float(c.status));
        EXPECT_EQ(status.count, c.notifications) << c.set;
    }
    // Accepted this time because the status is 2, not 4; it gives the debug text a starting point
    // it can change.
    welcome.setAppStatus(0);
    welcome.setStatusText("debug");
    // The comparison is case-sensitive: "debug" is stored as a text but leaves the status at 0.
    EXPECT_EQ(welcome.getAppStatus(), 0);
    welcome.setStatusText("DEBUG");
    EXPECT_EQ(welcome.getAppStatus(), 4);
    welcome.setStatusText(nullptr);
    // A null text keeps the previous one.
    EXPECT_STREQ(welcome.getStatusText(), "DEBUG");
    EXPECT_STREQ(welcome.getModelStatusText()->getValueTextProvider()->getText(), "DEBUG");
    const std::string longText(150, 'x');
    welcome.setStatusText(longText.c_str());
    // The stored text holds 99 characters at most, so 150 are cut to the first 99.
    EXPECT_EQ(std::string(welcome.getStatusText()), std::string(99, 'x'));
    // Equals the number of setStatusText calls since the attach: "debug", "DEBUG", null and the
    // long text.
    EXPECT_EQ(text.count, 4);
    // The counters are declared after welcome and so are destroyed before it; detaching keeps its
    // models from pointing to objects that are gone.
    welcome.getModelAppStatus()->detach(&status);
    welcome.getModelStatusText()->detach(&text);
}
