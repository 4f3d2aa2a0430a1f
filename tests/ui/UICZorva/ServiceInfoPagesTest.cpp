// The "1 Service Info" pages of the service window and its script pages: the menu's keys, the
// log over a trace snapshot, the dealer file, the language reset, the readouts of the machine
// data, the editable notes, the versions deck and the two script lists, over the fixture
// pictures and compared with golden dumps.
#include "ui/UICZorva/ServiceWindowTesting.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "framework/TCSI/ITraceControlMgr.h"
#include "support/FakeTraceController.h"
#include "support/ImageStreams.h"
#include "ui/UICSrc/CUIActionFillDealerDataFromFile.h"
#include "ui/UICUtil/CUITraceLog.h"
#include "ui/UICZorva/screens/ScreenDump.h"
#include "ui/UICUtil/ParameterUITesting.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFList.h"
#include "ui/UIF/CUIFBitmapDescriptor.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"

namespace {

using service_testing::ServiceWindowTest;
using Strings = std::vector<std::string>;
using SubModes = std::vector<std::int32_t>;
using TCS::CTraceRecord;

// Stands in for the trace controller behind the log page: a snapshot is whatever the test has put
// into held, so the test decides which records a showing of the page can list.
class HeldTrace : public testing_support::FakeTraceController {
public:
    void logSnapshot(std::vector<CTraceRecord>& records) override
    {
        std::lock_guard lock(mutex);
        // Appends copies to whatever the caller's vector already holds and leaves held as it was,
        // so each later snapshot gives the same records until a test changes them.
        records.insert(records.end(), held.begin(), held.end());
    }
    // Guards held, because a snapshot may be asked for on another thread than the test's; a test
    // takes it too whenever it fills or shortens held.
    std::mutex mutex;
    std::vector<CTraceRecord> held;
};

// Hands out the one controller it was built with. It keeps a plain pointer and does not own it, so
// the controller has to live at least as long as this manager is installed.
class HeldTraceManager : public TCSI::ITraceControlMgr {
public:
    explicit HeldTraceManager(TCSI::ITraceController* controller) : m_controller(controller) {}
    TCSI::ITraceController* getTraceController() override { return m_controller; }

private:
    TCSI::ITraceController* m_controller;
};

// Records the boxes shown; a confirmed edit box gets the set entry.
class InfoBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    // Answers at once instead of opening a window, and always confirms. Each call is logged as the
    // kind, a space and the text, with a null text logged as empty: an edit box of kind 5 without
    // text becomes "5 ". A call with a parameter counts as an edit box and gets a new variant
    // holding entry as its temporary value.
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        shown.push_back(std::to_string(kind) + " " + (text != nullptr ? text : ""));
        if (parameter != nullptr) parameter->setTemp(new PARI::CVariant(entry));
        return UICUtil::IUIWinMsgBox::kConfirmed;
    }
    // Read at the moment a box is executed, so a test has to set it before the tap that opens the
    // box.
    std::string entry;
    Strings shown;
};

// Where the tests tap to go one level back: from an info card to the info menu, and from the menu
// to the main menu.
constexpr int kInfoEscX = 432, kInfoEscY = 244;

// A script of a single wait of 600,000 ms, ten minutes. It is still running whenever a test looks
// at it, and within a test's patience it ends only by being stopped.
const std::string kInfoWaitScript =
    "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdWait\">"
    "<TimeoutMs>600000</TimeoutMs></Element></Commands></CCmdComposite></OBJECT>";

