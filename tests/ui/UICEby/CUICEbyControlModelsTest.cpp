// The embroidery control's models: the texts of the remaining time and of the stitch position,
// the skip and tutorial models, the progress of a recalculation, the basting and resequencing
// settings (a change is a request; the control hears of it when the parameter comes back) and
// the mode action.
#include "ControlTesting.h"

#include <memory>

#include "ui/UICEby/CModelCalibrateAllowed.h"
#include "ui/UICEby/CUICEbyControlModels.h"
#include "ui/UICEby/UICEbyEvents.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFValueButton.h"
#include "ui/UIF/CUIFVisualAspect.h"

using namespace control_testing;

namespace {

// Adds a log for the resequencing parameter, 498. The basting requests, on 366, are read through
// the common fixture's changeRequests instead.
class CUICEbyControlModelsTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        resequencing = &makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{498});
    }
    std::string text(UIF::CUIFModel* model)
    {
        // Tests compare the text as well as the value because the two can differ: at the first
        // stitch of a layer the value is 0 and the text starts with 1.
        std::string shown;
        on([&] { shown = model->getValueTextProvider()->getText(); });
        return shown;
    }
    // A design of stop layers with the given coordinate counts, 1 unit apart.
    void designOfLayers(std::initializer_list<std::int32_t> counts)
    {
        on([&] {
            testing_support::MemoryDesign& design = engine->designs.add();
            // Each count becomes one stop layer, in the order given, so {3000, 2000} puts the
            // second layer at the indices 3000 to 4999.
            for (const std::int32_t n : counts) {
                testing_support::MemoryStopLayer& layer = design.addLayer();
                // The x position wraps at 300: coordinate 299 is at 299 and coordinate 300 is back
                // at 0. Even a layer of thousands stays within that width.
                for (std::int32_t i = 0; i < n; ++i) layer.add(static_cast<float>(i % 300), 0.0F);
            }
        });
    }

    param_ui_testing::RequestLog* resequencing = nullptr;
};

TEST_F(CUICEbyControlModelsTest, RemainingMinutesShowLessThanOneBelowAMinute)
{
    startControl();
    // Zero and a negative estimate share the text for less than a minute; 1 is the first value
    // shown as a number.
    const struct {
        std::int32_t minutes;
        const char* shown;
    } cases[] = {{0, "<1 min."}, {-4, "<1 min."}, {1, "1 min."}, {12, "12 min."}};
    for (const auto& c : cases) {
        call([&](Control& control) {
            control.setTotalRemainingMinutes(c.minutes);
            control.setLayerRemainingMinutes(c.minutes);
        });
        EXPECT_EQ(text(control->getModelTotalRemainingStitchingTime()), c.shown) << c.minutes;
        EXPECT_EQ(text(control->getModelLayerRemainingStitchingTime()), c.shown) << c.minutes;
    }
}

TEST_F(CUICEbyControlModelsTest, StitchPositionsCountInTheWholeDesignAndInTheCurrentLayer)
{
    designOfLayers({3000, 2000});
    startControl();
    // The index counts from zero and the text from one, so 99 reads as 100 in both models.
    call([](Control& c) { c.setCurrentStitchIndex(99); });
    EXPECT_EQ(text(control->getModelTotalRemainingStitches()), "100 / 5000");
    EXPECT_EQ(text(control->getModelLayerRemainingStitches()), "100 / 3000");
    // The first stitch of the second layer.
    call([](Control& c) { c.setCurrentStitchIndex(3000); });
    // The layer model subtracts the 3000 stitches before its layer: 3000 - 3000 + 1 gives 1, while
    // the total reads 3000 + 1.
    EXPECT_EQ(text(control->getModelTotalRemainingStitches()), "3001 / 5000");
    EXPECT_EQ(text(control->getModelLayerRemainingStitches()), "1 / 2000");
    on([&] {
        // The value stays zero-based, unlike the text. The maximum follows the current layer, so
        // it is 2000 here and no longer 3000.
        EXPECT_EQ(control->getModelLayerRemainingStitches()->getValue(), 0.0F);
        EXPECT_EQ(control->getModelLayerRemainingStitches()->getMax(), 2000.0F);
        EXPECT_EQ(control->getModelTotalRemainingStitches()->getMax(), 5000.0F);
    });
}

TEST_F(CUICEbyControlModelsTest, WithoutStitchesThePositionsCountNothing)
{
    startControl();
    // There is no layer to find index 5 in, so the layer model shows zeros. The total model still
    // adds one to the index and shows 6 against a count of 0.
    call([](Control& c) { c.setCurrentStitchIndex(5); });
    EXPECT_EQ(text(control->getModelLayerRemainingStitches()), "0 / 0");
    EXPECT_EQ(text(control->getModelTotalRemainingStitches()), "6 / 0");
}

