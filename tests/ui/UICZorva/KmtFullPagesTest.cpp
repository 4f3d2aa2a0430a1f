// The stitch-regulator window's thread-tension and bobbin pages: their slides, the tension
// scale and buttons, the fill-level picture, the full-bobbin button, the save on leaving and
// the empty-bobbin trigger, drawn over the fixture pictures and compared with golden dumps.
#include "ui/UICZorva/KmtWindowTesting.h"

#include "framework/TCSI/CObservableValue.h"
#include "framework/TCSI/CTraceChannel.h"
#include "ui/UICUtil/CUIModelObservables.h"
#include "ui/UICUtil/ParameterUITesting.h"
#include "ui/UICZorva/screens/KmtScreen.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace kmt_full_pages_test {

using kmt_testing::KmtWindowTest;
using PARI::CParameter;
using PARI::CVariant;

// Tap points on the bar, given as a tile's top plus 27: the tension tile is hit at y 27, the
// bobbin tile at 190 and the profile tile at 135.
constexpr int kTensionTile[] = {29, 27};
constexpr int kBobbinTile[] = {29, 163 + 27};
constexpr int kProfileTile[] = {29, 108 + 27};
constexpr int kClose[] = {454, 26};
// The tension scale strip on the screen: page content (55, 0), scale (91, 45), strip (37, 28).
constexpr int kStripX = 55 + 91 + 37 + 40;
// The strip runs from y 73 to y 236, and a press on row 236 must give exactly the minimum.
constexpr int kStripTop = 45 + 28;
constexpr int kStripBottom = kStripTop + 163;

// Drives the window as a user would, by taps, drags and ticks, and reads the result back from
// widgets and from the logged requests. Widget state is read inside ui.run.
class KmtFullPagesTest : public KmtWindowTest {
protected:
    // The sewing page, then the page of the bar's tile, every slide finished.
    void open(const int (&tile)[2])
    {
        showSewing();
        tap(tile[0], tile[1]);
        ticks(25);
    }
    // How far the content still is from its resting place at x 55: 0 when the slide has ended, 416
    // when it is fully out. A missing widget gives -1.
    int offsetOf(const char* id)
    {
        UIF::CUIFWidget* content = find(id);
        int x = -1;
        if (content) ui.run([&] { x = content->mReal.wLeft - 55; });
        return x;
    }
    // The text is copied while still inside ui.run. A missing widget, provider or text gives an
    // empty string, so an expected text also proves that the widget exists.
    std::string textOf(const char* id)
    {
        std::string text;
        ui.run([&] {
            UIF::CUIFWidget* widget = find(id);
            UIF::IUIFTextProvider* provider = widget ? widget->getPresentationModel()->getValueTextProvider() : nullptr;
            if (provider && provider->getText()) text = provider->getText();
        });
        return text;
    }
    // Sends only a move, with no press or release, so the caller posts PM_LBUTTONDOWN before it
    // and PM_LBUTTONUP after it.
    void drag(int x, int y)
    {
        ui.run([&] {
            PegMessage mesg(PM_POINTER_MOVE, nullptr);
            mesg.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
            mesg.SetData(1);
            queue.Push(mesg);
            settleHere();
        });
        settle();
    }
    // The requested values of a parameter as the floats sent.
    std::vector<double> sent(std::int32_t id)
    {
        // The log is read without being emptied, so the result grows through a test; callers
        // compare sizes or look at the last value.
        std::vector<double> values;
        for (const auto& request : changes->requests()) {
            if (request->getId() == id) values.push_back(request->getValue(CParameter::Temp, true)->getFloat());
        }
        return values;
    }
    // The rows of the tension page's observables list.
    std::vector<std::string> observableRows()
    {
        std::vector<std::string> rows;
        ui.run([&] {
            // When the presentation model is of another type the cast gives null, the loop ends at
            // once and the rows stay empty.
            auto* list = dynamic_cast<UICUtil::CUIModelObservables*>(widget("tension.observables").getPresentationModel());
            for (std::size_t i = 0; list && i < list->getRowCount(); ++i) rows.push_back(list->getRowText(i));
        });
        return rows;
    }
    // True for a multiple of 0.025 within 1e-6. The tolerance is divided by the step because the
    // comparison is made in steps: 0.525 is step 21, while 0.53 is 21.2 and fails. Some tolerance
    // is needed since the values were sent as floats.
    static bool onStep(double value) { return std::fabs(value / 0.025 - std::round(value / 0.025)) < 1e-6 / 0.025; }
};

// Needs no window, so it is a plain TEST. Comparing with an empty list makes a failure print the
// problems themselves.
TEST(KmtScreenCheckTest, TheScreenHasNoProblems)
{
    EXPECT_EQ(UICZorva::screens::validateScreen(UICZorva::screens::kmtScreen(), false), (std::vector<std::string>{}));
}

