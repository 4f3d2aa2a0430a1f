// The main UI's windows built from their tables, over the fixture pictures, the shipped fonts
// and the display's visual styles, on the UI worker of a system with the bus (no machine
// controller) on the stepped tick: the system-mode cards and machine-state pages, the welcome
// cards and the debug sequence, the clock popup, context help, the real stitch view and the stop
// action; goldens are whole 480 x 272 dumps; pen events go through the kit's queue.
#include "ui/UICUtil/KeyFunctionTesting.h"

#include <filesystem>

#include "framework/TCSI/CObservableValue.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/TCSI/CTraceChannel.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "support/BuildPaths.h"
#include "support/GoldenImage.h"
#include "support/HeapInUse.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"
#include "ui/UICZorva/CUIActionContextHelp.h"
#include "ui/UICZorva/CUIActionStopUSC.h"
#include "ui/UICZorva/CUIRealStitchView.h"
#include "ui/UICZorva/CUIWinClock.h"
#include "ui/UICZorva/CUIWinSystemMode.h"
#include "ui/UICZorva/CUIWinWelcome.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/WindowKitTesting.h"
#include "ui/UICZorva/screens/ScreenTesting.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFContextHelpDialog.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFPendingArea.h"

using namespace key_function_testing;
using PARI::CParameter;
using PARI::CVariant;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 272;
// Compared with what pixel() returns, so it holds colour bits alone: pixel() masks the dump with
// PegRGBMask first.
constexpr COLORVAL kDotBlue = 0x0000FF;

// The bus messages that ask for the initial mode.
class InitialModes : public MSBI::CMsgHandler {
public:
    InitialModes() { setAccepting(13, true); }
    std::string getName() const override { return "TEST"; }
    void onMsgEnterInitialMode(const MSBI::CMsgEnterInitialMode&) override { ++count; }
    // Atomic because the test body reads it from its own thread, without going through the tst
    // worker that subscribed the handler.
    std::atomic<int> count{0};
};

// The mode requests, stop requests and save requests the windows send.
class Requests : public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver,
                 public VFMI::CMsgVFMVirtualFunction::CMsgVFMVirtualFunctionReceiver,
                 public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver {
public:
    void receive(const MACI::CMsgMACChangeSystemMode& m) override
    {
        // The one mutex covers both lists: the test body polls and empties them from its own
        // thread while messages may still be arriving.
        std::lock_guard lock(mutex);
        modes.emplace_back(m.getRunMode(), m.getSubMode());
    }
    void receive(const VFMI::CMsgVFMVirtualFunction& m) override
    {
        std::lock_guard lock(mutex);
        functions.push_back(m.getFunctionId());
    }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { ++saves; }
    std::vector<std::pair<std::int32_t, std::int32_t>> takeModes()
    {
        std::lock_guard lock(mutex);
        // Hands the list out and leaves it empty, so a later wait counts only newer requests.
        // After page 0 has taken {0, 0} and {2, 0}, page 1 must bring two more to reach 2 again.
        return std::exchange(modes, {});
    }
    // Looks without emptying, so that within() can poll it; the test takes the list once the count
    // is reached.
    std::size_t modeCount()
    {
        std::lock_guard lock(mutex);
        return modes.size();
    }
    std::size_t functionCount()
    {
        std::lock_guard lock(mutex);
        return functions.size();
    }
    std::vector<std::int32_t> takeFunctions()
    {
        std::lock_guard lock(mutex);
        return std::exchange(functions, {});
    }
    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::int32_t>> modes;
    std::vector<std::int32_t> functions;
    std::atomic<int> saves{0};
};

// Lets makeOn create the sender on the tst worker. The stop test sends true through it for a held
// circuit and false for a released one.
struct ShaftSecurity {
    USSI::CMsgUSSSet::CMsgUSSSetSender set;
};

// A reactive as the observables admin lists it: thread id, class name, state class.
class ListedReactive : public TCSI::IObservable {
public:
    // The admin lists the bare pointer, so the destructor has to take it out again, and the admin
    // must still be there when this object goes.
    ListedReactive() { TCSI::CObservablesAdmin::instance().addReactive(this); }
    ~ListedReactive() override { TCSI::CObservablesAdmin::instance().removeReactive(this); }
    void write(BTI::ITypedWriter& writer) override
    {
        // Constant values, so that a listing of this reactive is the same in each run.
        writer.writeULong(7);
        writer.writeCString("ui_testing::CFeeder");
        writer.writeCString("ui_testing::CFeeder_Idle");
    }
};

