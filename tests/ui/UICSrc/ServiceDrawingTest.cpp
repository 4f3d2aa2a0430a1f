// The service screens' drawn models on the window thread: the thread-tension calibration plot
// (golden dumps of a 267 x 170 panel: two curves in 0..1, two scaled into 0..300 with the
// stepper position, one hidden), the sensor direction dial and the foot-control models over
// the application's parameter adapters.
#include "ui/UICSim/UICSimTesting.h"

#include <algorithm>
#include <cmath>

#include "interfaces/TTAI/ThreadTensionMessages.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSrc/CUICSrcModelFootControl.h"
#include "ui/UICSrc/CUICSrcModelKMTDirection.h"
#include "ui/UICSrc/CUICSrcModelTTACalibration.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/UIFTesting.h"

using namespace uicsim_testing;
using UICSrc::CUICSrcModelTTACalibration;

namespace {

constexpr COLORVAL kWhite = 0xFFFFFF;

// Keeps the models and the parameter adapters on the window thread, while announcements come from
// the emulator's thread. What a test makes through created() is terminated in TearDown, so the
// tests themselves leave their models alone.
class ServiceDrawingTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // The last announced parameters are static and outlive a test. They are cleared here and
        // again in TearDown, so that a model does not start from a value of another test.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        onWindowThread([&] { parameters = new UICI::CUIParameters; });
    }
    void TearDown() override
    {
        onWindowThread([&] {
            // The models go before the adapters, because the dial and foot-control models were
            // built with the parameters pointer. Both go before the base class, as this still
            // needs the window thread.
            for (UICI::IUIThing* thing : things) thing->terminate();
            delete parameters;
        });
        SimTest::TearDown();
        PARI::CMsgPARParameterChanged::resetLastParameters();
    }
    // The parameter announced from the emulator's thread, then taken on the window thread.
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, value));
        pfe.run([&] {
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
            sender.send(parameter);
        });
        // Settling here lets a test check a model right after announce() returns.
        settle();
    }
    // Makes 41 points of top * (i / 40) ^ power, from 0 up to top. Power 1 is a straight line, 2
    // sags and 0.5 bulges: with top 300 and power 0.5 the point i = 10 is 150, where the straight
    // line would have 75.
    static PARI::CVariant* curve(double top, double power)
    {
        std::vector<double> values;
        for (int i = 0; i <= 40; ++i) values.push_back(top * std::pow(i / 40.0, power));
        return new PARI::CVariant(std::move(values));
    }
    // A white panel of the size at (0, 0) bound to the model.
    void showPanel(UIF::CUIFPresentationModel* model, int width, int height)
    {
        onWindowThread([&] {
            auto* panel = new UIF::CUIFPanel(0, 0, width, height, model, 0, 0);
            auto* look = new UIF::CUIFVisualAspect(0);
            look->fillColor().setRGBValue(kWhite);
            panel->setAspect(look);
            show(panel);
        });
    }
    // Creates the thing on the window thread and notes it for TearDown, which then terminates it.
    // It is noted even if create() fails.
    template <class Thing>
    Thing* created(Thing* thing)
    {
        onWindowThread([&] {
            EXPECT_TRUE(thing->create());
            things.push_back(thing);
        });
        return thing;
    }
    ::testing::AssertionResult plotIs(const std::string& golden)
    {
        // Redrawn first, so that the golden file is compared with the model's present state.
        // GetXRes() gives the distance between rows, and the fixed 267 x 170 needs a screen of at
        // least that size.
        redraw();
        return testing_support::matchesGolden(screen->GetDrawingRow(0), 267, 170, screen->GetXRes(),
                                              testing_support::goldenFile("ui/UICSrc", golden));
    }

    UICI::CUIParameters* parameters = nullptr;
    // Terminated in the order of creation.
    std::vector<UICI::IUIThing*> things;
};

}  // namespace

