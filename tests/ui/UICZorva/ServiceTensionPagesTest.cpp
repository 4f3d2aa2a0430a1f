// The thread-tension cards of the service window: "6r" shows its verdict and "6s" the state of
// the calibration by card value without touching the parameters' ranges, each showing runs the
// page's own script (not while a run of it goes on), and the OK and ESC keys of "6s" follow
// the test and send their requests in order.
#include "ui/UICZorva/ServiceTestPageTesting.h"

#include "support/FileAccessTesting.h"
#include "ui/UICUtil/ParameterUITesting.h"
#include "ui/UICZorva/screens/ServicePageScript.h"
#include "ui/UIF/CUIFValueModel.h"

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

constexpr std::int32_t kTensionDifference = 111;
constexpr std::int32_t kTensionCalibration = 110;

// A script that announces the parameter's value, then waits a second.
std::string tensionAnnouncingScript(const char* name, int type, const char* value)
{
    return std::string("<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"2\">") +
           "<Element TYPE=\"CCmdPARParameterChanged\"><ParamName>\"" + name + "\"</ParamName>" +
           "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>" + std::to_string(type) + "</VARIANT_TYPE><VARIANT_VALUE>" + value +
           "</VARIANT_VALUE></ParamValue><ParamMinValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMinValue>" +
           "<ParamMaxValue TYPE=\"VARIANT\"><VARIANT_TYPE>0</VARIANT_TYPE></ParamMaxValue></Element>" +
           "<Element TYPE=\"CCmdWait\"><TimeoutMs>1000</TimeoutMs></Element></Commands></CCmdComposite></OBJECT>";
}

class ServiceTensionTest : public service_testing::ServiceTestPageTest {
protected:
    void SetUp() override
    {
        ServiceTestPageTest::SetUp();
        if (HasFatalFailure()) return;
        requests = &makeOn<param_ui_testing::RequestLog>(tst, std::vector<std::int32_t>{429});
        // As the parameter manager announces them at the start: the pages' background and the
        // decks show nothing of a parameter without a value.
        announce(429, new PARI::CVariant(false));
        announce(175, new PARI::CVariant(0.0f));
        announce(506, new PARI::CVariant(std::int32_t(0)));
    }
    void TearDown() override
    {
        // Runs still waiting end before the window goes.
        advance(120);
        ServiceTestPageTest::TearDown();
    }