TEST_F(CUICEbyControlModelsTest, AWidgetOfTheLayerTakesTheThreadColourWithAReadableText)
{
    designOfLayers({10});
    startControl();
    // The text colour depends on how bright the thread is: the dark blue and the middle grey get
    // white, the light yellow gets black.
    const struct {
        std::uint8_t r, g, b;
        std::uint32_t text;
    } cases[] = {{30, 30, 200, 0xFFFFFF}, {150, 150, 150, 0xFFFFFF}, {250, 250, 100, 0x000000}};
    for (const auto& c : cases) {
        on([&] {
            // The thread is changed in place in the engine's design, so the model has to read the
            // colour anew for each case and may not keep an earlier one.
            testing_support::MemoryThread& thread = engine->designs.at(0).layers.at(0)->thread;
            thread.red = c.r;
            thread.green = c.g;
            thread.blue = c.b;
            // A new panel for each case, so no colour from the case before can make a check pass.
            UIF::CUIFPanel panel(0, 0, 100, 30, control->getModelLayerRemainingStitches(), 0, 0);
            // The colour 1, 2, 3 is in none of the cases. It only marks these colours as set,
            // which is the condition for the model to replace them.
            panel.getAspect(0)->frameColor() = UIF::CUIFColor(1, 2, 3);
            panel.getAspect(0)->valueText()->textColor() = UIF::CUIFColor(1, 2, 3);
            panel.getAspect(2)->fillColor() = UIF::CUIFColor(1, 2, 3);
            // Not set: left as it is.
            panel.getAspect(2)->frameColor() = UIF::CUIFColor();
            control->getModelLayerRemainingStitches()->customizeWidget(&panel);
            const UIF::CUIFColor thread24(c.r, c.g, c.b);
            // The mask drops the top byte, so only red, green and blue are compared.
            EXPECT_EQ(panel.findAspect(0)->frameColor().getValue() & 0xFFFFFF, thread24.getValue() & 0xFFFFFF);
            EXPECT_EQ(panel.findAspect(2)->fillColor().getValue() & 0xFFFFFF, thread24.getValue() & 0xFFFFFF);
            EXPECT_FALSE(panel.findAspect(2)->frameColor().isSet());
            EXPECT_EQ(panel.findAspect(0)->getValueText()->textColor().getValue() & 0xFFFFFF, c.text) << int(c.r);
        });
    }
}

TEST_F(CUICEbyControlModelsTest, TheSkipModelShowsTheCountAndAskedValuesStartASkip)
{
    designOfStitches(300);
    startControl();
    EXPECT_EQ(text(control->getModelSkipStitches()), "0");
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    // The value only leads to skipping; a second one skips, truncated.
    call([](Control& c) { c.getModelSkipStitches()->setValue(10.9F); });
    EXPECT_EQ(leaf(), "skippingStitches");
    call([](Control& c) { c.getModelSkipStitches()->setValue(10.9F); });
    status(10);
    // The 10.9 asked for has become 10, and the status reporting position 10 has come in before
    // the text is read.
    EXPECT_EQ(text(control->getModelSkipStitches()), "10");
    on([&] { EXPECT_TRUE(control->getModelSkipStitches()->isSelected()); });
}

TEST_F(CUICEbyControlModelsTest, TheSkipRangeSpansTheDesignBothWaysSoStepButtonsDoNotClamp)
{
    designOfStitches(300);
    startControl();
    on([&] {
        UIF::CUIFValueModel* skip = control->getModelSkipStitches();
        // The range is the stitch count in both directions. With a minimum of 0 a step back from
        // the initial 0 would fall outside it and the button would be disabled.
        EXPECT_EQ(skip->getMin(), -300.0F);
        EXPECT_EQ(skip->getMax(), 300.0F);
        // From 0 the steps of 300 and -300 land exactly on the limits, which still count as
        // inside.
        for (const float step : {10.0F, -10.0F, 300.0F, -300.0F}) {
            UIF::CUIFValueButton button(0, 0, 40, 30, skip, 0, 0);
            button.setStep(step);
            EXPECT_TRUE(button.isEnabled()) << step;
        }
        UIF::CUIFValueButton past(0, 0, 40, 30, skip, 0, 0);
        past.setMode(UIF::CUIFValueButton::kFixed);
        // One more than the maximum of 300, the smallest whole number that must disable the
        // button.
        past.setFixedValue(301.0F);
        EXPECT_FALSE(past.isEnabled()) << "beyond the last stitch";
    });
}

