// The machine-settings deck of the setup window: the tiles that reset an inner deck before they
// show it, the language list over generated archives, the version page, the dealer lines, the
// trace log, the service deck and the three operation pages against a stub of the machine.
#include "ui/UICZorva/SetupWindowTesting.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <filesystem>
#include <functional>
#include <mutex>

#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICSrc/ServiceTesting.h"
#include "ui/UICUtil/CUITraceLog.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFList.h"

namespace {

using setup_testing::CParameter;
using setup_testing::CVariant;
using setup_testing::SetupWindowTest;

// Tile centres.
constexpr int kMachineTile[] = {240, 208};  // w5243 on the matrix
constexpr int kLanguageTile[] = {90, 100};
constexpr int kInfoTile[] = {390, 208};
// The same point as kMachineTile, and kUpdateTile repeats kLanguageTile: the tiles sit on
// different cards, so the card shown at the moment decides which one a tap hits.
constexpr int kServiceTile[] = {240, 208};
constexpr int kUpdateTile[] = {90, 100};

// Answers every box with the result, after setting the parameter's text.
class DealerBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    explicit DealerBoxes(std::int32_t result) : m_result(result) {}
    std::int32_t execute(std::int32_t kind, const char*, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        // A box asked for without a parameter is recorded with id -1, so a test can tell it from
        // one that edits a setting.
        shown.emplace_back(kind, parameter ? parameter->getId() : -1);
        // The text is set whatever the result, so with a result of 1 a caller has a new text at
        // hand and must still drop it.
        if (parameter) parameter->setTemp(new PARI::CVariant(std::string("Dealer Ltd")));
        return m_result;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> shown;

private:
    std::int32_t m_result;
};

// Writes "name=value" into the log on each change of the model.
class ValueLog : public UIF::CUIFModelCB {
public:
    // Attaches itself to the model, so it has to be built and destroyed on the UI worker while the
    // model lives; the log is held by reference and must outlive it.
    ValueLog(UIF::CUIFValueModel* model, std::string name, std::vector<std::string>& log)
        : m_model(model), m_name(std::move(name)), m_log(log)
    {
        model->attach(this);
    }
    ~ValueLog() override { m_model->detach(this); }
    // The value is cut to a whole number, which suits deck models: card 6 of the menu deck is
    // logged as "menu=6".
    void onModelChanged() override { m_log.push_back(m_name + "=" + std::to_string(int(m_model->getValue()))); }

private:
    UIF::CUIFValueModel* m_model;
    std::string m_name;
    std::vector<std::string>& m_log;
};

class SetupMachinePagesTest : public SetupWindowTest {
protected:
    // Builds on the window of the base fixture: the probe for parameters 138 and 284, the stub
    // that takes the machine's commands, then the two operation models, which must be initialised
    // before respond() can reach them.
    void SetUp() override
    {
        SetupWindowTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before the window is used.
        if (HasFatalFailure()) return;
        tst.run([&] { probe = new uici_testing::ChangeProbe({138, 284}); });
        src.setAccepting(MSBI::kMsgSrcCommand, true);
        ASSERT_TRUE(src.subscribe(5));
        // The operation models listen to the machine's answers once initialised.
        for (UIF::CUIFValueModel* model : {setupWindow->getModelState(), setupWindow->getModelStartStop()}) {
            auto* state = dynamic_cast<UICSrc::CUICSrcModelState*>(model);
            ASSERT_NE(state, nullptr);
            // The step lives for one pass of the loop, so the flush below has to let the
            // initialisation finish before it goes.
            ui_testing::StepDone step;
            state->initialize(uici_testing::stepToken(step));
            ui.flush();
            ASSERT_TRUE(step.done);
        }
    }
    void TearDown() override
    {
        // The observers detach from models of the window in their destructors, so they go first,
        // on the UI worker, before the base fixture takes the window down.
        ui.run([&] { observers.clear(); });
        src.unsubscribe();
        // Deleted on the worker that created it; after an early return from SetUp the pointer is
        // null and the delete does nothing.
        tst.run([&] { delete probe; });
        SetupWindowTest::TearDown();
    }
    void tapAt(const int (&point)[2]) { tap(point[0], point[1]); }
    // From the matrix to the service deck's update page.
    void openUpdatePage()
    {
        // Starts from the matrix, so a caller must not be on another page of a living tree: the
        // taps below are bare coordinates.
        enter(1);
        tapAt(kMachineTile);
        tapAt(kServiceTile);
        tapAt(kUpdateTile);
        // A failure here leaves this helper alone; the calling test goes on.
        ASSERT_EQ(scard("serviceDeck"), 1);
        // Drops the mode requests made on the way, so that the test reads just those of its own
        // steps.
        taken();
    }
    // Returns the commands the machine stub has received since the last call. The UI settles first
    // so that it has sent what it will send, then an empty job passes through the bus thread
    // behind the messages already queued there.
    std::vector<std::int32_t> commands()
    {
        settle();
        if (!busRunner) busRunner = &make<thread_manager_testing::OnThread>(bus->getThread());
        EXPECT_TRUE(busRunner->run([] {}));
        return src.take();
    }
    // Plays the machine's answer to an operation and settles, so that the state decks can be read
    // straight afterwards.
    void respond(std::int32_t code)
    {
        sendOnBus(new MSBI::CMsgSrcResponse(code));
        settle();
    }
    // The text is copied on the UI worker. A missing provider and a null text both give an empty
    // string.
    std::string textOf(const char* id)
    {
        std::string text;
        ui.run([&] {
            UIF::IUIFTextProvider* provider = swidget(id).getPresentationModel()->getValueTextProvider();
            if (provider && provider->getText()) text = provider->getText();
        });
        return text;
    }
    // First whether the widget is visible, second whether it is enabled, both read in one job on
    // the UI worker.
    std::pair<bool, bool> keys(const char* id)
    {
        std::pair<bool, bool> state;
        ui.run([&] { state = {swidget(id).isVisible(), swidget(id).isEnabled()}; });
        return state;
    }
    bool visible(const char* id)
    {
        bool shown = false;
        ui.run([&] { shown = swidget(id).isVisible(); });
        return shown;
    }
    // Copies the shipped English archive under new names: a count of 3 gives english, language101
    // and language102. Archives of an earlier, larger count stay, so a test that lowers the count
    // must remove them itself.
    void useLanguages(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string name = i == 0 ? "english" : "language" + std::to_string(100 + i);
            std::filesystem::copy_file(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "ui_language_english.zip",
                                       root / ("ui_language_" + name + ".zip"), std::filesystem::copy_options::overwrite_existing);
        }
    }
    // The texts asked for under one parameter id, in the order of the requests; the probe covers
    // just the ids given to it in SetUp.
    std::vector<std::string> requestedTexts(std::int32_t id)
    {
        settle();
        std::vector<std::string> values;
        for (const auto& request : probe->requests()) {
            if (request->getId() == id) values.push_back(request->getValue(CParameter::Temp, true)->getString());
        }
        return values;
    }
    // A text parameter as the machine would announce it, with the value in its temporary slot.
    static CParameter* text_(std::int32_t id, const std::string& value)
    {
        auto* parameter = new CParameter(id, nullptr, nullptr, nullptr);
        parameter->setTemp(new CVariant(value));
        return parameter;
    }

