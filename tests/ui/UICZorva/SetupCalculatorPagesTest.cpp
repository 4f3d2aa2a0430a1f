// The calculator and the stitch counter of the setup window, driven by touches on their keys:
// the entry field over the sub-application's text model, the trip count over parameters 474
// and 657, the help popups that close their own deck.
#include "ui/UICZorva/SetupWindowTesting.h"

#include <map>
#include <string>

#include "ui/UICUtil/CUIModelText.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UIF/CUIFPresentationModel.h"

namespace {

using setup_testing::CParameter;
using setup_testing::CVariant;

// The key centres of the calculator: digits, ".", + - * / C =, < backspace, E the entry field.
const std::map<char, std::pair<int, int>> kCalcKeys = {
    {'<', {316, 30}}, {'E', {216, 29}}, {'C', {191, 72}}, {'/', {266, 72}}, {'*', {316, 72}}, {'-', {316, 114}},
    {'+', {316, 156}}, {'=', {316, 219}}, {'1', {166, 198}}, {'2', {216, 198}}, {'3', {266, 198}}, {'4', {166, 156}},
    {'5', {216, 156}}, {'6', {266, 156}}, {'7', {166, 114}}, {'8', {216, 114}}, {'9', {266, 114}}, {'.', {266, 240}},
    {'0', {191, 240}},
};

constexpr int kTripReset[] = {424, 69};

class SetupCalculatorPagesTest : public setup_testing::SetupWindowTest {
protected:
    void SetUp() override
    {
        setup_testing::SetupWindowTest::SetUp();
        if (HasFatalFailure()) return;
        tst.run([&] { trip = new uici_testing::ChangeProbe({657}); });
    }
    void TearDown() override
    {
        tst.run([&] { delete trip; });
        setup_testing::SetupWindowTest::TearDown();
    }
    // The home menu, then its tile: w5227 the calculator, w5228 the stitch counter.
    void open(int tileX)
    {
        enter(160);
        tap(tileX, 178);
    }
    void keys(const std::string& pressed)
    {
        for (char key : pressed) {
            const auto [x, y] = kCalcKeys.at(key);
            tap(x, y);
        }
    }
    std::string entry()
    {
        std::string text;
        ui.run([&] { text = setup->getTextModel()->getText(); });
        return text;
    }
    std::string tripText()
    {
        std::string text;
        ui.run([&] { text = swidget("tripCount").getPresentationModel()->getValueTextProvider()->getText(); });
        return text;
    }
    void stitches(std::int32_t total, std::int32_t mark)
    {
        announce(long_(474, total, 0, 2000000000));
        announce(long_(657, mark, 0, 2000000000));
        settle();
    }
    std::vector<std::int32_t> marks()
    {
        settle();
        std::vector<std::int32_t> values;
        for (const auto& request : trip->requests()) values.push_back(request->getValue(CParameter::Temp, true)->getLong());
        return values;
    }

    uici_testing::ChangeProbe* trip = nullptr;
};

}  // namespace

TEST_F(SetupCalculatorPagesTest, TheKeysCalculateInTheEntryField)
{
    open(240);
    ASSERT_EQ(scard("subModeDeck"), 4);
    ASSERT_EQ(scard("calculatorDeck"), 0);
    // Each row goes on from the one before; C starts again from 0.
    struct Row {
        const char* keys;
        const char* shown;
    };
    const Row rows[] = {
        {"C12+3=", "15"},
        {"4", "4"},
        {"C7/2=", "3.5000"},
        {"C5/0=", "Error"},
        {"3", "3"},
        {"C50000*50000=", "2500000000"},
        {"C9-12=", "-3"},
        {"C", "0"},
        {"12<", "1"},
        {"<<", ""},
        {"E", ""},
        {"C2.5*4=", "10"},
        {"E", ""},
    };
    for (const Row& row : rows) {
        keys(row.keys);
        EXPECT_EQ(entry(), row.shown) << row.keys;
    }
    EXPECT_TRUE(taken().empty()) << "the keys send nothing";
}