// Fixture for the info pages. It replaces the process-wide trace manager and message box factory
// with recording ones, and logs the parameter requests that the pages send to the test worker.
class ServiceInfoTest : public ServiceWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the steps below use the root directory and the test worker
        // it provides.
        ServiceWindowTest::SetUp();
        std::filesystem::create_directories(root / "PC_CARD");
        // Kept so that TearDown can put the earlier manager back; the one installed next is a
        // member and goes away with the fixture.
        before = TCSI::getTraceControlMgr();
        TCSI::setTraceControlMgr(&traceManager);
        boxes = new InfoBoxes;
        UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
        std::vector<std::int32_t> ids{138};
        for (std::int32_t id = 284; id <= 287; ++id) ids.push_back(id);
        for (std::int32_t id = 453; id <= 467; ++id) ids.push_back(id);
        requests = &makeOn<param_ui_testing::RequestLog>(tst, ids);
    }
    void TearDown() override
    {
        // The base is taken down while the box factory and the trace manager are still installed,
        // so nothing it runs meets a missing one. The earlier manager is restored last, before the
        // members it replaces are destroyed.
        ServiceWindowTest::TearDown();
        UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
        TCSI::setTraceControlMgr(before);
    }
    // The service info page, from the main menu.
    void openInfo()
    {
        // Starts from the main menu in sub-mode 0 and taps the info tile. A failed ASSERT in this
        // helper leaves only the helper, not the calling test. The closing asked() discards the
        // sub-modes asked for on the way, so a test sees just those of its own taps.
        show(0);
        tap(90, 70);
        ASSERT_EQ(card("menuDeck"), 4);
        asked();
    }
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        // Plays the machine's part: the changed value goes out as a message from the test worker,
        // and settle lets the window take it in before the caller checks anything.
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, value, nullptr, nullptr));
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        settle();
    }
    void showCard(const char* deck, int number)
    {
        // Turns the deck by setting its value model directly, without any button, and so reaches
        // cards that the test has no key for. It has to run on the UI worker, as the model belongs
        // to the widgets there; the ASSERT leaves only the lambda.
        ui.run([&] {
            auto* model = dynamic_cast<UIF::CUIFValueModel*>(widget(deck).getPresentationModel());
            ASSERT_NE(model, nullptr);
            model->setValue(float(number));
            settleHere();
        });
        settle();
    }
    // The requests, once the bus and the test worker have handled what was sent, waiting for
    // at least the given count (commands run on an executer of their own).
    Strings requested(std::size_t atLeast = 0)
    {
        Strings all;
        // The deadline only matters when requests stay away: after 20 seconds whatever has arrived
        // is returned, and the caller's comparison shows what is missing. With atLeast 0 a single
        // pass is made, so an empty result means nothing had arrived by then.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            settle();
            tst.flush();
            // take() empties the log, so the lines are gathered over the passes, and the next call
            // of requested() starts with new ones only.
            for (std::string& line : requests->take()) all.push_back(std::move(line));
            if (all.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < until);
        return all;
    }

    // Declared before the manager that points to it, so it is destroyed after it.
    HeldTrace trace;
    HeldTraceManager traceManager{&trace};
    TCSI::ITraceControlMgr* before = nullptr;
    InfoBoxes* boxes = nullptr;
    param_ui_testing::RequestLog* requests = nullptr;
};

}  // namespace

TEST_F(ServiceInfoTest, TheMenuKeysOpenTheirCardsAndOnlyKeyFAsksForASubMode)
{
    openInfo();
    EXPECT_EQ(card("infoDeck"), 0);
    EXPECT_TRUE(matchesGolden("service-info-menu"));
    // Card 0 is the menu itself, so a row with card 0 expects the tap to leave the menu showing.
    // The row at 60,129 is such a key: it changes no card but asks for sub-mode 24.
    const struct {
        int x, y;
        int card;
        SubModes sent;
    } keys[] = {
        {60, 70, 5, {}},    {150, 70, 6, {}},   {240, 70, 7, {}},   {330, 70, 8, {}},  {420, 70, 9, {}},
        {240, 129, 4, {}},  {330, 129, 3, {}},  {420, 129, 2, {}},  {60, 129, 0, {24}},
        // The empty tiles and free space of the menu do nothing.
        {150, 129, 0, {}},  {60, 188, 0, {}},   {10, 150, 0, {}},
    };
    for (const auto& key : keys) {
        tap(key.x, key.y);
        EXPECT_EQ(card("infoDeck"), key.card) << key.x << "," << key.y;
        EXPECT_EQ(asked(), key.sent) << key.x << "," << key.y;
        // Going back is right only from an opened card; the same tap on the menu would leave the
        // info pages for the main menu, as the step after the loop shows.
        if (key.card != 0) {
            tap(kInfoEscX, kInfoEscY);
            EXPECT_EQ(card("infoDeck"), 0) << key.x << "," << key.y;
        }
    }
    tap(kInfoEscX, kInfoEscY);
    EXPECT_EQ(card("menuDeck"), 0);
    // The area shows the card it showed last.
    tap(90, 70);
    tap(330, 129);
    // Leaves by turning the outer deck, because the Esc tap would first put the info deck back to
    // its menu and there would be no last card to find again.
    showCard("menuDeck", 0);
    tap(90, 70);
    EXPECT_EQ(card("infoDeck"), 3);
}