    // Walks the page tree depth first and appends each text with no separator, an item's own text
    // before that of its children. A null item adds nothing.
    static void collectTexts(UIF::CUIFHTMLItem* item, std::string& out)
    {
        if (item == nullptr) return;
        if (auto* text = dynamic_cast<UIF::CUIFHTMLPanelItems::CItemText*>(item)) out += text->getText();
        for (UIF::CUIFHTMLItem* child : *item) collectTexts(child, out);
    }

    // Observers of the test's models, gone before the window.
    std::vector<std::unique_ptr<UIF::CUIFModelCB>> observers;
    // Shared by the ValueLogs of a test, so its order shows which model changed first. It is
    // written on the UI worker.
    std::vector<std::string> changes;
    service_testing::TestCommands src;
    // Null until commands() first needs it.
    thread_manager_testing::OnThread* busRunner = nullptr;
    uici_testing::ChangeProbe* probe = nullptr;
};

}  // namespace

// Leaves the inner decks on a card other than their menu, then comes back through the tile. The
// shared log of the three decks proves the order: the inner deck must be reset before the outer
// one turns, or the old page would show for a moment.
TEST_F(SetupMachinePagesTest, TheMachineAndInfoTilesResetTheirInnerDeckBeforeShowingIt)
{
    enter(1);
    tapAt(kMachineTile);
    tapAt(kLanguageTile);
    ASSERT_EQ(scard("machineDeck"), 1);
    // The first breadcrumb step leads to the matrix and leaves the machine deck on card 1, which
    // gives the next touch something to reset.
    tap(30, 20);
    ASSERT_EQ(scard("menuDeck"), 0);
    ui.run([&] {
        for (const char* deck : {"menuDeck", "machineDeck", "infoDeck"}) {
            auto* pages = dynamic_cast<UIF::CUIFValueModel*>(swidget(deck).getPresentationModel());
            // Cuts the four letters of "Deck" from the id, so "machineDeck" logs as "machine".
            observers.push_back(std::make_unique<ValueLog>(pages, std::string(deck, std::strlen(deck) - 4), changes));
        }
    });
    // Logs "machine=0" and then "menu=6": the reset comes first.
    tapAt(kMachineTile);
    EXPECT_EQ(scard("machineDeck"), 0);
    tapAt(kInfoTile);
    tap(390, 155);
    ASSERT_EQ(scard("infoDeck"), 3);
    tap(80, 20);
    ASSERT_EQ(scard("machineDeck"), 0);
    // The info deck still stands on card 3 from the log page, so this touch logs "info=0" before
    // "machine=2", unlike the first one.
    tapAt(kInfoTile);
    EXPECT_EQ(scard("infoDeck"), 0);
    // The info deck was on its menu at the first touch: no change to tell.
    EXPECT_EQ(changes, (std::vector<std::string>{"machine=0", "menu=6", "machine=2", "info=3", "machine=0", "info=0", "machine=2"}));
}