TEST_F(SetupCalculatorPagesTest, BackspaceTakesACharacterReferenceWholeAndTheEntryStopsAt350)
{
    open(240);
    // The entry field empties the text and ends the replacing of a shown result.
    keys("E");
    ui.run([&] { setup->getTextModel()->setText("12&#1234;"); });
    keys("<");
    EXPECT_EQ(entry(), "12");
    // 349 characters, then two more keys: the second is not taken.
    ui.run([&] { setup->getTextModel()->setText(std::string(349, '9').c_str()); });
    keys("99");
    EXPECT_EQ(entry(), std::string(350, '9'));
    // A number beyond the float range is an error, not "inf".
    keys("*");
    EXPECT_EQ(entry(), "Error");
    keys("2=");
    EXPECT_EQ(entry(), "0");
}

TEST_F(SetupCalculatorPagesTest, TheEntryKeepsItsTextAcrossLeavingAndANewTree)
{
    open(240);
    keys("C12+3=");
    enter(1);
    ui.run([&] { setupWindow->release(); });
    settle();
    open(240);
    EXPECT_EQ(entry(), "15");
    // The running result stays with the sub-application too.
    keys("+1=");
    EXPECT_EQ(entry(), "16");
}

TEST_F(SetupCalculatorPagesTest, TheStitchCounterShowsTheTripAndItsResetMarksTheTotal)
{
    stitches(1200, 200);
    open(390);
    ASSERT_EQ(scard("subModeDeck"), 5);
    EXPECT_EQ(tripText(), "1000 Stitches");
    // The machine sews on.
    announce(long_(474, 1250, 0, 2000000000));
    settle();
    EXPECT_EQ(tripText(), "1050 Stitches");
    tap(kTripReset[0], kTripReset[1]);
    EXPECT_EQ(marks(), (std::vector<std::int32_t>{1250}));
    // The machine takes the new mark.
    announce(long_(657, 1250, 0, 2000000000));
    settle();
    EXPECT_EQ(tripText(), "0 Stitches");
    EXPECT_TRUE(taken().empty());
}

TEST_F(SetupCalculatorPagesTest, TheStitchCounterTable)
{
    struct Row {
        std::int32_t total, mark;
        const char* shown;
    };
    // A mark above the total (a counter reset elsewhere) shows the negative difference.
    for (const Row& row : {Row{1200, 200, "1000 Stitches"}, Row{1200, 1200, "0 Stitches"}, Row{0, 0, "0 Stitches"},
                           Row{2000000000, 0, "2000000000 Stitches"}, Row{100, 300, "-200 Stitches"}}) {
        stitches(row.total, row.mark);
        open(390);
        EXPECT_EQ(tripText(), row.shown) << row.total << " " << row.mark;
    }
}

TEST_F(SetupCalculatorPagesTest, TheHelpPopupsCloseTheirOwnDeck)
{
    UICUtil::CUIVFMActionDelegator* delegator = setupWindow->getVFMActionDelegator();
    struct Row {
        int tileX;
        const char* deck;
    };
    for (const Row& row : {Row{240, "calculatorDeck"}, Row{390, "stitchCounterDeck"}}) {
        for (const char* closing : {"function 46", "touch beside the button"}) {
            open(row.tileX);
            std::size_t page = 0;
            ui.run([&] { page = delegator->getPushedCount(46); });
            showCard(row.deck, 1);
            ASSERT_EQ(scard(row.deck), 1) << row.deck;
            ui.run([&] { EXPECT_EQ(delegator->getPushedCount(46), page + 1) << row.deck; });
            if (std::string(closing) == "function 46") {
                function(46);
                advance(40);
            } else {
                tap(50, 50);
            }
            EXPECT_EQ(scard(row.deck), 0) << row.deck << ", " << closing;
            EXPECT_EQ(scard("helpDeck"), 0) << row.deck << ", " << closing;
            ui.run([&] { EXPECT_EQ(delegator->getPushedCount(46), page) << row.deck << ", " << closing; });
            for (const std::string& sent : taken()) EXPECT_EQ(sent.rfind("mode 3/", 0), 0u) << sent;
        }
    }
    // The page's own handler again.
    function(46);
    advance(40);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 6/0"}));
}

TEST_F(SetupCalculatorPagesTest, GoldenPages)
{
    open(240);
    keys("C12+3=");
    EXPECT_TRUE(setupMatchesGolden("setup-calculator"));
    stitches(1200, 200);
    open(390);
    EXPECT_TRUE(setupMatchesGolden("setup-stitch-counter"));
}