// "STORE" is one shared picture: the save page's badge asks for it white, the log page's
// memory-stick button, built after it, red, so red holds for both; the dealer page's picture
// beside the stick stays white.
TEST_F(ServiceInfoTest, TheLogPagesLookLeavesStoreRedForBothPages)
{
    openInfo();
    ui.run([&] {
        // Finds the bitmap descriptor of one state's look, from its background or its content. A
        // missing widget or look is reported here and gives null, which the ASSERT below catches
        // before anything is dereferenced.
        const auto picture = [&](const char* id, std::int32_t state, bool back) -> UIF::CUIFBitmapDescriptor* {
            UIF::CUIFWidget* widget = find(id);
            UIF::CUIFVisualAspect* aspect = widget ? widget->getAspect(state) : nullptr;
            EXPECT_NE(aspect, nullptr) << id;
            if (!aspect) return nullptr;
            return back ? aspect->getBackBitmap() : aspect->getContentBitmap();
        };
        UIF::CUIFBitmapDescriptor* stick = picture("logStick", 0, false);
        UIF::CUIFBitmapDescriptor* pressed = picture("logStick", 2, false);
        UIF::CUIFBitmapDescriptor* badge = picture("saveLoadBadge", 0, true);
        UIF::CUIFBitmapDescriptor* folder = picture("dealerFile", 0, false);
        ASSERT_TRUE(stick && pressed && badge && folder && stick->getBitmap());
        // Compares the provider pointers, not the pixels: both descriptors lead to one object, so
        // a transparent colour set through either page holds for the other.
        EXPECT_EQ(stick->getBitmap(), badge->getBitmap());
        auto* store = dynamic_cast<UIF::CUIFStreamedBitmapProvider*>(stick->getBitmap());
        auto* folderPicture = dynamic_cast<UIF::CUIFStreamedBitmapProvider*>(folder->getBitmap());
        ASSERT_TRUE(store && folderPicture);
        EXPECT_EQ(store->getTransparentColor(), 0xFF0000u);
        EXPECT_EQ(pressed->getBitmap(), store);
        EXPECT_EQ(folderPicture->getTransparentColor(), 0xFFFFFFu);
    });
}