TEST_F(ServiceDrawingTest, ThePlotScalesBothCurvesIntoOneRangeAndMarksTheTensionAtATenthOfTheWidthPerStep)
{
    startScreen(267, 170);
    auto* plot = created(new CUICSrcModelTTACalibration);
    announce(627, curve(1.0, 1.0));
    announce(628, curve(1.0, 2.0));
    // Each unit of tension moves the marker by a tenth of the width, so 5 stands in the middle.
    announce(300, new PARI::CVariant(5.0f));
    showPanel(plot, 267, 170);
    EXPECT_TRUE(plotIs("tta-plot-unit")) << "labels (0.0..1.0), marker at tension 5 in the middle, TTA-Pos: (0)";
    onWindowThread([&] {
        // ASSERT leaves just this lambda, not the test; the remaining checks in it are skipped.
        ASSERT_EQ(plot->getTracks().size(), 2u);
        EXPECT_EQ(plot->getMax(), 1.0f);
        // The two tracks have the indexes 0 and 1; the index after them gives null.
        EXPECT_EQ(plot->getItemModel(2), nullptr);
        EXPECT_EQ(plot->getLine()->getPositionText(), "0");
    });

    // The curves end at different tops but share the range of the larger one, so the first ends at
    // 250 / 300, five sixths of the height.
    announce(627, curve(250.0, 1.0));
    announce(628, curve(300.0, 0.5));
    // Ten already reaches the right edge, so 40 is held there instead of being drawn four widths
    // out.
    announce(300, new PARI::CVariant(40.0f));
    pfe.run([] {
        TTAI::CMsgTTAStepperStateChanged::CMsgTTAStepperStateChangedSender sender;
        sender.send(AXIS::Steps(1234), 0, 4000, 0);
    });
    settle();
    EXPECT_TRUE(plotIs("tta-plot-scaled")) << "labels (0.0..300.0), TTA-Pos: (1234), a tension beyond 10 at the right edge";

    // The value set on the plot chooses which curves are shown; it is not a point to draw.
    onWindowThread([&] { plot->setValue(0.0f); });
    EXPECT_TRUE(plotIs("tta-plot-service-only")) << "the service curve alone, labels one row up";
    // Attached after the first choice, so the count covers the next setValue() alone.
    Notifications& notified = countNotifications(plot);
    onWindowThread([&] { plot->setValue(5.0f); });
    EXPECT_EQ(notified.count.load(), 1) << "no curve 5, still told";
}