TEST_F(KmtFullPagesTest, TheTensionContentSlidesInAndOutBeforeTheSewingPage)
{
    showSewing();
    tap(kTensionTile[0], kTensionTile[1]);
    // Ticks one at a time until the page's card appears, so that the first offset is sampled
    // before the content has moved. A fixed number of ticks could skip the start of the slide.
    for (int i = 0; i < 20 && card("pageDeck") != 1; ++i) ticks(1);
    ASSERT_EQ(card("pageDeck"), 1);
    std::vector<int> in{offsetOf("tension.content")};
    for (int i = 0; i < 8; ++i) {
        ticks(1);
        in.push_back(offsetOf("tension.content"));
    }
    // Each tick leaves roughly two fifths of the remaining distance: 416, 174, 73, 30 and so on
    // down to 0.
    EXPECT_EQ(in, (std::vector<int>{416, 174, 73, 30, 13, 5, 2, 0, 0}));

    // The return button over the tension tile.
    tap(20, 20);
    std::vector<int> out{};
    std::vector<int> pages{};
    // Each round samples before it ticks, so the first entry is the state straight after the tap,
    // with the content still at 0.
    for (int i = 0; i < 10; ++i) {
        out.push_back(offsetOf("tension.content"));
        pages.push_back(card("pageDeck"));
        ticks(1);
    }
    // The sewing page may come back only when the content is fully out: the card turns to 0 in the
    // same sample in which the offset reaches 416.
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(out, (std::vector<int>{0, 241, 342, 385, 403, 410, 413, 415, 415, 416}));
    EXPECT_EQ(card("pageDeck"), 0);
}

TEST_F(KmtFullPagesTest, TheTensionPageDrawsItsScaleAndButtons)
{
    open(kTensionTile);
    EXPECT_TRUE(matchesGolden("kmt-tension"));
}

TEST_F(KmtFullPagesTest, TheStripSetsTheMinimumAtItsBottomAndTheMaximumAboveIt)
{
    open(kTensionTile);
    // Press on the bottom row, drag above the strip, then back into the middle.
    post(PM_LBUTTONDOWN, kStripX, kStripBottom);
    drag(kStripX, kStripTop - 30);
    drag(kStripX, kStripTop + 41);
    post(PM_LBUTTONUP, kStripX, kStripTop + 41);
    // Row 114 lies 122 rows above the bottom, and 122 / 163 is 0.748, which snaps to 0.75. The
    // point 30 rows above the strip is held at the maximum. Reading the last value from the back
    // allows for a further request on release.
    const std::vector<double> values = sent(14);
    ASSERT_GE(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.0, 1e-6);
    EXPECT_NEAR(values[1], 1.0, 1e-6);
    EXPECT_NEAR(values.back(), 0.75, 1e-6);
    for (double value : values) EXPECT_TRUE(onStep(value)) << value;
}

TEST_F(KmtFullPagesTest, PlusAndMinusStepByOneFortieth)
{
    open(kTensionTile);
    const int plus[] = {55 + 278 + 40, 97 + 27};
    const int minus[] = {55 + 222 + 20, 97 + 27};
    // The snapped value of 0.4875 is 0.5; at the maximum plus is disabled and sends nothing.
    const std::pair<double, const int*> table[] = {{0.5, plus}, {0.5, minus}, {0.4875, plus}, {0.0, minus}, {0.9999, plus}};
    // One entry for each table row; -1 means that no request may be sent. 0.4875 is 19.5 steps and
    // snaps up to 20, so plus gives step 21, 0.525. 0.9999 snaps to 1.0, where plus has nowhere to
    // go.
    const double expected[] = {0.525, 0.475, 0.525, -1, -1};
    for (std::size_t i = 0; i < std::size(table); ++i) {
        set(14, table[i].first);
        const std::size_t before = sent(14).size();
        tap(table[i].second[0], table[i].second[1]);
        const std::vector<double> values = sent(14);
        if (expected[i] < 0) {
            EXPECT_EQ(values.size(), before) << i;
            continue;
        }
        ASSERT_EQ(values.size(), before + 1) << i;
        EXPECT_NEAR(values.back(), expected[i], 1e-6) << i << ::testing::PrintToString(values);
        EXPECT_TRUE(onStep(values.back())) << i;
    }
}

TEST_F(KmtFullPagesTest, TheTensionTextShowsTenTimesTheValueInQuarters)
{
    open(kTensionTile);
    // One step of 0.025 is a quarter on the display. A trailing zero is dropped, as in 4.5, but
    // one decimal is always kept, as in 5.0.
    const std::pair<double, const char*> table[] = {{0.425, "4.25"}, {0.45, "4.5"}, {0.5, "5.0"}, {0.0, "0.0"}};
    for (const auto& [value, text] : table) {
        set(14, value);
        EXPECT_EQ(textOf("tension.text"), text) << value;
    }
}