TEST_F(ServiceInfoTest, TheLogShowsItsOwnSnapshotSixAtATimeAndWritesTheCard)
{
    {
        std::lock_guard lock(trace.mutex);
        // Thirteen records make two full pages of six and one page with a single record. The
        // levels run 1, 2, 3, 4 and begin again: record 2 has level 3, record 3 level 4 and record
        // 4 level 1. They have to be in place before the log page shows, as it lists the snapshot
        // of its showing.
        for (int i = 0; i < 13; ++i) trace.held.emplace_back("UICUtil", "WinThread", 1 + i % 4, 0, "record " + std::to_string(i));
    }
    openInfo();
    tap(420, 129);
    ASSERT_EQ(card("infoDeck"), 2);
    // The list opens on the page of the newest record and pages back six at a time.
    EXPECT_NE(valueText("logEntry0").find("record 12"), std::string::npos);
    // The pages start at records 0, 6 and 12, so the newest page holds record 12 alone and its
    // second entry is hidden.
    EXPECT_FALSE(visible("logEntry1"));
    ui.run([&] {
        EXPECT_TRUE(widget("logUp").isVisible() && widget("logUp").isEnabled());
        EXPECT_TRUE(widget("logDown").isVisible() && !widget("logDown").isEnabled());
    });
    tap(270, 244);
    EXPECT_NE(valueText("logEntry0").find("record 6"), std::string::npos);
    tap(270, 244);
    // Levels 1 to 4 in turn: fatal errors and errors active, warnings selected.
    const struct {
        const char* id;
        int state;
        const char* text;
    } entries[] = {{"logEntry0", 4, "record 0"}, {"logEntry1", 4, "record 1"}, {"logEntry2", 2, "record 2"},
                   {"logEntry3", 0, "record 3"}, {"logEntry4", 4, "record 4"}, {"logEntry5", 4, "record 5"}};
    for (const auto& entry : entries) {
        EXPECT_EQ(aspectOf(entry.id), entry.state) << entry.id;
        EXPECT_NE(valueText(entry.id).find(entry.text), std::string::npos) << entry.id;
    }
    // Record 0 is on this page, so there is nothing older to scroll to; the button stays visible
    // but is disabled.
    ui.run([&] { EXPECT_FALSE(widget("logUp").isEnabled()); });
    EXPECT_TRUE(matchesGolden("service-info-log"));
    tap(339, 244);
    EXPECT_NE(valueText("logEntry0").find("record 6"), std::string::npos);
    tap(76, 244);
    const std::string file = testing_support::readFile(root / "PC_CARD" / "log.txt");
    EXPECT_NE(file.find("*** Params Begin ***"), std::string::npos);
    EXPECT_NE(file.find("!!Fatal:  "), std::string::npos);
    EXPECT_NE(file.find("!Warning: "), std::string::npos);
    // The page showing at the time of the tap begins at record 6 and ends at record 11, so finding
    // record 12 proves that the file is not limited to the visible page.
    EXPECT_NE(file.find("record 12"), std::string::npos);

    // A second showing lists only its own snapshot: six records, no scroll buttons.
    tap(kInfoEscX, kInfoEscY);
    {
        std::lock_guard lock(trace.mutex);
        // Keeps records 0 to 5, exactly one page, the largest count that needs no scrolling.
        trace.held.resize(6);
    }
    tap(420, 129);
    EXPECT_NE(valueText("logEntry0").find("record 0"), std::string::npos);
    EXPECT_TRUE(visible("logEntry5"));
    EXPECT_FALSE(visible("logUp"));
    EXPECT_FALSE(visible("logDown"));
}

TEST_F(ServiceInfoTest, TheDealerFileBecomesTheFourDealerLines)
{
    openInfo();
    tap(330, 129);
    ASSERT_EQ(card("infoDeck"), 3);
    const Strings ab{"change 284=\"A\"", "change 285=\"B\""};
    const std::string longLine(10000, 'x');
    // Blank lines are skipped without using up a parameter, lines past the fourth are dropped, and
    // a line is cut to 255 characters. In the binary case the first line has only control bytes
    // and counts as blank, while the second keeps just its "A". Its length 8 is given because the
    // literal contains a zero byte, and the literal is split so that "A" is not read as part of
    // the hex escape.
    const struct {
        const char* name;
        std::string bytes;
        Strings sent;
    } cases[] = {
        {"CR LF", "A\r\nB\r\n", ab},
        {"LF", "A\nB\n", ab},
        {"CR", "A\rB\r", ab},
        {"blank lines between", "\n\r\nA\n\n\r\rB\n", ab},
        {"six lines", "1\n2\n3\n4\n5\n6\n", {"change 284=\"1\"", "change 285=\"2\"", "change 286=\"3\"", "change 287=\"4\""}},
        {"two lines", "A\nB", ab},
        {"a 10,000-character line", longLine + "\nB\n",
         {"change 284=\"" + longLine.substr(0, 255) + "\"", "change 285=\"B\""}},
        {"binary bytes", std::string("\x01\x02\x7f\n\x1b" "A\x00\n", 8) + "B", ab},
    };
    for (const auto& c : cases) {
        testing_support::writeFile(root / "PC_CARD" / "dealerdata.txt", c.bytes);
        tap(148, 244);
        // Waits for as many requests as the case expects, then compares them all, order included,
        // before the next case overwrites the file.
        EXPECT_EQ(requested(c.sent.size()), c.sent) << c.name;
    }
    EXPECT_TRUE(boxes->shown.empty());
    // Without the file, the same key shows a box of kind 0 and changes no parameter, so the dealer
    // lines keep their values.
    std::filesystem::remove(root / "PC_CARD" / "dealerdata.txt");
    tap(148, 244);
    EXPECT_EQ(boxes->shown, Strings{"0 File dealerdata.txt not found!"});
    EXPECT_EQ(requested(), Strings{});

    announce(284, new PARI::CVariant(std::string("Sew & Co")));
    announce(285, new PARI::CVariant(std::string("Main Street 1")));
    announce(286, new PARI::CVariant(std::string("0123 456")));
    announce(287, new PARI::CVariant(std::string("0789 000")));
    EXPECT_EQ(valueText("dealer1"), "Sew & Co");
    EXPECT_TRUE(matchesGolden("service-info-dealer"));
    // A field edits its own line with the letter keyboard.
    boxes->shown.clear();
    // The tap lands on the third dealer line, and the confirmed text goes out as a change of 286,
    // the third of the four parameters.
    boxes->entry = "Stitch Ltd";
    tap(240, 165);
    EXPECT_EQ(boxes->shown, Strings{"5 "});
    EXPECT_EQ(requested(1), Strings{"change 286=\"Stitch Ltd\""});
}