// The observables of a test, in a list of their own: what earlier tests of the process left
// listed (values made on first use and kept) goes with the list they were in.
struct KnownObservables {
    // The first create makes sure there is an admin to destroy, whether or not an earlier test
    // left one; the second gives the empty list that this test fills.
    static void freshAdmin()
    {
        TCSI::CObservablesAdmin::create();
        TCSI::CObservablesAdmin::destroy();
        TCSI::CObservablesAdmin::create();
    }
    // Declared first because the three values below take it in their constructors. Members are
    // destroyed in reverse order, so it also outlives them.
    TCSI::CTraceChannel channel{"TSTPAGE", TCSI::Level::Error};
    TCSI::CObservableLong stitches{"TST-Stitches", channel, 1250};
    TCSI::CObservableFloat ratio{"TST-Ratio", channel, 0.75f};
    TCSI::CObservableBool threaded{"TST-Threaded", channel, true};
    ListedReactive feeder;
};

// Depth first, the thing itself before its children, and the first match wins. A null thing gives
// null. It walks the live tree, so call it on the UI worker.
template <class T>
T* findIn(PegThing* thing)
{
    if (thing == nullptr) return nullptr;
    if (auto* found = dynamic_cast<T*>(thing)) return found;
    for (PegThing* child = thing->First(); child != nullptr; child = child->Next()) {
        if (T* found = findIn<T>(child)) return found;
    }
    return nullptr;
}