// A page holds twelve languages: 12 archives give "1 / 1" and no keys, while 13 give "1 / 2" with
// both keys visible and the back key disabled. The last case stays on disk for the marks and the
// switch checked after the loop.
TEST_F(SetupMachinePagesTest, TheLanguageListPagesMarksAndSwitchesTheLanguage)
{
    // Visible and enabled; a hidden key's enabling does not matter.
    using Keys = std::pair<bool, bool>;
    struct Case {
        int languages;
        Keys back;
        Keys forward;
        const char* position;
    };
    for (const Case& c : {Case{0, {false, true}, {false, true}, ""}, Case{12, {false, true}, {false, true}, "1 / 1"},
                          Case{13, {true, false}, {true, true}, "1 / 2"}}) {
        SCOPED_TRACE(c.languages);
        std::filesystem::remove_all(root / "ui_language_english.zip");
        // useLanguages() only adds archives, so the names 101 to 112 are cleared first; removing
        // one that does not exist is no error.
        for (int i = 1; i < 13; ++i) std::filesystem::remove_all(root / ("ui_language_language" + std::to_string(100 + i) + ".zip"));
        useLanguages(c.languages);
        announce(text_(138, "Language105"));
        enter(1);
        tapAt(kMachineTile);
        tapAt(kLanguageTile);
        ASSERT_EQ(scard("machineDeck"), 1);
        for (auto [id, expected] : {std::pair{"languageBack", c.back}, std::pair{"languageForward", c.forward}}) {
            const Keys seen = keys(id);
            EXPECT_EQ(seen.first, expected.first) << id;
            if (expected.first) {
                EXPECT_EQ(seen.second, expected.second) << id;
            }
        }
        if (c.languages > 0) {
            EXPECT_EQ(textOf("languagePosition"), c.position);
        }
        // Drops the tree, so the next enter(1) builds a new one that starts on the matrix.
        ui.run([&] { setupWindow->release(); });
        settle();
    }
    // Thirteen: the sixth entry is current; a touch on the third switches to its language.
    enter(1);
    tapAt(kMachineTile);
    tapAt(kLanguageTile);
    std::vector<int> marks;
    ui.run([&] {
        auto* list = dynamic_cast<UIF::CUIFList*>(sfind("languageList"));
        ASSERT_NE(list, nullptr);
        for (PegThing* t = list->First(); t; t = t->Next()) {
            // Only widgets with a child of their own count as entries; the mark is read from
            // there.
            if (auto* entry = dynamic_cast<UIF::CUIFWidget*>(t); entry && entry->First()) marks.push_back(markOf(entry));
        }
    });
    // The kit keeps the children last added first.
    std::reverse(marks.begin(), marks.end());
    ASSERT_EQ(marks.size(), 12u);
    // English is the first entry and language101 the second, so Language105 stands at index 5.
    for (std::size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i] == 1, i == 5) << i;
    // The third entry, index 2, is language102; the request carries the name with a capital
    // letter, as the announced value does.
    tap(280, 76);
    EXPECT_EQ(requestedTexts(138), (std::vector<std::string>{"Language102"}));
    // The second page holds the thirteenth language alone.
    tap(440, 238);
    EXPECT_EQ(textOf("languagePosition"), "2 / 2");
    EXPECT_EQ(keys("languageBack"), (std::pair<bool, bool>{true, true}));
}