// The reset sets the language to "Undefined" and then saves, in one command; the text's case is
// the one the main application and the picture archives match without regard to case.
TEST_F(ServiceInfoTest, ResetLanguageChangesAndThenSaves)
{
    announce(138, new PARI::CVariant(std::string("english")));
    openInfo();
    tap(240, 129);
    ASSERT_EQ(card("infoDeck"), 4);
    EXPECT_EQ(valueText("resetLanguage"), "english");
    tap(216, 244);
    // Waits for two requests, because the change and the save may not arrive in the same pass;
    // comparing the list as a whole also fixes their order.
    EXPECT_EQ(requested(2), (Strings{"change 138=\"Undefined\"", "save"}));
    announce(138, new PARI::CVariant(std::string("Undefined")));
    // The reset card and the information card both read parameter 138, so one announcement has to
    // change both texts, even though only one of the cards is showing.
    EXPECT_EQ(valueText("resetLanguage"), "Undefined");
    EXPECT_EQ(valueText("language"), "Undefined");
}

TEST_F(ServiceInfoTest, EachReadoutCaptionShowsItsParameter)
{
    const struct {
        const char* id;
        const char* caption;
        std::int32_t parameter;
        int card;
    } rows[] = {
        {"versions454", "Version Software:", 454, 6},      {"versions455", "Version Bootloader:", 455, 6},
        {"versions457", "Memory KB:", 457, 6},             {"versions456", "Flash KB:", 456, 6},
        {"versions445", "KMT Application Version:", 445, 6}, {"versions449", "EMB Application Version:", 449, 6},
        {"times468", "Time Power On:", 468, 7},            {"times469", "Time Standby:", 469, 7},
        {"times470", "Time Working:", 470, 7},             {"times473", "Time Manual:", 473, 7},
        {"times472", "Time Automated:", 472, 7},           {"stitches474", "Stitches Total:", 474, 8},
        {"stitches477", "Stitches Manual:", 477, 8},       {"stitches476", "Stitches Automated:", 476, 8},
        {"stitches490", "Stitches since last Lubrication:", 490, 8},
        {"stitches491", "Stitches since last Service:", 491, 8},
        {"kmt441", "Product Number:", 441, 9},             {"kmt442", "Serial Number:", 442, 9},
        {"kmt443", "Production Date:", 443, 9},            {"kmt448", "Hardware Revision:", 448, 9},
        {"kmt444", "Bootloader Version:", 444, 9},         {"kmt445", "Application Version:", 445, 9},
        {"kmt446", "Sensor Resolution X:", 446, 9},        {"kmt447", "Sensor Resolution Y:", 447, 9},
        {"language", "Language:", 138, 5},                 {"purchaseDate", "Purchase Date [MMDDYYYY]", 453, 5},
    };
    openInfo();
    // One dump serves all rows, as it also lists the widgets of cards that are not showing.
    const std::string dump = UICZorva::screens::dumpScreen(window->getScreen());
    for (const auto& row : rows) {
        // The spaces on both sides make the id match as a whole word: "language" must not be found
        // inside "resetLanguage".
        const std::size_t at = dump.find(std::string(" ") + row.id + " ");
        ASSERT_NE(at, std::string::npos) << row.id;
        const std::string line = dump.substr(at, dump.find('\n', at) - at);
        EXPECT_NE(line.find("model=param(" + std::to_string(row.parameter) + ")"), std::string::npos) << line;
        EXPECT_NE(line.find(std::string("label '") + row.caption + "'"), std::string::npos) << line;
    }
    // Whole numbers as they are, times as hours:minutes, sensor resolutions with two decimals.
    const struct {
        const char* id;
        std::int32_t parameter;
        PARI::CVariant* value;
        const char* shown;
    } values[] = {
        {"stitches474", 474, new PARI::CVariant(std::int32_t(12345)), "12345"},
        {"times473", 473, new PARI::CVariant(std::int32_t(125)), "2:5"},
        {"kmt441", 441, new PARI::CVariant(std::string("P-0815")), "P-0815"},
        {"kmt446", 446, new PARI::CVariant(0.0125f), "0.01"},
        {"kmt447", 447, new PARI::CVariant(25.4f), "25.40"},
    };
    // The time 125 is 2 x 60 + 5 minutes and shows as "2:5", the minutes without a leading zero.
    // The resolution 0.0125 shows as "0.01", and 25.4 is filled up to "25.40".
    for (const auto& value : values) {
        announce(value.parameter, value.value);
        EXPECT_EQ(valueText(value.id), value.shown) << value.id;
    }
    // Gives the remaining stitch counters known values, such as 4770 for 477. The golden dump also
    // contains the 12345 announced for 474 above, so changing that value changes the picture.
    for (std::int32_t id : {477, 476, 490, 491}) announce(id, new PARI::CVariant(id * 10));
    tap(330, 70);
    ASSERT_EQ(card("infoDeck"), 8);
    EXPECT_TRUE(matchesGolden("service-info-stitches"));
}