// The test body runs on its own thread, the windows live on the ui worker and the bus side on the
// tst worker. Window objects are touched only inside ui.run. The helpers ending in Here expect to
// be on the ui worker already; settle() and ticks() are their counterparts for the test thread.
class MainWindowsTest : public KeyFunctionTest, protected window_kit_testing::WindowKit {
protected:
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        UICZorva::CVX2Fonts::resetSlots();
        // Must come before KnownObservables is made, since its members enter themselves in the
        // admin that exists at that moment.
        KnownObservables::freshAdmin();
        observables = std::make_unique<KnownObservables>();
        startWith({});
        copyKitFiles(root);
        // Without options copy_file throws when the target exists, so neither the root nor
        // copyKitFiles may bring this archive along. The files are in place before kitUp, the last
        // step.
        fs::copy_file(fs::path(QEL_SHIPPED_DATA_DIR) / "ui_language_english.zip", root / "ui_language_english.zip");
        initialModes = std::make_unique<InitialModes>();
        // Subscribed on the tst worker, and unsubscribed there again in TearDown.
        tst.run([&] { initialModes->subscribe(5); });
        requests = &makeOn<Requests>(tst);
        security = &makeOn<ShaftSecurity>(tst);
        // Collects the change requests for 259, the parameter whose text the welcome window shows.
        // Made and deleted on the tst worker.
        tst.run([&] { changes = new uici_testing::ChangeProbe({259}); });
        ui.run([&] { kitUp(); });
    }
    void TearDown() override
    {
        // The order matters: windows close first, then the queue is served, then the test's own
        // things leave the presentation manager, and the kit they all stand on goes last. A test
        // that made no window leaves null, which delete ignores; the clock needs its check because
        // a method is called on it.
        ui.run([&] {
            delete systemMode;
            delete welcome;
            if (clock != nullptr) clock->hide();
            UIF::CUIFContextHelpDialog::closeOpen();
            // Serves what the closing windows have queued before the things below them are
            // deleted.
            settleHere();
            for (PegThing* thing : shown) {
                // Taken off the manager before the delete, so that its list of children never
                // holds a dead thing.
                presentation.Remove(thing, false);
                delete thing;
            }
            settleHere();
            PegThing::DeleteDestroyed();
            kitDown();
        });
        tst.run([&] {
            // The handler leaves the bus here, but the object itself lives until the base TearDown
            // is through.
            initialModes->unsubscribe();
            delete changes;
        });
        UICZorva::CVX2Fonts::resetSlots();
        KeyFunctionTest::TearDown();
        initialModes.reset();
        // Before the admin is destroyed, because the destructor of ListedReactive still calls it.
        observables.reset();
        TCSI::CObservablesAdmin::destroy();
    }

    // For the test thread. Code already inside a ui.run block calls settleHere itself.
    void settle()
    {
        ui.run([&] { settleHere(); });
    }
    void post(std::uint16_t type, int x, int y, std::int32_t data)
    {
        // The message names no target, only a point. Push and settling share one run on the
        // worker, so the event has been handled when post returns.
        ui.run([&] {
            PegMessage mesg(type, nullptr);
            mesg.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
            mesg.lData = data;
            queue.Push(mesg);
            settleHere();
        });
    }
    void tap(int x, int y)
    {
        // Each post settles by itself, so the press has taken full effect before the release is
        // queued.
        post(PM_LBUTTONDOWN, x, y, 1);
        post(PM_LBUTTONUP, x, y, 0);
    }
    // Display timer ticks.
    void ticks(int n)
    {
        ui.run([&] { ticksHere(n); });
    }
    // The display drawn anew (or a band of rows of it) against the golden picture.
    ::testing::AssertionResult matchesGolden(const std::string& name, int top = 0, int height = kHeight)
    {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        // Settles and redraws everything first, so the picture does not depend on which parts were
        // drawn last. A band is compared from its first row: top 230 with height 42 covers rows
        // 230 to 271, the bottom of the display.
        ui.run([&] {
            settleHere();
            presentation.Redraw(presentation.mReal);
            result = testing_support::matchesGolden(screen.GetDrawingRow(top), kWidth, height, kWidth,
                                                    testing_support::goldenFile("ui/UICZorva", name));
        });
        return result;
    }
    // Reads what is drawn at the moment and neither settles nor redraws, so the caller has to do
    // that where it matters.
    COLORVAL pixel(int x, int y)
    {
        COLORVAL value = 0;
        ui.run([&] { value = screen.GetDrawingRow(y)[x] & PegRGBMask; });
        return value;
    }
    void announce(std::int32_t id, CVariant* value)
    {
        // A null-free path from test to window: the parameter wraps the value, is sent from the
        // tst worker, and the flush below lets the UI worker take it before announce returns.
        MMU::CRcPtr<CParameter> parameter(new CParameter(id, value));
        tst.run([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(parameter);
        });
        // Takes the announcement but does not settle the drawing; a test that looks at pixels
        // afterwards calls settle() itself.
        ui.flush();
    }
    // The system-mode window with the flags the main application sets.
    void makeSystemMode()
    {
        ui.run([&] {
            systemMode = new UICZorva::CUIWinSystemMode;
            for (std::int32_t subMode : {145, 146, 151, 152, 158, 159, 104}) systemMode->setSubModeFlag(subMode, true);
        });
    }
    // The window's own model, not the mode the machine announced: after mode(0, 151) and key 600
    // it reads 170.
    float subMode()
    {
        float value = 0;
        ui.run([&] { value = systemMode->getModelSubMode()->getValue(); });
        return value;
    }
    bool systemModeShown()
    {
        bool shown = false;
        ui.run([&] { shown = systemMode->getShownRoot() != nullptr; });
        return shown;
    }
    void makeWelcome(std::int32_t status)
    {
        ui.run([&] {
            welcome = new UICZorva::CUIWinWelcome;
            welcome->setAppStatus(status);
            welcome->showOn(&presentation);
            settleHere();
        });
    }
    // The card the debug sequence shows.
    float debugCard()
    {
        // Stays -1 when the content has no card deck named "sequence", which no expected card
        // number equals.
        float value = -1;
        ui.run([&] {
            auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(welcome->getContent().find("sequence"));
            if (deck != nullptr) value = deck->getModel()->getValue();
        });
        return value;
    }
    template <class Condition>
    bool within(Condition condition)
    {
        // Each try first lets the UI worker finish its queue and then checks the condition on the
        // test thread.
        return eventually([&] {
            ui.flush();
            return condition();
        });
    }

    std::unique_ptr<KnownObservables> observables;
    std::unique_ptr<InitialModes> initialModes;
    // This and security come from makeOn, so TearDown does not delete them, unlike the raw
    // pointers below that the tests fill with new.
    Requests* requests = nullptr;
    ShaftSecurity* security = nullptr;
    uici_testing::ChangeProbe* changes = nullptr;
    UICZorva::CUIWinSystemMode* systemMode = nullptr;
    UICZorva::CUIWinWelcome* welcome = nullptr;
    UICZorva::CUIWinClock* clock = nullptr;
    // Things the test put on the presentation manager.
    std::vector<PegThing*> shown;
};

}  // namespace