TEST_F(KmtFullPagesTest, TheDebugBoxListsTheActuatorPositionEverySecondOnlyInDebugMode)
{
    TCSI::CTraceChannel channel{"TSTKMT", TCSI::Level::Error};
    TCSI::CObservableFloat position{"TTA-Pos", channel, 1.5f};
    open(kTensionTile);
    advance(300);
    EXPECT_EQ(observableRows(), (std::vector<std::string>{})) << "never drawn without the debug word";

    announce(new CParameter(259, new CVariant(std::string("DEBUG")), nullptr, nullptr));
    ticks(1);
    EXPECT_EQ(observableRows(), (std::vector<std::string>{"TTA-Pos: 1.500000"}));
    position.set(2.25f);
    // 99 units keep the old row and one more replaces it, which pins the reading period to 100
    // units.
    advance(99);
    EXPECT_EQ(observableRows(), (std::vector<std::string>{"TTA-Pos: 1.500000"}));
    advance(1);
    EXPECT_EQ(observableRows(), (std::vector<std::string>{"TTA-Pos: 2.250000"}));
    // Read again whether or not the page is shown.
    tap(20, 20);
    ticks(25);
    ASSERT_EQ(card("pageDeck"), 0);
    position.set(3.0f);
    advance(100);
    EXPECT_EQ(observableRows(), (std::vector<std::string>{"TTA-Pos: 3.000000"}));
}

TEST_F(KmtFullPagesTest, TheLengthButtonEditsTheFullBobbinInABoxOnRelease)
{
    auto* boxes = new param_ui_testing::AnsweringBoxes;
    UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
    // Takes the answering boxes out again however the test is left, so that they don't stay
    // installed for the next test.
    struct Factory {
        ~Factory() { UICUtil::IUIWinMsgBox::IFactory::deleteInstance(); }
    } factory;
    open(kBobbinTile);
    const int button[] = {55 + 25 + 59, 61 + 27};
    post(PM_LBUTTONDOWN, button[0], button[1]);
    EXPECT_TRUE(boxes->kinds.empty()) << "on release";
    post(PM_LBUTTONUP, button[0], button[1]);
    EXPECT_EQ(boxes->kinds, (std::vector<std::int32_t>{6}));
    EXPECT_TRUE(requested(648).empty()) << "cancelled";

    boxes->confirm = true;
    boxes->entry = [] { return new CVariant(std::int32_t(250)); };
    tap(button[0], button[1]);
    EXPECT_EQ(boxes->kinds, (std::vector<std::int32_t>{6, 6}));
    EXPECT_EQ(requested(648), (std::vector<double>{250.0}));
    EXPECT_EQ(card("pageDeck"), 2);
    // The new length is only requested here; the save comes with leaving the page.
    EXPECT_EQ(requests->saves.load(), 0);
}

TEST_F(KmtFullPagesTest, TheBobbinPageDrawsItsPictureSliderAndTexts)
{
    set(337, 75);
    open(kBobbinTile);
    EXPECT_EQ(textOf("bobbin.percentage"), "75 %");
    EXPECT_EQ(textOf("bobbin.yards"), "120 Yards left on Bobbin");
    EXPECT_TRUE(matchesGolden("kmt-bobbin"));
}

// The slider's groove is black with alpha 204: 204/255 of the page behind it shows through.
TEST_F(KmtFullPagesTest, TheBobbinGrooveLetsThePageShowThrough)
{
    set(337, 75);
    open(kBobbinTile);
    // The groove's top edge (content 55, slider 153 + 12, 122 + 20), right of the handle, and
    // the page just above it.
    const COLORVAL groove = pixel(55 + 153 + 12 + 200, 122 + 20);
    const COLORVAL behind = pixel(55 + 153 + 12 + 200, 122 + 18);
    // Checks the three colour channels one by one: a channel of 200 behind the groove should read
    // 160 in it. The tolerance of 1 allows for a different rounding in the blend.
    for (const int shift : {0, 8, 16}) {
        const int below = int((behind >> shift) & 0xFF);
        EXPECT_NEAR(int((groove >> shift) & 0xFF), below * 204 / 255, 1) << std::hex << groove << " over " << behind;
    }
}

TEST_F(KmtFullPagesTest, ThePictureFollowsTheFillLevelInSixths)
{
    open(kBobbinTile);
    // The values on both sides of a border fit fill * 6 / 100 rounded down: 16 gives 0 and 17
    // gives 1. A full bobbin would give 6 and is held at the last picture, 5.
    const std::pair<int, int> table[] = {{0, 0}, {16, 0}, {17, 1}, {34, 2}, {50, 3}, {67, 4}, {84, 5}, {100, 5}};
    for (const auto& [fill, expected] : table) {
        set(337, fill);
        EXPECT_EQ(card("bobbin.picture"), expected) << fill;
    }
}