// The values are announced before the page is built, so this covers the first fill; the stitch
// count is announced again to cover a change while the page shows. Nothing is announced for
// kmtVersion, whose text must then be empty.
TEST_F(SetupMachinePagesTest, TheVersionPageShowsSizesCountsAndEmptyValues)
{
    announce(long_(456, 65536, 0, 2147483647));
    // The free size, smaller than the 65536 of the line above, so swapped rows would show.
    announce(long_(513, 1024, 0, 2147483647));
    announce(long_(457, 2048, 0, 2147483647));
    announce(long_(474, 1234567, 0, 2147483647));
    announce(text_(454, "3.1.4"));
    enter(1);
    tapAt(kMachineTile);
    tapAt(kInfoTile);
    tap(90, 155);
    ASSERT_EQ(scard("infoDeck"), 1);
    struct Row {
        const char* id;
        const char* text;
    };
    for (const Row& row : {Row{"flashFree", "1024 KB"}, Row{"flashSize", "65536 KB"}, Row{"ramSize", "2048 KB"},
                           Row{"stitchesTotal", "1234567"}, Row{"swVersion", "3.1.4"}, Row{"kmtVersion", ""}}) {
        EXPECT_EQ(textOf(row.id), row.text) << row.id;
    }
    announce(long_(474, 1234568, 0, 2147483647));
    EXPECT_EQ(textOf("stitchesTotal"), "1234568");
}

TEST_F(SetupMachinePagesTest, ADealerLineChangesOnlyWhenTheBoxReturnsZero)
{
    // The refusing result runs first, as it expects no request for 284 at all, and an accepted
    // text from an earlier round could blur that.
    for (std::int32_t result : {1, 0}) {
        SCOPED_TRACE(result);
        auto* boxes = new DealerBoxes(result);
        ui.run([&] { UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes); });
        enter(1);
        tapAt(kMachineTile);
        tapAt(kInfoTile);
        tap(240, 155);
        ASSERT_EQ(scard("infoDeck"), 2);
        tap(42, 75);
        ui.run([&] { EXPECT_EQ(boxes->shown, (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 284}})); });
        // The box wrote "Dealer Ltd" in both rounds; only the result 0 may turn it into a request.
        EXPECT_EQ(requestedTexts(284), result == 0 ? std::vector<std::string>{"Dealer Ltd"} : std::vector<std::string>{});
        ui.run([] { UICUtil::IUIWinMsgBox::IFactory::deleteInstance(); });
        ui.run([&] { setupWindow->release(); });
        settle();
    }
}