TEST_F(MainWindowsTest, TheCardsOfTheFlaggedSubModesMatchTheirGoldensAndAnUnflaggedModeClosesThem)
{
    makeSystemMode();
    EXPECT_FALSE(systemModeShown());
    struct Card {
        std::int32_t subMode;
        const char* golden;
    };
    // 145 and 159 are flagged but share one golden without a card, so being flagged is enough to
    // open the window. 104 comes last because the dot checks below need its card on the display.
    for (const Card& c : {Card{151, "system-mode-151"}, Card{146, "system-mode-146"}, Card{158, "system-mode-158"},
                          Card{145, "system-mode-no-card"}, Card{159, "system-mode-no-card"}, Card{104, "system-mode-104"}}) {
        mode(0, c.subMode);
        EXPECT_TRUE(systemModeShown()) << c.subMode;
        EXPECT_TRUE(matchesGolden(c.golden)) << c.subMode;
    }
    // The update card's dot: at the strip's left end, 16 ticks later at its right end (its id
    // lets it glide there meanwhile), 16 ticks later back at the left.
    const auto dotAt = [&](int x) { return pixel(206 + x + 6, 126 + 6) == kDotBlue; };
    // dotAt(0) looks at pixel (212, 132) and dotAt(47) at (259, 132). Both ends are checked each
    // time, so a dot that was drawn anew but not erased fails as well.
    EXPECT_TRUE(dotAt(0));
    EXPECT_FALSE(dotAt(47));
    ticks(16);
    EXPECT_TRUE(dotAt(47)) << "16 ticks";
    EXPECT_FALSE(dotAt(0));
    ticks(16);
    EXPECT_TRUE(dotAt(0)) << "32 ticks";
    EXPECT_FALSE(dotAt(47));

    // Kept as a pointer to compare: going from 104 to 152, both flagged, must leave the same tree
    // standing.
    PegThing* root = nullptr;
    ui.run([&] { root = systemMode->getShownRoot(); });
    mode(0, 152);
    ui.run([&] { EXPECT_EQ(systemMode->getShownRoot(), root) << "an open window is not built again"; });
    // 0 is not among the flagged sub-modes, so this closes the window.
    mode(0, 0);
    settle();
    EXPECT_FALSE(systemModeShown());
}

TEST_F(MainWindowsTest, TheMachineStatePagesMatchTheirGoldensAndKeysAndTouchesMoveBetweenThem)
{
    makeSystemMode();
    // Over a sub-mode's card key 600 shows the pages; esc goes back to the card.
    mode(0, 151);
    key(600, true);
    key(600, false);
    EXPECT_EQ(subMode(), 170.0f);
    // The observables above it are the test's own.
    EXPECT_TRUE(matchesGolden("machine-state-0"));
    // The bottom 42 rows alone, against a golden of their own.
    EXPECT_TRUE(matchesGolden("machine-state-0-bar", 230, 42));
    // The esc key, at (445, 251): the sub-mode returns from 170 to the 151 of the card beneath.
    tap(415 + 30, 230 + 3 + 18);
    EXPECT_EQ(subMode(), 151.0f);
    EXPECT_TRUE(systemModeShown());
    mode(0, 0);
    settle();
    EXPECT_FALSE(systemModeShown());

    // Without a sub-mode key 600 opens and closes the pages.
    key(600, true);
    key(600, false);
    EXPECT_TRUE(systemModeShown());
    // On each page SEW asks for Sewing (0, 0) and SRC for Service (2, 0); the window waits for
    // the machine.
    const auto sewAndSrc = [&](const char* page) {
        // SEW at (24, 251), then SRC at (67, 251).
        tap(5 + 19, 230 + 3 + 18);
        tap(48 + 19, 230 + 3 + 18);
        // Waits for at least two requests and then compares the whole list, so a wrong order or a
        // surplus request already received fails too.
        EXPECT_TRUE(within([&] { return requests->modeCount() >= 2; })) << page;
        EXPECT_EQ(requests->takeModes(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {2, 0}})) << page;
        EXPECT_TRUE(systemModeShown()) << page;
    };
    sewAndSrc("page 0");
    // The key at (251, 251) goes one page on, here from 0 to 1 and further down from 1 to 2.
    tap(221 + 30, 230 + 3 + 18);
    EXPECT_TRUE(matchesGolden("machine-state-1"));
    sewAndSrc("page 1");
    tap(221 + 30, 230 + 3 + 18);
    EXPECT_TRUE(matchesGolden("machine-state-2"));
    sewAndSrc("page 2");
    tap(156 + 30, 230 + 3 + 18);
    key(600, true);
    key(600, false);
    settle();
    EXPECT_FALSE(systemModeShown());
}