TEST_F(CUICEbyControlModelsTest, TheTutorialValueTogglesAndZeroSwitchesItOff)
{
    startControl();
    const auto tutorial = [&](float value) {
        // The trailing underscore keeps the local from hiding the helper on, which is called on
        // the next line.
        bool on_ = false;
        on([&] {
            control->getModelTutorialIsActive()->setValue(value);
            on_ = control->isTutorialActive();
        });
        return on_;
    };
    // Each line starts from the state the one before has left, so the order matters. A value other
    // than zero flips the state, whatever its size: 1 switches on, 1 again off, 2.5 on. Zero
    // switches off and does not flip, as the repeated zero shows.
    EXPECT_TRUE(tutorial(1.0F));
    EXPECT_FALSE(tutorial(1.0F));
    EXPECT_TRUE(tutorial(2.5F));
    EXPECT_FALSE(tutorial(0.0F));
    EXPECT_FALSE(tutorial(0.0F));
}

TEST_F(CUICEbyControlModelsTest, TheProgressEndsTheWaitWithOkOrEscape)
{
    designOfStitches(300);
    startControl();
    walkToStitchStopped();
    UICEby::CUICEbyControl::CModelRecalculateStitchesProgress* progress = control->getModelRecalculateStitchesProgress();
    // No recalculation runs here; the test itself plays the part of the one reporting progress.
    on([&] { progress->progressChanged(40); });
    on([&] { EXPECT_EQ(progress->getValue(), 40.0F); });
    // Success acts like the OK key and moves on from the stopped state. It also sets the progress
    // back to 0 for the next run.
    call([&](Control&) { progress->finished(true); });
    EXPECT_EQ(leaf(), "readyToStart");
    on([&] { EXPECT_EQ(progress->getValue(), 0.0F); });
    // Failure acts like escape and leads one state back.
    call([&](Control&) { progress->finished(false); });
    EXPECT_EQ(leaf(), "stitchStopped");
}

TEST_F(CUICEbyControlModelsTest, ABastingChangeIsRequestedEveryTimeAndActsWhenItComesBack)
{
    designOfStitches(100);
    startControl();
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    // The count without basting, which must come back exactly once the parameter returns to 0.
    std::int32_t plain = 0;
    on([&] { plain = combined->getStitchCount(nullptr); });
    // Told by the parameter, the control adds the stitches around the design.
    announce(UICEby::CUICEbyControl::CModelAddBastingStitches::kParameter, 1);
    settle();
    std::int32_t basted = 0;
    on([&] {
        basted = combined->getStitchCount(nullptr);
        EXPECT_EQ(control->getModelAddBastingStitches()->getValue(), 1.0F);
    });
    EXPECT_GT(basted, plain);
    // Drops the requests made so far, so that the list below holds only those of setValue.
    changeRequests();
    // The same value again is still asked for; by itself it changes nothing.
    call([](Control& c) { c.getModelAddBastingStitches()->setValue(1.0F); });
    EXPECT_EQ(changeRequests(), (std::vector<std::string>{"change 366=1 ", "save"}));
    // The request alone leaves the design as it is; only the announcement below takes the stitches
    // away.
    on([&] { EXPECT_EQ(combined->getStitchCount(nullptr), basted); });
    announce(UICEby::CUICEbyControl::CModelAddBastingStitches::kParameter, 0);
    settle();
    on([&] { EXPECT_EQ(combined->getStitchCount(nullptr), plain); });
}

TEST_F(CUICEbyControlModelsTest, AResequencingValueThatMatchesTheSettingSendsNothing)
{
    startControl();
    UICEby::CUICEbyControl::CModelResequenceColorLayers* model = control->getModelResequenceColorLayers();
    // As a whole number 0.4 is 0, which is the setting already, so no request goes out. The
    // basting model differs: it asks again even for an equal value.
    call([&](Control&) { model->setValue(0.4F); });
    EXPECT_TRUE(resequencing->take().empty());
    call([&](Control&) { model->setValue(1.0F); });
    // Lets requests still queued on the UI thread reach the log before it is read.
    ui.flush();
    EXPECT_EQ(resequencing->take(), (std::vector<std::string>{"change 498=1 ", "save"}));
}

TEST_F(CUICEbyControlModelsTest, AModeActionSendsItsMode)
{
    startControl();
    std::unique_ptr<UICEby::CUICEbyControl::CActionSetMode> action;
    // The caller owns the action. It is created, run and destroyed on the control's thread, and
    // reset explicitly at the end so that it goes before the control does.
    on([&] { action.reset(control->createSetModeAction(30)); });
    call([&](Control&) { action->execute(nullptr); });
    EXPECT_EQ(mode(), 30);
    // Only the mode changes; the state machine stays where it was.
    EXPECT_EQ(leaf(), "newDesign_select");
    on([&] { action.reset(); });
}