TEST_F(SetupMachinePagesTest, TheLogListShowsOnlyInDebugModeAndTheWriteButtonAlwaysWrites)
{
    std::filesystem::create_directories(root / "PC_CARD");
    // The word is compared with its case: "Debug" leaves the list hidden, "DEBUG" below shows it.
    announce(text_(259, "Debug"));
    // Each snapshot tells the log's observers.
    ui.run([&] { observers.push_back(std::make_unique<ValueLog>(setupWindow->getTraceLog(), "log", changes)); });
    // The number of changes the log model has told so far, read on the UI worker, where they are
    // recorded.
    const auto snapshots = [&] {
        int n = 0;
        ui.run([&] { n = int(changes.size()); });
        return n;
    };
    enter(1);
    tapAt(kMachineTile);
    tapAt(kInfoTile);
    tap(390, 155);
    ASSERT_EQ(scard("infoDeck"), 3);
    EXPECT_FALSE(visible("logPanel"));
    EXPECT_EQ(snapshots(), 0);
    tap(398, 239);
    EXPECT_TRUE(std::filesystem::exists(root / "PC_CARD" / "log.txt"));
    // Removed so that the second check proves a new write and not the file of the first.
    std::filesystem::remove(root / "PC_CARD" / "log.txt");
    // The debug word shows the list on the shown page.
    announce(text_(259, "DEBUG"));
    EXPECT_TRUE(visible("logPanel"));
    tap(398, 239);
    EXPECT_TRUE(std::filesystem::exists(root / "PC_CARD" / "log.txt"));
    // Each visit in debug mode takes one snapshot.
    const int before = snapshots();
    tap(130, 20);
    tap(390, 155);
    EXPECT_EQ(snapshots(), before + 1);
}

// The service deck is left on its update page, so opening it again has to reset it to card 0. Its
// last tile then asks for mode 2/0 without turning the deck.
TEST_F(SetupMachinePagesTest, TheServiceDeckOpensOnItsMenuAndItsLastTileAsksForService)
{
    openUpdatePage();
    tap(30, 20);
    ASSERT_EQ(scard("menuDeck"), 0);
    tapAt(kMachineTile);
    tapAt(kServiceTile);
    EXPECT_EQ(scard("serviceDeck"), 0);
    taken();
    tap(90, 208);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 2/0"}));
    EXPECT_EQ(scard("serviceDeck"), 0);
}

// One whole run per operation: the page announces its sub mode, sends command 0 on the tenth tick,
// follows the answers on its state deck and goes back by itself. A tick is 50 ms, so the 24 ticks
// after code 3 are 1.2 s and the 40 after code 4 are 2 s.
TEST_F(SetupMachinePagesTest, AnOperationPageStartsItselfAndReturnsAfterItsAnswer)
{
    struct Case {
        const char* page;
        int x;
        int y;
        int card;
        int subMode;
        int code;
        int ticksBack;
    };
    for (const Case& c : {Case{"save", 354, 166, 4, 20, 3, 24}, Case{"restore", 354, 218, 6, 21, 4, 40},
                          Case{"upload", 124, 191, 3, 139, 3, 24}}) {
        SCOPED_TRACE(c.page);
        openUpdatePage();
        // Empties the stub, so that the checks below see the commands of this page alone.
        commands();
        tap(c.x, c.y);
        ASSERT_EQ(scard("serviceDeck"), c.card);
        EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/" + std::to_string(c.subMode)}));
        ticks(9);
        EXPECT_TRUE(commands().empty());
        ticks(1);
        EXPECT_EQ(commands(), (std::vector<std::int32_t>{0}));
        // The start is sent once: further ticks without an answer bring no second command.
        ticks(20);
        EXPECT_TRUE(commands().empty());
        respond(1);
        EXPECT_EQ(scard(std::string(c.page).append("State").c_str()), 1);
        // The covered breadcrumb takes no touch.
        for (int x : {30, 80, 130}) tap(x, 20);
        EXPECT_EQ(scard("serviceDeck"), c.card);
        respond(c.code);
        EXPECT_EQ(scard(std::string(c.page).append("State").c_str()), c.code);
        // One tick short of the return the page must still show; the next tick turns the deck to
        // the update page, which announces 3/1.
        ticks(c.ticksBack - 1);
        EXPECT_EQ(scard("serviceDeck"), c.card);
        ticks(1);
        EXPECT_EQ(scard("serviceDeck"), 1);
        EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/1"}));
        ui.run([&] { setupWindow->release(); });
        settle();
    }
}