    void writeScripts(const std::string& difference, const std::string& calibration)
    {
        namespace fs = std::filesystem;
        const fs::path stage = root.parent_path() / "tensionscripts";
        fs::create_directories(stage);
        testing_support::writeFile(stage / "DifferenceWeightMeasurementTest.xml", difference);
        testing_support::writeFile(stage / "CalibrateThreadTensionTest.xml", calibration);
        fs::remove_all(root / "servicescriptsstandard.zip");
        ASSERT_TRUE(testing_support::runIn(
            stage, "zip -q '" + (root / "servicescriptsstandard.zip").string() + "' DifferenceWeightMeasurementTest.xml CalibrateThreadTensionTest.xml"));
    }
    // Waits (serving the UI worker) until the deck shows the card.
    bool waitForCard(const char* deck, int expected)
    {
        for (int i = 0; i < 1000; ++i) {
            settle();
            if (card(deck) == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool running(const char* member)
    {
        bool result = false;
        ui.run([&] { result = UICZorva::screens::CServicePageScript::isRunning(std::string("servicescriptsstandard.zip|") + member); });
        return result;
    }
    // The requests so far, waiting for at least the count (some go through a worker of their own).
    Strings requested(std::size_t atLeast)
    {
        Strings all;
        for (int i = 0; i < 2000 && all.size() < atLeast; ++i) {
            settle();
            for (std::string& line : requests->take()) all.push_back(std::move(line));
            if (all.size() < atLeast) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        settle();
        for (std::string& line : requests->take()) all.push_back(std::move(line));
        return all;
    }
    int warnings()
    {
        int count = 0;
        for (const auto& line : lines.lines()) count += line.text.find("still runs, not started again") != std::string::npos;
        return count;
    }

    param_ui_testing::RequestLog* requests = nullptr;
};

// 175 selects the verdict of "6r" by card value, 4 none; 506 the state of "6s", every value
// without a card of its own (7) the last one.
TEST_F(ServiceTensionTest, TheDecksShowTheirCardByValue)
{
    const struct {
        std::int32_t subMode, parameter;
        float value;
        const char* deck;
        int card;
    } cases[] = {
        {kTensionDifference, 175, 0, "tensionResultDeck", 0}, {kTensionDifference, 175, 1, "tensionResultDeck", 1},
        {kTensionDifference, 175, 2, "tensionResultDeck", 2}, {kTensionDifference, 175, 3, "tensionResultDeck", 3},
        {kTensionDifference, 175, 4, "tensionResultDeck", -1}, {kTensionDifference, 175, 1, "tensionResultDeck", 1},
        {kTensionCalibration, 506, 0, "tensionStateDeck", 0}, {kTensionCalibration, 506, 1, "tensionStateDeck", 1},
        {kTensionCalibration, 506, 2, "tensionStateDeck", 2}, {kTensionCalibration, 506, 3, "tensionStateDeck", 3},
        {kTensionCalibration, 506, 4, "tensionStateDeck", 4}, {kTensionCalibration, 506, 7, "tensionStateDeck", 4},
        {kTensionCalibration, 506, 0, "tensionStateDeck", 0},
    };
    for (const auto& c : cases) {
        show(c.subMode);
        ASSERT_EQ(card("rootDeck"), 1);
        announce(c.parameter, c.parameter == 506 ? new PARI::CVariant(std::int32_t(c.value)) : new PARI::CVariant(c.value));
        EXPECT_EQ(card(c.deck), c.card) << c.parameter << " = " << c.value;
    }
    // The measured tension shows on the state deck's first card.
    announce(671, new PARI::CVariant(42.5f));
    ui.run([&] { EXPECT_TRUE(widget("tensionMeasuring").isVisible()); });
}

TEST_F(ServiceTensionTest, EachShowingRunsThePagesScriptButNotWhileARunOfItGoesOn)
{
    writeScripts(tensionAnnouncingScript("SRC_VALUE", 3, "2"), tensionAnnouncingScript("SRC_VALUE_LONG", 2, "3"));
    show(0);
    show(kTensionDifference);
    ASSERT_TRUE(waitForCard("tensionResultDeck", 2)) << "the difference script runs";
    EXPECT_TRUE(running("DifferenceWeightMeasurementTest.xml"));
    EXPECT_FALSE(running("CalibrateThreadTensionTest.xml"));
    EXPECT_EQ(card("tensionStateDeck"), 0) << "not the calibration's script";

    // Shown again while the run goes on: nothing starts, a Warning says so.
    announce(175, new PARI::CVariant(0.0f));
    show(1);
    show(kTensionDifference);
    advance(10);
    EXPECT_EQ(card("tensionResultDeck"), 0);
    EXPECT_EQ(warnings(), 1);

    // Once the run has ended, the next showing runs the script again.
    advance(110);
    EXPECT_FALSE(running("DifferenceWeightMeasurementTest.xml"));
    show(1);
    show(kTensionDifference);
    EXPECT_TRUE(waitForCard("tensionResultDeck", 2));
    EXPECT_EQ(warnings(), 1);

    show(kTensionCalibration);
    EXPECT_TRUE(waitForCard("tensionStateDeck", 3)) << "the calibration script runs";
    EXPECT_TRUE(running("CalibrateThreadTensionTest.xml"));
}

TEST_F(ServiceTensionTest, AMissingScriptStartsNothingAndThePageStays)
{
    show(kTensionCalibration);
    EXPECT_FALSE(running("CalibrateThreadTensionTest.xml"));
    EXPECT_EQ(card("rootDeck"), 1);
    EXPECT_EQ(card("tensionStateDeck"), 0);
    // The page did try: the script could not be loaded.
    bool tried = false;
    for (const auto& line : lines.lines()) {
        tried = tried || (line.text.find("Failed to load") != std::string::npos &&
                          line.text.find("CalibrateThreadTensionTest.xml") != std::string::npos);
    }
    EXPECT_TRUE(tried);
}

// "6s": OK only while the test is done, ESC not while it runs. OK confirms, marks the steps
// done and then saves; ESC confirms the cancel and clears TEMP.
TEST_F(ServiceTensionTest, TheCalibrationKeysFollowTheTestAndSendTheirRequestsInOrder)
{
    show(kTensionCalibration);
    const struct {
        std::int32_t response;
        bool ok, esc;
    } cases[] = {{1, false, false}, {2, false, false}, {3, true, true}, {4, false, true}, {0, false, true}};
    for (const auto& c : cases) {
        respond(c.response);
        EXPECT_EQ(visible("tensionCalibrationOk"), c.ok) << c.response;
        EXPECT_EQ(visible("tensionCalibrationEsc"), c.esc) << c.response;
    }
    confirmations();
    requests->take();
    respond(3);
    tap(365, 248);
    EXPECT_EQ(requested(2), (Strings{"change 429=1 ", "save"}));
    EXPECT_EQ(confirmations(), std::vector<std::int32_t>{0});
    respond(3);
    tap(435, 248);
    EXPECT_EQ(requested(1), Strings{"clear 2"});
    EXPECT_EQ(confirmations(), std::vector<std::int32_t>{1});
}

TEST_F(ServiceTensionTest, TheDifferencePageDrawsItsVerdict)
{
    show(kTensionDifference);
    announce(175, new PARI::CVariant(1.0f));
    announce(649, new PARI::CVariant(0.0f));
    announce(427, 118);
    announce(428, 236);
    announce(631, 472);
    EXPECT_TRUE(matchesGolden("service-difference-ok"));
}

TEST_F(ServiceTensionTest, TheCalibrationPageDrawsItsSuccess)
{
    show(kTensionCalibration);
    announce(175, new PARI::CVariant(20.0f));
    announce(673, new PARI::CVariant(20.0f));
    announce(674, new PARI::CVariant(60.0f));
    announce(675, new PARI::CVariant(100.0f));
    announce(506, new PARI::CVariant(std::int32_t(1)));
    EXPECT_TRUE(matchesGolden("service-calibration-done"));
}

// Each step count of both pages shows whole beside its caption: its blue digits lie right of the
// caption's ink and end clear of the readout's right edge, wide enough for all four digits.
TEST_F(ServiceTensionTest, EveryStepCountShowsAllItsDigitsBesideItsCaption)
{
    struct Row {
        std::int32_t page;
        const char* readout;
    };
    constexpr Row kRows[] = {
        {kTensionDifference, "tensionDifferenceSteps427"},  {kTensionDifference, "tensionDifferenceSteps428"},
        {kTensionDifference, "tensionDifferenceSteps631"},  {kTensionCalibration, "tensionCalibrationSteps427"},
        {kTensionCalibration, "tensionCalibrationSteps428"}, {kTensionCalibration, "tensionCalibrationSteps631"},
    };
    for (const std::int32_t id : {427, 428, 631}) announce(id, 3200);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.readout);
        show(row.page);
        int captionEnd = -1, digitsBegin = 480, digitsEnd = -1, right = 0;
        ui.run([&] {
            settleHere();
            presentation.Redraw(presentation.mReal);
            const PegRect area = find(row.readout)->mReal;
            right = area.wRight;
            for (int y = area.wTop; y <= area.wBottom; ++y) {
                const COLORVAL* pixels = screen.GetDrawingRow(y);
                for (int x = area.wLeft; x <= area.wRight; ++x) {
                    const int r = (pixels[x] >> 16) & 0xFF, g = (pixels[x] >> 8) & 0xFF, b = pixels[x] & 0xFF;
                    if (b > r + 60 && b > g + 60) {
                        digitsBegin = std::min(digitsBegin, x);
                        digitsEnd = std::max(digitsEnd, x);
                    } else if (r + g + b < 150) {
                        captionEnd = std::max(captionEnd, x);
                    }
                }
            }
        });
        if (digitsEnd < 0) {
            ADD_FAILURE() << "no digits";
            continue;
        }
        EXPECT_GT(digitsBegin, captionEnd);
        EXPECT_LT(digitsEnd, right - 1);
        EXPECT_GE(digitsEnd - digitsBegin, 18);
    }
}

// A readout that changes draws its new digits over what lay behind the old ones: the screen
// as the changes left it is the screen drawn anew.
TEST_F(ServiceTensionTest, ChangedReadoutsLeaveNothingOfTheirOldDigits)
{
    for (const std::int32_t id : {427, 428, 631}) announce(id, 12345678);
    show(kTensionCalibration);
    for (const int steps : {118, 7}) {
        for (const std::int32_t id : {427, 428, 631}) announce(id, steps);
    }
    for (const float grams : {1234.5f, 2.0f}) announce(673, new PARI::CVariant(grams));
    std::vector<COLORVAL> changed;
    std::vector<COLORVAL> drawn;
    ui.run([&] {
        settleHere();
        const COLORVAL* first = screen.GetDrawingRow(0);
        changed.assign(first, first + std::size_t(service_testing::kWidth) * service_testing::kHeight);
        presentation.Redraw(presentation.mReal);
        drawn.assign(first, first + std::size_t(service_testing::kWidth) * service_testing::kHeight);
    });
    std::size_t differing = 0;
    int firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (changed[i] == drawn[i]) continue;
        if (differing++ == 0) {
            firstX = int(i % service_testing::kWidth);
            firstY = int(i / service_testing::kWidth);
        }
    }
    EXPECT_EQ(differing, 0u) << "the first at (" << firstX << ", " << firstY << ")";
}

}  // namespace