TEST_F(MainWindowsTest, StatusOneShowsTheLogoNeedleAndWelcomeTextAndATouchThereEntersTheInitialMode)
{
    // Announced before the window exists, so it has to pick up values that were sent earlier.
    announce(212, new CVariant(std::vector<std::string>{"80", "90"}));
    announce(378, new CVariant(std::string("90")));
    announce(380, new CVariant(std::int32_t(90)));
    announce(259, new CVariant(std::string("Hello")));
    makeWelcome(1);
    EXPECT_TRUE(matchesGolden("welcome-1"));
    // Lets the UI worker finish, so that a request sent without a touch has a chance to show
    // before the count is read.
    ui.flush();
    EXPECT_EQ(initialModes->count.load(), 0) << "without a touch the machine goes on by itself";
    tap(240, 136);
    EXPECT_TRUE(within([&] { return initialModes->count.load() == 1; }));

    // Status 3 leaves the window to the screens below; 1 does not bring it back over 3.
    ui.run([&] {
        // Two separate states: with status 3 the window no longer counts as in the window, yet it
        // remains shown until close.
        welcome->setAppStatus(3);
        EXPECT_FALSE(welcome->isInWindow());
        EXPECT_TRUE(welcome->isShown());
        PegThing* root = welcome->getContent().getRoot();
        welcome->showOn(&presentation);
        EXPECT_EQ(welcome->getContent().getRoot(), root) << "shown once";
        welcome->close();
        EXPECT_FALSE(welcome->isShown());
        // A second close on a closed window must do nothing, and showing must still work after it.
        welcome->close();
        welcome->showOn(&presentation);
        EXPECT_TRUE(welcome->isShown()) << "a fresh tree after close";
        EXPECT_NE(welcome->getContent().getRoot(), root);
    });
}

TEST_F(MainWindowsTest, TheDebugSequenceAdvancesEveryThreeSecondsAndItsTouchesClearTheTextAndEnterTheInitialMode)
{
    makeWelcome(1);
    // The text alone moves the status from 1 to 4 and starts the sequence.
    ui.run([&] { welcome->setStatusText("DEBUG"); });
    EXPECT_EQ(welcome->getAppStatus(), 4);
    EXPECT_TRUE(matchesGolden("welcome-debug-0s"));
    // One tick short of the change. 60 ticks make the three seconds of a card, so a tick stands
    // for 50 ms.
    ticks(59);
    EXPECT_EQ(debugCard(), 0.0f);
    ticks(1);
    EXPECT_TRUE(matchesGolden("welcome-debug-3s"));
    tap(240, 136);
    // The change request and the save arrive at two different receivers, so both are awaited.
    EXPECT_TRUE(within([&] { return changes->requests().size() == 1 && requests->saves.load() == 1; }));
    ASSERT_EQ(changes->requests().size(), 1u);
    const CVariant* text = changes->requests()[0]->getValue(CParameter::Temp, true);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "") << "the welcome text is cleared, then the settings are saved";
    ticks(60);
    EXPECT_TRUE(matchesGolden("welcome-debug-6s"));
    // Time for two more cards if there were any; the deck holds at 2.
    ticks(120);
    EXPECT_EQ(debugCard(), 2.0f) << "it stays on the last card";
    EXPECT_EQ(initialModes->count.load(), 0);
    tap(240, 136);
    EXPECT_TRUE(within([&] { return initialModes->count.load() == 1; }));
    // Still the one save from the earlier touch: touching the last card enters the initial mode
    // and saves nothing.
    EXPECT_EQ(requests->saves.load(), 1);

    // The status stays 4 against 1; a new tree starts on the confirmation, whose touch goes to
    // "Starting...".
    ui.run([&] {
        welcome->setAppStatus(1);
        EXPECT_EQ(welcome->getAppStatus(), 4);
        welcome->close();
        welcome->showOn(&presentation);
    });
    EXPECT_EQ(debugCard(), 0.0f);
    // The touch jumps from card 0 to card 2. Card 1, whose touch asked for the change and the
    // save, is passed over, so the request count stays at 1.
    tap(240, 136);
    EXPECT_EQ(debugCard(), 2.0f);
    EXPECT_EQ(changes->requests().size(), 1u) << "no script on the way";
}