// The return after an answer hangs on a timer that a new state or a touch has to stop; a timer
// left running would turn the deck under a running operation or announce the update page twice.
TEST_F(SetupMachinePagesTest, AHiddenBanderoleStopsItsTimerAndATouchReturnsAtOnce)
{
    openUpdatePage();
    tap(354, 166);
    ticks(10);
    // Done, then running again within the 1.2 s: the page stays on the hourglass.
    respond(3);
    ticks(10);
    respond(1);
    // With the 10 ticks before, this makes 40 since code 3, well past the 24 after which the page
    // would have gone back.
    ticks(30);
    EXPECT_EQ(scard("serviceDeck"), 4);
    EXPECT_EQ(scard("saveState"), 1);
    // Failed: a touch on the banderole goes back at once, and its timer clicks no more.
    respond(4);
    taken();
    tap(429, 165);
    EXPECT_EQ(scard("serviceDeck"), 1);
    // Longer than the 40 ticks of a failure, so a timer still running would show up as a second
    // "mode 3/1".
    ticks(50);
    EXPECT_EQ(scard("serviceDeck"), 1);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/1"}));
}

// Two ways without an answer: leaving on the fifth tick, before the start is due, must cancel it,
// and a started save that hears nothing gives up.
TEST_F(SetupMachinePagesTest, LeavingBeforeTheStartSendsNothingAndNoAnswerTimesOut)
{
    openUpdatePage();
    tap(354, 166);
    ticks(5);
    showCard("serviceDeck", 1);
    ticks(20);
    EXPECT_TRUE(commands().empty());
    // Unanswered: the start, then back to the update page ten seconds after the page showed.
    tap(354, 166);
    ticks(10);
    EXPECT_EQ(commands(), (std::vector<std::int32_t>{0}));
    // The 10 ticks above and these 189 make 199; the next one is the 200th, ten seconds at 50 ms a
    // tick.
    ticks(189);
    EXPECT_EQ(scard("serviceDeck"), 4);
    ticks(1);
    EXPECT_EQ(scard("serviceDeck"), 1);
}

// The button of a running page lies where the tile that opened it was. For a save it sends command
// 2; for the other two it sends nothing.
TEST_F(SetupMachinePagesTest, ARunningUploadOrRestoreCannotBeStoppedButASaveCan)
{
    struct Case {
        int x;
        int y;
        int buttonX;
        int buttonY;
        std::vector<std::int32_t> sent;
    };
    for (const Case& c : {Case{354, 166, 354, 166, {2}}, Case{354, 218, 354, 218, {}}, Case{124, 191, 124, 191, {}}}) {
        openUpdatePage();
        tap(c.x, c.y);
        ticks(10);
        respond(1);
        // Takes the start command out of the record, so that what is compared below can only come
        // from the button.
        commands();
        tap(c.buttonX, c.buttonY);
        EXPECT_EQ(commands(), c.sent) << c.x << "," << c.y;
        ui.run([&] { setupWindow->release(); });
        settle();
    }
}

TEST_F(SetupMachinePagesTest, TheHelpPagesLoadTheirPageAndAMissingOneShowsTheNotFoundText)
{
    std::filesystem::remove_all(root / "ui_language_english.zip");
    useLanguages(1);
    enter(1);
    tapAt(kMachineTile);
    tapAt(kServiceTile);
    struct Row {
        const char* html;
        int x;
        int card;
        const char* page;
    };
    for (const Row& row : {Row{"oilHtml", 390, 2, "t178.htm"}, Row{"cleaningHtml", 240, 5, "t179.htm"}}) {
        tap(row.x, 100);
        ASSERT_EQ(scard("serviceDeck"), row.card);
        ui.run([&] {
            auto* html = dynamic_cast<UIF::CUIFHTMLPanel*>(sfind(row.html));
            ASSERT_NE(html, nullptr);
            EXPECT_EQ(html->getPageName(), row.page);
            EXPECT_NE(html->getPage(), nullptr);
        });
        // The third breadcrumb step leads back to the service menu, where the next tile is.
        tap(130, 20);
        ASSERT_EQ(scard("serviceDeck"), 0);
    }
}