TEST_F(ServiceInfoTest, ANoteOpensTheLetterBoxAndTheVersionsDeckKeepsItsCard)
{
    openInfo();
    tap(150, 70);
    ASSERT_EQ(card("infoDeck"), 6);
    EXPECT_EQ(card("versionsDeck"), 0);
    ui.run([&] {
        // The versions deck opens on its first card, where there is no previous one; after one
        // step forward the next button is disabled in turn, as card 1 is the last.
        EXPECT_FALSE(widget("versionsPrevious").isEnabled());
        EXPECT_TRUE(widget("versionsNext").isEnabled());
    });
    tap(282, 244);
    EXPECT_EQ(card("versionsDeck"), 1);
    ui.run([&] { EXPECT_FALSE(widget("versionsNext").isEnabled()); });
    // Each note edits its own parameter with the letter keyboard.
    const struct {
        int x, y;
        std::int32_t parameter;
    } notes[] = {{120, 59, 458}, {120, 129, 460}, {360, 199, 467}};
    for (const auto& note : notes) {
        announce(note.parameter, new PARI::CVariant(std::string("")));
        boxes->shown.clear();
        boxes->entry = "belt changed";
        tap(note.x, note.y);
        EXPECT_EQ(boxes->shown, Strings{"5 "}) << note.parameter;
        EXPECT_EQ(requested(1), Strings{"change " + std::to_string(note.parameter) + "=\"belt changed\""});
    }
    tap(kInfoEscX, kInfoEscY);
    tap(150, 70);
    // Leaving the versions page and opening it again does not reset its inner deck, unlike the
    // log, which takes a new snapshot at each showing.
    EXPECT_EQ(card("versionsDeck"), 1);

    // "1a) Information": the purchase date edits 453.
    tap(kInfoEscX, kInfoEscY);
    tap(60, 70);
    ASSERT_EQ(card("infoDeck"), 5);
    announce(453, new PARI::CVariant(std::string("")));
    boxes->shown.clear();
    boxes->entry = "01312024";
    int x = 0, y = 0;
    // The tap point is the middle of the widget's own rectangle, read on the UI worker, so the
    // test does not depend on where the field sits.
    ui.run([&] {
        const PegRect r = find("purchaseDate")->mReal;
        x = (r.wLeft + r.wRight) / 2;
        y = (r.wTop + r.wBottom) / 2;
    });
    tap(x, y);
    EXPECT_EQ(boxes->shown, Strings{"5 "});
    EXPECT_EQ(requested(1), Strings{"change 453=\"01312024\""});
}