// On "6s" a four-digit step count and the grams measured beside it read as two numbers: a gap
// of background lies between the count's blue digits and the grams' first ink.
TEST_F(ServiceTensionTest, AFourDigitStepCountAndTheGramsBesideItReadApart)
{
    show(kTensionCalibration);
    for (const std::int32_t id : {427, 428, 631}) announce(id, 3000);
    for (const std::int32_t id : {673, 674, 675}) announce(id, new PARI::CVariant(0.0f));
    const std::pair<const char*, const char*> rows[] = {{"tensionCalibrationSteps427", "tensionMeasured673"},
                                                        {"tensionCalibrationSteps428", "tensionMeasured674"},
                                                        {"tensionCalibrationSteps631", "tensionMeasured675"}};
    for (const auto& [steps, grams] : rows) {
        SCOPED_TRACE(steps);
        int digitsEnd = -1, gramsBegin = 480;
        ui.run([&] {
            settleHere();
            const PegRect count = find(steps)->mReal;
            const PegRect measured = find(grams)->mReal;
            for (int y = count.wTop; y <= count.wBottom; ++y) {
                const COLORVAL* pixels = screen.GetDrawingRow(y);
                for (int x = count.wLeft; x <= measured.wRight; ++x) {
                    const int r = (pixels[x] >> 16) & 0xFF, g = (pixels[x] >> 8) & 0xFF, b = pixels[x] & 0xFF;
                    if (x <= count.wRight && b > r + 60 && b > g + 60) digitsEnd = std::max(digitsEnd, x);
                    if (x >= measured.wLeft && r + g + b < 150) gramsBegin = std::min(gramsBegin, x);
                }
            }
        });
        ASSERT_GE(digitsEnd, 0) << "no digits";
        EXPECT_GE(gramsBegin - digitsEnd, 4);
    }
}