TEST_F(CUICEbyControlModelsTest, CalibrationIsAllowedWhileDesignsAreEditedAndNotWhileOneIsStitchedOut)
{
    using UICEby::CModelCalibrateAllowed;
    designOfStitches(300);
    // Starts from the opposite value, so the permission seen after the start must have come from
    // the control entering editing.
    CModelCalibrateAllowed::setAllowed(false);
    startControl();
    ASSERT_EQ(leaf(), "editDesign");
    EXPECT_TRUE(CModelCalibrateAllowed::getInstance()->isEnabled());
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    EXPECT_FALSE(CModelCalibrateAllowed::getInstance()->isEnabled());
    call([](Control& c) { c.confirm(); });
    ASSERT_EQ(leaf(), "readyToStart");
    EXPECT_FALSE(CModelCalibrateAllowed::getInstance()->isEnabled());
    call([](Control& c) { c.editDesign(); });
    ASSERT_EQ(leaf(), "editDesign");
    EXPECT_TRUE(CModelCalibrateAllowed::getInstance()->isEnabled());
    // The permission is static and outlives the test, so it is left switched on for the others.
    CModelCalibrateAllowed::setAllowed(true);
}

TEST_F(CUICEbyControlModelsTest, InAStoneLayerOnlyTheStitchesAreCounted)
{
    // An ordinary layer of 200 stitches, then a stone layer of 30 coordinates at 200..229 of
    // which 10 are stitches, 5 of them in 200..209; the rest are moves.
    on([&] {
        testing_support::MemoryDesign& design = engine->designs.add();
        testing_support::MemoryStopLayer& plain = design.addLayer();
        for (int i = 0; i < 200; ++i) plain.add(static_cast<float>(i), 0.0F);
        testing_support::MemoryStopLayer& stones = design.addLayer();
        // The layer counts as a stone layer because of this description; the coordinates alone
        // would not tell.
        stones.thread.description = "<stone";
        for (int i = 0; i < 30; ++i) {
            // Among 0 to 9 the even ones are stitches: 0, 2, 4, 6, 8. From 10 on it is each
            // fourth: 10, 14, 18, 22, 26. That makes 5 and 5.
            const bool stitch = i < 10 ? i % 2 == 0 : (i - 10) % 4 == 0;
            stones.add(static_cast<float>(i), 10.0F, 0, stitch);
        }
    });
    startControl();
    call([](Control& c) { c.setCurrentStitchIndex(209); });
    // Index 209 is offset 9 in the stone layer, with 5 stitches up to there out of 10. The total
    // adds the 200 of the first layer to both numbers: 205 of 210.
    EXPECT_EQ(text(control->getModelLayerRemainingStitches()), "5 / 10");
    EXPECT_EQ(text(control->getModelTotalRemainingStitches()), "205 / 210");
    // In the ordinary layer every coordinate counts.
    call([](Control& c) { c.setCurrentStitchIndex(99); });
    EXPECT_EQ(text(control->getModelLayerRemainingStitches()), "100 / 200");
    // While an ordinary layer is current the total takes in the moves of the stone layer too: 200
    // + 30 gives 230, not the 210 seen above.
    EXPECT_EQ(text(control->getModelTotalRemainingStitches()), "100 / 230");
}

TEST_F(CUICEbyControlModelsTest, BastingAroundTheHoopIsAskedForAgainAndActsOnlyOnTheEcho)
{
    designOfStitches(100);
    startControl();
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    // Acting, the control starts the changed design from its first stitch.
    auto currentStitch = [&] {
        // Starts at -1, which is neither of the two expected positions, 50 and 0.
        std::int32_t index = -1;
        on([&] { index = control->getCurrentStitch(); });
        return index;
    };
    announce(UICEby::CUICEbyControl::CModelAddBastingStitches::kParameter, 2);
    settle();
    // Moves away from the first stitch. Position 50 then serves as the sign of whether the control
    // has acted, since acting sets it back to 0.
    call([](Control& c) { c.setCurrentStitchIndex(50); });
    changeRequests();
    // 366 already is 2: asked for and saved all the same; nothing happens before the echo.
    call([](Control& c) { c.getModelAddBastingStitches()->setValue(2.0F); });
    EXPECT_EQ(changeRequests(), (std::vector<std::string>{"change 366=2 ", "save"}));
    // The request has gone out, but the position is untouched: the control has not acted yet.
    EXPECT_EQ(currentStitch(), 50);
    on([&] { EXPECT_EQ(control->getModelAddBastingStitches()->getValue(), 2.0F); });
    announce(UICEby::CUICEbyControl::CModelAddBastingStitches::kParameter, 2);
    settle();
    // The announced value equals the one before, and the control acts on it all the same. Dropping
    // equal announcements would leave the position at 50.
    EXPECT_EQ(currentStitch(), 0);
}

}  // namespace