TEST_F(MainWindowsTest, TheClockPopupShowsItsPlaceholderFromTheDisplaysCorner)
{
    ui.run([&] {
        clock = new UICZorva::CUIWinClock;
        // The same call toggles: it opens the popup here and closes it further down.
        clock->execute(0.0f);
        EXPECT_TRUE(clock->isShown());
    });
    EXPECT_TRUE(matchesGolden("clock-popup"));
    ui.run([&] {
        clock->execute(0.0f);
        EXPECT_FALSE(clock->isShown());
    });
}

TEST_F(MainWindowsTest, TheHelpKeyOpensTheOverlayATouchShowsThePageOfTheTopicAndTheKeyClosesIt)
{
    // A screen with one key whose topic is written without the page's extension.
    ui.run([&] {
        // The panel fills the display and the key covers x 100 to 159 and y 100 to 139. The touch
        // at (120, 110) hits the key; (400, 20) hits only the panel, which has no topic, and leads
        // to w4724.htm.
        auto* panel = new UIF::CUIFPanel(0, 0, kWidth, kHeight, 0, 0);
        auto* key = new UIF::CUIFPanel(100, 100, 60, 40, 0, 0);
        key->setHelpTopic("w0326");
        panel->Add(key, false);
        presentation.Add(panel, false);
        shown.push_back(panel);
    });
    MMU::CRcPtr<UICZorva::CUIActionContextHelp> help(new UICZorva::CUIActionContextHelp);
    // Looks the panel up afresh on each call, since the dialog is a new one after each opening.
    // Null when no dialog is open or it has no page yet; call it inside ui.run.
    const auto page = [&] {
        UIF::CUIFContextHelpDialog* dialog = UIF::CUIFContextHelpDialog::getOpen();
        return dialog != nullptr ? findIn<UIF::CUIFHTMLPanel>(dialog) : nullptr;
    };
    struct Case {
        int x, y;
        const char* page;
    };
    for (const Case& c : {Case{400, 20, "w4724.htm"}, Case{120, 110, "w0326.htm"}}) {
        ui.run([&] { help->execute(0.0f); });
        settle();
        ui.run([&] { EXPECT_NE(UIF::CUIFContextHelpDialog::getOpen(), nullptr); });
        if (c.x == 400) {
            EXPECT_TRUE(matchesGolden("help-overlay"));
        }
        tap(c.x, c.y);
        ui.run([&] {
            UIF::CUIFHTMLPanel* html = page();
            // A failed ASSERT leaves only this lambda; the test goes on with the lines after it.
            ASSERT_NE(html, nullptr);
            EXPECT_EQ(html->getPageName(), c.page);
            EXPECT_NE(html->getPage(), nullptr) << c.page << " is shipped";
        });
        ui.run([&] { help->execute(0.0f); });
        settle();
        ui.run([&] { EXPECT_EQ(UIF::CUIFContextHelpDialog::getOpen(), nullptr) << "the key again closes it"; });
    }

    // Next and previous walk the page history.
    ui.run([&] { help->execute(0.0f); });
    settle();
    tap(120, 110);
    // Gives the history two entries, w0326.htm and then w0219.htm, for the two keys below to walk.
    ui.run([&] { page()->loadPage("w0219.htm", true); });
    settle();
    // Previous is touched at (449, 187), next at (449, 242) and close at (449, 29).
    tap(423 + 26, 161 + 26);
    ui.run([&] { EXPECT_EQ(page()->getPageName(), "w0326.htm"); });
    tap(423 + 26, 216 + 26);
    ui.run([&] { EXPECT_EQ(page()->getPageName(), "w0219.htm"); });
    tap(423 + 26, 3 + 26);
    settle();
    ui.run([&] { EXPECT_EQ(UIF::CUIFContextHelpDialog::getOpen(), nullptr) << "closed by its close key"; });
}