// Covers the fallback twice: through the panel, where the parsed page gives plain text, and
// straight from the page stream, where the markup itself can be compared.
TEST_F(SetupMachinePagesTest, WithoutTheHelpPageThePanelShowsTheNotFoundTextWithTheNameEscaped)
{
    std::filesystem::remove_all(root / "ui_language_english.zip");
    enter(1);
    tapAt(kMachineTile);
    tapAt(kServiceTile);
    tap(390, 100);
    ASSERT_EQ(scard("serviceDeck"), 2);
    ui.run([&] {
        auto* html = dynamic_cast<UIF::CUIFHTMLPanel*>(sfind("oilHtml"));
        ASSERT_NE(html, nullptr);
        std::string text;
        collectTexts(html->getPage(), text);
        EXPECT_EQ(text, "Page t178.htm not found!");
        // The name is placed inside markup, so its angle brackets and ampersand must come out as
        // entities; otherwise the panel would read an image tag from it.
        const MMU::CRcPtr<UIF::IUIFTextProvider> page(factory->openPageStream("<img src=x>&.htm"));
        ASSERT_FALSE(page.isNull());
        EXPECT_STREQ(page->getText(), "<body><font color=red>Page &lt;img src=x&gt;&amp;.htm not found!</font></body>");
    });
}

TEST_F(SetupMachinePagesTest, GoldenPages)
{
    useLanguages(2);
    announce(text_(138, "English"));
    announce(long_(456, 65536, 0, 2147483647));
    announce(long_(513, 1024, 0, 2147483647));
    announce(text_(454, "3.1.4"));
    enter(1);
    tapAt(kMachineTile);
    tapAt(kLanguageTile);
    // The breadcrumb takes ten ticks to slide in; twelve let it come to rest before the picture is
    // compared.
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-languages"));
    tap(80, 20);
    tapAt(kInfoTile);
    tap(90, 155);
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-version"));
    tap(30, 20);
    tapAt(kMachineTile);
    tapAt(kServiceTile);
    tapAt(kUpdateTile);
    tap(354, 166);
    // The start command has gone out on the tenth tick, yet the page keeps its idle look until the
    // machine answers.
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-save-idle"));
    struct Row {
        int code;
        const char* golden;
    };
    for (const Row& row : {Row{1, "setup-save-running"}, Row{3, "setup-save-done"}, Row{4, "setup-save-failed"}}) {
        respond(row.code);
        // A single tick between the answers keeps the return timer of code 3 far from its end, so
        // the failed state can still be drawn on this page.
        ticks(1);
        EXPECT_TRUE(setupMatchesGolden(row.golden)) << row.golden;
    }
}


// The steps form one walk, each tap starting from the page the last one opened, so their order
// matters. An empty list means that the page must ask for no mode.
TEST_F(SetupMachinePagesTest, OnlyTheMachineMenuAndTheUpdatePageAnnounceIdle)
{
    enter(1);
    taken();
    struct Step {
        const char* page;
        int x;
        int y;
        std::vector<std::string> announced;
    };
    const Step steps[] = {
        {"machine menu", 240, 208, {"mode 3/1"}}, {"language", 90, 100, {}},    {"machine menu again", 80, 20, {"mode 3/1"}},
        {"service menu", 240, 208, {}},           {"update", 90, 100, {"mode 3/1"}}, {"service menu again", 130, 20, {}},
        {"oil", 390, 100, {}},
    };
    for (const Step& step : steps) {
        tap(step.x, step.y);
        EXPECT_EQ(taken(), step.announced) << step.page;
    }
    // The walk has to end on the oil page; a tap that missed its tile would also announce nothing
    // and pass the loop unseen.
    EXPECT_EQ(scard("serviceDeck"), 2);
}