TEST_F(KmtFullPagesTest, TheFullBobbinButtonSendsAHundredOrTheLowerMaximum)
{
    open(kBobbinTile);
    const int button[] = {55 + 25 + 59, 118 + 27};
    tap(button[0], button[1]);
    EXPECT_EQ(requested(337), (std::vector<double>{100.0}));
    // With the maximum lowered to 80 the same button must ask for 80, as 100 would be beyond the
    // limit.
    announce(long_(337, 30, 0, 80));
    tap(button[0], button[1]);
    EXPECT_EQ(requested(337), (std::vector<double>{100.0, 80.0}));
}

TEST_F(KmtFullPagesTest, LeavingTheBobbinPageSavesOnceAndShowingItNothing)
{
    const int* routes[] = {kClose, kBobbinTile, kProfileTile};
    int saves = 0;
    for (const int* route : routes) {
        // Only the first round opens the sewing page afresh. Later rounds start from it, since
        // each one ends on card 0, and tap the tile directly so that the count of saves runs on.
        if (card("pageDeck") != 0 || saves == 0) open(kBobbinTile);
        else {
            tap(kBobbinTile[0], kBobbinTile[1]);
            ticks(25);
        }
        ASSERT_EQ(card("pageDeck"), 2);
        EXPECT_EQ(requests->saves.load(), saves) << "showing saves nothing";
        tap(route[0], route[1]);
        ticks(25);
        EXPECT_NE(card("pageDeck"), 2);
        EXPECT_EQ(requests->saves.load(), ++saves);
        // A route that ended on another page is brought back by way of the tension page, whose
        // tile doubles as the return button.
        if (card("pageDeck") != 0) {
            tap(kTensionTile[0], kTensionTile[1]);
            ticks(25);
            tap(20, 20);
            ticks(25);
        }
        ASSERT_EQ(card("pageDeck"), 0);
    }
}

TEST_F(KmtFullPagesTest, TheTriggerTakesAnEmptyBobbinAsAFillAtOrBelowZeroOrItsMinimumWithTheMonitorOn)
{
    // The trigger needs the monitor on, a fill value present, and a fill at or below either zero
    // or the minimum: 5 with minimum 5 counts as empty, 6 does not, and -1 does although its
    // minimum is -5.
    struct Case {
        bool monitor;
        bool hasFill;
        std::int32_t fill, min;
        int card;  // 0 the trigger, -1 the idle card (empty, so nothing shows)
    };
    // A fill of -1 with the monitor off must not look empty (-1 + 0).
    const Case table[] = {{false, true, 0, 0, -1}, {false, true, -1, -5, -1}, {true, true, 0, 0, 0},  {true, true, -1, -5, 0},
                          {true, true, 5, 5, 0},   {true, true, 1, 0, -1},    {true, true, 6, 5, -1}, {true, false, 0, 0, -1}};
    showSewing();
    for (const Case& c : table) {
        set(89, c.monitor);
        announce(new CParameter(337, c.hasFill ? new CVariant(c.fill) : nullptr, new CVariant(c.min), new CVariant(100)));
        EXPECT_EQ(card("bobbinTrigger"), c.card) << c.monitor << " " << c.hasFill << " " << c.fill << " " << c.min;
    }
}

TEST_F(KmtFullPagesTest, AnEmptyBobbinOpensThePageOnlyWithTheMonitorOn)
{
    showSewing();
    set(89, 0);
    set(337, 0);
    ticks(25);
    EXPECT_EQ(card("pageDeck"), 0) << "monitor off";
    set(337, 50);
    set(89, 1);
    // The fill is raised before the monitor goes on; in the other order the bobbin would be empty
    // with the monitor on, and the page would open here.
    ticks(25);
    EXPECT_EQ(card("pageDeck"), 0);
    set(337, 0);
    // The trigger card changes with the announcement itself, while the page follows only after
    // some ticks.
    EXPECT_EQ(card("bobbinTrigger"), 0);
    ticks(25);
    EXPECT_EQ(card("pageDeck"), 2);

    // Back on the sewing page it stays there, until a function page has been opened and closed.
    tap(kBobbinTile[0], kBobbinTile[1]);
    ticks(25);
    ASSERT_EQ(card("pageDeck"), 0);
    tap(190 + 1 + 60, 210 + 3 + 25);
    ASSERT_EQ(card("dialogDeck"), 1);
    tap(403 + 26, 21);
    ASSERT_EQ(card("dialogDeck"), 0);
    ticks(25);
    // The fill has been 0 all along, so it is the closed function page, not a new value, that lets
    // the bobbin page open again.
    EXPECT_EQ(card("pageDeck"), 2);
}

}  // namespace kmt_full_pages_test