TEST_F(MainWindowsTest, TheRealStitchViewPaintsTwoBandsMoreThanTheStitchesPerInch)
{
    MMU::CRcPtr<UICZorva::CUIRealStitchView> view;
    ui.run([&] {
        view = new UICZorva::CUIRealStitchView;
        auto* black = new UIF::CUIFPanel(0, 0, kWidth, kHeight, 0, 0);
        auto* aspect = new UIF::CUIFVisualAspect(0);
        aspect->fillColor().setRGB(0, 0, 0);
        aspect->frameStyle() = 1;
        black->setAspect(aspect);
        // Covers x 10 to 69 and y 20 to 159. Twelve bands of 11 rows need 132 of its 140 rows, so
        // none is cut off.
        auto* bands = new UIF::CUIFPanel(10, 20, 60, 140, view.get(), 0, 0);
        // The model's picture in the content place, as a look "content (model)" sets it.
        auto* content = new UIF::CUIFVisualAspect(0);
        content->frameStyle() = 1;
        content->contentBitmap();
        bands->setAspect(content);
        black->Add(bands, false);
        presentation.Add(black, false);
        shown.push_back(black);
    });
    settle();
    EXPECT_EQ(pixel(40, 20), 0u) << "without 646 nothing";
    // 10 stitches per inch give 10 + 2 = 12 bands.
    announce(646, new CVariant(std::int32_t(10)));
    settle();
    ui.run([&] { presentation.Redraw(presentation.mReal); });
    // White over black with alpha a leaves 255 - a in each channel.
    const int alphas[] = {0, 18, 36, 55, 73, 91, 110, 128, 146, 165, 183, 201};
    for (int band = 0; band < 12; ++band) {
        // Band 1 has alpha 18: 255 - 18 = 237, or 0xED, and the factor copies it into the three
        // channels as 0xEDEDED.
        const COLORVAL grey = COLORVAL(255 - alphas[band]) * 0x010101u;
        for (int row = 0; row < 11; ++row) {
            // Of a band's 11 rows the first 8 are painted and the last 3 show the black panel.
            // Columns 10 and 69, the panel's outermost, show that the paint spans its full width.
            const COLORVAL expected = row < 8 ? grey : 0u;
            EXPECT_EQ(pixel(10, 20 + band * 11 + row), expected) << "band " << band << " row " << row;
            EXPECT_EQ(pixel(69, 20 + band * 11 + row), expected) << "band " << band << " row " << row;
        }
    }
    EXPECT_EQ(pixel(40, 20 + 132), 0u) << "below the last band";
    announce(646, new CVariant(std::int32_t(0)));
    settle();
    EXPECT_EQ(pixel(40, 20), 0u) << "0 draws nothing";
}