TEST_F(ServiceInfoTest, TheScriptListsRunTheirScripts)
{
    namespace fs = std::filesystem;
    // The scripts are prepared beside the root, not in it, so the window can find them only
    // through the archive.
    const fs::path stage = root.parent_path() / "servicescripts";
    fs::create_directories(stage);
    std::string names;
    // Five scripts, one more than the four entries of a page, so that "e.xml" needs a second page.
    for (char c = 'a'; c <= 'e'; ++c) {
        const std::string name = std::string(1, c) + ".xml";
        testing_support::writeFile(stage / name, kInfoWaitScript);
        names += " " + name;
    }
    // "b" has a picture of its own.
    const image_streams::Bytes picture = image_streams::pngRGBA(2, 2, std::vector<std::uint8_t>(16, 90));
    testing_support::writeFile(stage / "b.png", std::string(picture.begin(), picture.end()));
    names += " b.png";
    // zip adds to an archive that already exists, so an old one has to go first, or its entries
    // would be listed along with these. The new one must be complete before the list is shown.
    fs::remove_all(root / "servicescripts.zip");
    ASSERT_TRUE(testing_support::runIn(stage, "zip -q '" + (root / "servicescripts.zip").string() + "'" + names));
    show(0);
    asked();
    showCard("menuDeck", 5);
    EXPECT_EQ(asked(), SubModes{1});
    EXPECT_EQ(valueText("scripts0"), "a.xml");
    EXPECT_EQ(valueText("scripts3"), "d.xml");
    ui.run([&] { EXPECT_TRUE(widget("scriptsDown").isVisible() && widget("scriptsDown").isEnabled()); });
    tap(357, 248);
    EXPECT_EQ(valueText("scripts0"), "e.xml");
    // A second step down on the last page must not move the list: the single step up that follows
    // has to bring back "a.xml".
    tap(357, 248);
    tap(285, 248);
    EXPECT_EQ(valueText("scripts0"), "a.xml");

    tap(200, 30);
    EXPECT_EQ(valueText("scripts0"), "a.xml: Running. Press to stop");
    EXPECT_EQ(aspectOf("scripts0"), 4);
    // While the first script runs, tapping another entry does not start it: the third keeps its
    // plain name and its look.
    tap(200, 135);
    EXPECT_EQ(valueText("scripts2"), "c.xml");
    EXPECT_NE(aspectOf("scripts2"), 4);
    tap(200, 30);
    bool stopped = false;
    // The script ends some time after the tap, so its name is polled for up to 2000 x 10 ms, about
    // 20 seconds. That is far less than the script's ten-minute wait, so only the stop can have
    // ended it.
    for (int i = 0; i < 2000 && !stopped; ++i) {
        stopped = valueText("scripts0") == "a.xml";
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(stopped) << "$abort ends the script";

    // The shared list: an entry shows the runner card, whose button starts and stops it.
    showCard("menuDeck", 6);
    EXPECT_EQ(card("sharedDeck"), 0);
    // Hits the second entry, "b", the one script with a picture beside it in the archive.
    tap(200, 82);
    EXPECT_EQ(card("sharedDeck"), 1);
    // An entry with a picture shows the picture and, as its text, only its status.
    ui.run([&] { EXPECT_NE(widget("runnerScript").getPresentationModel()->getBitmapProvider(), nullptr); });
    EXPECT_EQ(valueText("runnerScript"), "");
    tap(235, 55);
    EXPECT_EQ(valueText("runnerScript"), "Running. Press to stop");
    tap(235, 55);
    stopped = false;
    for (int i = 0; i < 2000 && !stopped; ++i) {
        // Waits only for the running text to go, since the text after a stop need not be a name
        // here: an entry with a picture shows just its status.
        stopped = valueText("runnerScript") != "Running. Press to stop";
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(stopped);
    tap(440, 247);
    EXPECT_EQ(card("sharedDeck"), 0);
    showCard("menuDeck", 7);
    tap(kInfoEscX, kInfoEscY);
    EXPECT_EQ(card("menuDeck"), 0);
}