TEST_F(ServiceDrawingTest, TheDialPointsByDegreesFromTheCentreOfItsClientArea)
{
    // Odd sizes give the panel a true centre pixel, (50, 30).
    startScreen(101, 61);
    auto* first = created(new UICSrc::CUICSrcModelKMTDirection(parameters, 0));
    auto* second = created(new UICSrc::CUICSrcModelKMTDirection(parameters, 1));
    showPanel(first, 101, 61);
    constexpr COLORVAL kRed = 0xBF0000, kGreen = 0x00BF00;
    // The angle and the pixel where the tip should lie. Angles turn counter-clockwise from the
    // right while y grows downwards, so 90 degrees gives 30 - 26 = 4. -90 and 270 meet in the same
    // pixel.
    struct Row {
        float degrees;
        int tipX, tipY;
    };
    // Centre (50, 30), radius 61 / 2 - 4 = 26.
    const Row rows[] = {{0.0f, 76, 30}, {90.0f, 50, 4}, {180.0f, 24, 30}, {-90.0f, 50, 56}, {270.0f, 50, 56}, {45.9f, 68, 12}};
    // At 45.9 degrees the offsets are 18.09 and 18.67. Both come out as 18, giving (68, 12);
    // rounding to the nearest would put y at 11.
    for (const Row& row : rows) {
        announce(247, new PARI::CVariant(row.degrees));
        redraw();
        EXPECT_EQ(pixel(50, 30), kGreen) << row.degrees;
        // The red disc, 7 x 7, is centred on the tip.
        int left = 101, right = -1, top = 61, bottom = -1;
        // Finds the box around the pixels of exactly this red. The limits start inverted, so the
        // first hit sets all four; with no red pixel right - left would be -102 and fail the width
        // check.
        for (int y = 0; y < 61; ++y) {
            for (int x = 0; x < 101; ++x) {
                if (pixel(x, y) != kRed) continue;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        // For 0 degrees the disc covers x from 73 to 79, and (73 + 79) / 2 is 76.
        EXPECT_EQ((left + right) / 2, row.tipX) << row.degrees;
        EXPECT_EQ((top + bottom) / 2, row.tipY) << row.degrees;
        EXPECT_EQ(right - left, 6) << row.degrees;
    }
    onWindowThread([&] {
        // The value keeps its fraction, although the drawing works in whole pixels.
        EXPECT_FLOAT_EQ(first->getValue(), 45.9f);
        EXPECT_EQ(second->getValue(), 0.0f) << "the second sensor follows 680 only";
    });
    // The second dial has no panel and still follows its parameter.
    announce(680, new PARI::CVariant(12.0f));
    onWindowThread([&] { EXPECT_EQ(second->getValue(), 12.0f); });
}

TEST_F(ServiceDrawingTest, TheFootControlShowsTheForwardRangeAndTheKickBackWhileInitialised)
{
    auto* position = created(new UICSrc::CUICSrcModelFootControlPosition(parameters));
    auto* kickBack = created(new UICSrc::CUICSrcModelFootControlKickBack(parameters));
    // Announced before the models are initialised. They ignore it for now, but initialize() picks
    // it up below as the last known position.
    announce(141, new PARI::CVariant(std::int32_t(-120)));
    onWindowThread([&] {
        EXPECT_EQ(position->getValue(), 0.0f) << "nothing before the initialise step";
        EXPECT_FALSE(kickBack->isSelected());
        // The effect is checked in the same run, so initialize() has to take the last position
        // before it returns. -120 is a kick-back: the position shows 0 without a text and the lamp
        // is selected.
        position->initialize({});
        kickBack->initialize({});
        EXPECT_EQ(position->getValue(), 0.0f);
        EXPECT_EQ(position->getValueTextProvider(), nullptr);
        EXPECT_TRUE(kickBack->isSelected());
    });
    announce(141, new PARI::CVariant(std::int32_t(300)));
    onWindowThread([&] {
        EXPECT_EQ(position->getValue(), 300.0f);
        // Asserted, because a null provider is a valid answer and the next line goes through the
        // pointer.
        ASSERT_NE(position->getValueTextProvider(), nullptr);
        EXPECT_STREQ(position->getValueTextProvider()->getText(), "300");
        EXPECT_FALSE(kickBack->isSelected());
        position->deinitialize({});
        kickBack->deinitialize({});
    });
    // A lamp still following would be selected by -5, so its staying off shows that deinitialize()
    // ended the link.
    announce(141, new PARI::CVariant(std::int32_t(-5)));
    onWindowThread([&] {
        EXPECT_EQ(position->getValue(), 0.0f) << "no longer following";
        EXPECT_FALSE(kickBack->isSelected());
    });
}

// While the pedal moves the position changes every few milliseconds; the kick-back lamp hears
// only of the changes into and out of the kick-back.
TEST_F(ServiceDrawingTest, TheKickBackTellsItsObserversOnlyWhenItTurns)
{
    auto* kickBack = created(new UICSrc::CUICSrcModelFootControlKickBack(parameters));
    uif_testing::Observer observer;
    onWindowThread([&] {
        // Initialised before the observer is attached, so a notification from that step would not
        // be counted.
        kickBack->initialize({});
        kickBack->attach(&observer);
    });
    // The calls are running totals. The first position is told even though the lamp stays off;
    // after that -1 turns it on (2) and 0 turns it off (3), since zero belongs to the forward
    // range. The moves between these are silent.
    const struct {
        std::int32_t position;
        int calls;
    } moves[] = {{10, 1}, {20, 1}, {300, 1}, {-1, 2}, {-120, 2}, {0, 3}, {5, 3}};
    for (const auto& move : moves) {
        announce(141, new PARI::CVariant(move.position));
        onWindowThread([&] { EXPECT_EQ(observer.calls, move.calls) << move.position; });
    }
    onWindowThread([&] {
        // The observer is a local object, and the model lives on until TearDown.
        kickBack->detach(&observer);
        kickBack->deinitialize({});
    });
}