TEST_F(MainWindowsTest, TheStopActionStopsTheRunControlFirstAndDropsTheActionAfterFifteenLooks)
{
    // Raised for the trace line counted at the end, and reset after it.
    UICZorva::traceChannel().setLevel(TCSI::Level::Info);
    struct Case {
        const char* name;
        int holdTicks;  // 10 ms ticks the circuit stays held after the run; -1 for ever
        bool runs;
    };
    for (const Case& c : {Case{"free", 0, true}, Case{"held 300 ms", 30, true}, Case{"held for ever", -1, false}}) {
        SCOPED_TRACE(c.name);
        MMU::CRcPtr<UICZorva::CUIActionStopUSC> stop;
        NamedAction* wrapped = action(c.name);
        ui.run([&] { stop = new UICZorva::CUIActionStopUSC(wrapped); });
        // Both 30 and -1 count as held. The flush that follows lets the UI worker learn the state
        // before the action runs and decides on it.
        tst.run([&] { security->set.send(c.holdTicks != 0); });
        ui.flush();
        ui.run([&] { stop->execute(0.0f); });
        if (c.holdTicks == 0) {
            EXPECT_EQ(journal.take(), std::vector<std::string>{c.name}) << "at once";
            EXPECT_TRUE(requests->takeFunctions().empty());
            ui.run([&] { stop = nullptr; });
            continue;
        }
        EXPECT_TRUE(within([&] { return requests->functionCount() > 0; }));
        EXPECT_EQ(requests->takeFunctions(), std::vector<std::int32_t>{34});
        // For ever is played as 1500 ticks of 10 ms, 15 seconds, ten times the 1500 ms after which
        // the action gives up.
        const int held = c.holdTicks > 0 ? c.holdTicks : 1500;
        for (int t = 0; t < held; ++t) {
            advance(1);
            ui.flush();  // the window thread serves other events meanwhile
        }
        EXPECT_TRUE(journal.take().empty()) << "nothing while held";
        if (c.holdTicks > 0) tst.run([&] { security->set.send(false); });
        // Fifteen looks in 1500 ms are 100 ms apart, so 11 ticks, 110 ms, are sure to contain the
        // next look after the release.
        advance(11);
        ui.flush();
        EXPECT_EQ(journal.take(), c.runs ? std::vector<std::string>{c.name} : std::vector<std::string>{});
        advance(200);
        EXPECT_TRUE(journal.take().empty()) << "once";
        ui.run([&] { EXPECT_FALSE(stop->isWaiting()); });
        ui.run([&] { stop = nullptr; });
    }
    // Only the case held for ever runs into the limit, so the line appears once for all three
    // cases.
    EXPECT_EQ(countLines("UICW6", "CUIActionStopUSC: the run control did not stop within 1500 ms"), 1);
    // The last case never released the circuit.
    tst.run([&] { security->set.send(false); });
    UICZorva::traceChannel().resetLevel();
}

TEST_F(MainWindowsTest, AHundredShowingsOfEachWindowLeaveNothingBehind)
{
    makeSystemMode();
    ui.run([&] { clock = new UICZorva::CUIWinClock; });
    MMU::CRcPtr<UICZorva::CUIActionContextHelp> help(new UICZorva::CUIActionContextHelp);
    makeWelcome(1);
    // Ends in the state it began in: system mode, clock and help closed, welcome shown. That makes
    // the figures before and after comparable.
    const auto cycle = [&] {
        mode(0, 151);
        key(600, true);
        key(600, false);
        mode(0, 0);
        ui.run([&] {
            welcome->close();
            welcome->showOn(&presentation);
            // Clock and help are each executed twice, to open and to close, with the queue served
            // in between so that they really get built and drawn.
            clock->execute(0.0f);
            settleHere();
            clock->execute(0.0f);
            help->execute(0.0f);
            settleHere();
            help->execute(0.0f);
        });
        settle();
    };
    // The pools and caches of the first showings grow to what they keep.
    for (int i = 0; i < 20; ++i) cycle();
    std::size_t smallBefore = 0;
    std::size_t heapBefore = 0;
    ui.run([&] {
        smallBefore = screen_testing::liveSmallObjects();
        heapBefore = testing_support::heapInUse();
    });
    // The heap may grow by 65536 bytes over these 100 rounds, so a steady loss of more than about
    // 655 bytes a round fails. The count of small objects must match exactly.
    for (int i = 0; i < 100; ++i) cycle();
    ui.run([&] {
        EXPECT_EQ(screen_testing::liveSmallObjects(), smallBefore);
        // The allocator's bookkeeping and what other parts of the process keep (trace records,
        // caches) move a little; a tree left behind each cycle is tens of KB a hundred times.
        EXPECT_LT(testing_support::heapInUse(), heapBefore + 64 * 1024);
    });
}
