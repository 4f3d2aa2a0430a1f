// Clickables and buttons: press, release and click by pointer and key, repeats and long
// presses on the kit's ticks, signals, value steps with wrap, clamp, rounding and acceleration,
// fixed and reset modes, the pressed looks, the decorations and the shades.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFValueButton.h"
#include "ui/UIF/UIFTesting.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using UIF::CUIFActionButton;
using UIF::CUIFClickable;
using UIF::CUIFValueButton;

namespace {

// A parent that records the signals of its children.
class SignalPanel : public PegThing {
public:
    explicit SignalPanel(const PegRect& rect) : PegThing(rect) {}
    int Message(const PegMessage& mesg) override
    {
        // Records before passing the message on, so the list shows what arrived whatever the base
        // class does with it.
        if (mesg.wType >= PM_SIGNAL) signals.push_back(mesg.wType);
        return PegThing::Message(mesg);
    }
    std::vector<std::uint16_t> signals;
};

class CUIFButtonTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        parent = show(new SignalPanel(PegRect(0, 0, 479, 271)));
    }
    CUIFActionButton* button(std::uint16_t id = 3)
    {
        // Covers x 10 to 49 and y 10 to 39, so a press at (20,20) hits it and (200,200) is
        // outside.
        auto* b = new CUIFActionButton(10, 10, 40, 30, id, 0);
        b->addClickAction(clicks.get());
        // The button belongs to the parent from here on; the tests keep only a plain pointer.
        parent->Add(b, false);
        return b;
    }
    CUIFValueButton* valueButton(UIF::CUIFValueModel* model, float step)
    {
        auto* b = new CUIFValueButton(10, 10, 40, 30, model, 0, 0);
        b->setStep(step);
        parent->Add(b, false);
        return b;
    }
    // The value is given before the limits, and it is not the model's default: the reset test
    // starts at 5 and goes back to 0.
    static MMU::CRcPtr<UIF::CUIFDefaultValueModel> range(float value, float minimum, float maximum)
    {
        MMU::CRcPtr<UIF::CUIFDefaultValueModel> m(new UIF::CUIFDefaultValueModel(value));
        m->setMin(minimum);
        m->setMax(maximum);
        return m;
    }
    void key(std::uint16_t type, std::int32_t code, PegThing* target)
    {
        // The target is named in the message, so the key reaches the button without it having the
        // focus.
        post(type, 0, 0, target, code);
        settle();
    }

    SignalPanel* parent = nullptr;
    MMU::CRcPtr<CountingAction> clicks{new CountingAction};
};

}  // namespace

TEST_F(CUIFButtonTest, ClickOnPressSendsTheSignalAndSetsTheStyleBits)
{
    CUIFActionButton* b = button(3);
    EXPECT_TRUE(b->Style() & CUIFClickable::kStyleClickOnPress);
    EXPECT_TRUE(b->Style() & AF_HAND_CURSOR) << "clickables show the hand cursor";
    // Bit 8 is the click signal, the same 8 that is part of the message type below.
    EXPECT_EQ(b->GetSignals(), 1u << 8);
    EXPECT_TRUE(b->StatusIs(0x0404));
    press(20, 20);
    EXPECT_EQ(clicks->runs, 1);
    EXPECT_TRUE(b->isPressed());
    EXPECT_TRUE(b->StatusIs(PSF_OWNS_POINTER));
    releaseAt(20, 20);
    // The click was already counted on the press, so the release adds none.
    EXPECT_EQ(clicks->runs, 1);
    EXPECT_FALSE(b->isPressed());
    EXPECT_FALSE(b->StatusIs(PSF_OWNS_POINTER));
    // The type is id * 16 + signal + 128, for id 3 and signal 8: 48 + 8 + 128 = 184.
    EXPECT_EQ(parent->signals, (std::vector<std::uint16_t>{3 * 16 + 8 + 128}));
}

TEST_F(CUIFButtonTest, ClickOnReleaseIsCancelledByLeavingTheButton)
{
    CUIFActionButton* b = button();
    // Turns off clicking on the press; from here on the click waits for the release.
    b->clearStyleFlag8();
    press(20, 20);
    EXPECT_EQ(clicks->runs, 0);
    releaseAt(25, 25);
    EXPECT_EQ(clicks->runs, 1);
    press(20, 20);
    // The last argument keeps the button held while the pointer moves.
    moveTo(200, 200, true);  // the pointer leaves: released without a click
    EXPECT_FALSE(b->isPressed());
    // A release outside, after the button has already let go, must not click late.
    releaseAt(200, 200);
    EXPECT_EQ(clicks->runs, 1);
    // Enter pressed and released clicks once, on the release.
    key(PM_KEY, 13, b);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(clicks->runs, 1);
    key(PM_KEY_RELEASE, 13, b);
    EXPECT_EQ(clicks->runs, 2);
    key(PM_KEY, 'a', b);
    key(PM_KEY_RELEASE, 'a', b);
    EXPECT_EQ(clicks->runs, 2);
}

TEST_F(CUIFButtonTest, TheEnterAndTheSpaceKeyPressTheButtonAndClickOnTheirRelease)
{
    CUIFActionButton* b = button();
    b->clearStyleFlag8();
    for (const std::int32_t code : {13, 32}) {
        // The counter runs on from one key to the next, so each round compares with its own start.
        const int before = clicks->runs;
        key(PM_KEY, code, b);
        EXPECT_TRUE(b->isPressed()) << code;
        EXPECT_EQ(clicks->runs, before) << code;
        key(PM_KEY_RELEASE, code, b);
        EXPECT_FALSE(b->isPressed()) << code;
        EXPECT_EQ(clicks->runs, before + 1) << code;
    }
    for (const std::int32_t code : {9, 27, std::int32_t('x')}) {
        key(PM_KEY, code, b);
        EXPECT_FALSE(b->isPressed()) << code;
        key(PM_KEY_RELEASE, code, b);
    }
    // One click each for Enter and Space; the three other keys added none.
    EXPECT_EQ(clicks->runs, 2);
}

TEST_F(CUIFButtonTest, DisabledClickableIgnoresPressesAndOptionOneKeepsAnInvisibleOneDrawn)
{
    CUIFActionButton* b = button();
    b->getModel()->setEnabled(false);
    press(20, 20);
    EXPECT_FALSE(b->isPressed());
    EXPECT_FALSE(b->StatusIs(PSF_OWNS_POINTER));
    releaseAt(20, 20);
    EXPECT_EQ(clicks->runs, 0);
    // Enables the button's own model again, so that the second model alone decides the next two
    // checks. Both have to be enabled for the button to be.
    b->getModel()->setEnabled(true);
    MMU::CRcPtr<UIF::CUIFDefaultPresentationModel> enable(new UIF::CUIFDefaultPresentationModel);
    b->setEnableModel(enable.get());
    enable->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    enable->setEnabled(true);
    b->setOption(CUIFClickable::kOptionShowDisabledWhenInvisible, true);
    // With the option set, an invisible model leaves the button drawn and in its place but
    // disabled, so the press below does nothing.
    b->getModel()->setVisible(false);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(b->isCollapsed());
    press(20, 20);
    EXPECT_EQ(clicks->runs, 0);
}

TEST_F(CUIFButtonTest, HeldPlusKeyRepeatsWithAcceleration)
{
    auto model = range(0, 0, 1000);
    CUIFValueButton* b = valueButton(model.get(), 1);
    b->setRepeatMode(CUIFClickable::kAutoRepeat);
    std::vector<float> steps;
    float last = 0;
    const auto record = [&] {
        // Notes the size of each step and not the value, which makes the acceleration visible.
        // Ticks without a change are left out.
        if (model->getValue() != last) steps.push_back(model->getValue() - last);
        last = model->getValue();
    };
    press(20, 20);
    record();
    // The loop covers 9 ticks up to the first repeat and nine more repeats of 7 ticks each, 72 in
    // all. With the step of the press itself that makes 11 steps.
    for (int tick = 1; tick <= 9 + 7 * 9; ++tick) {
        ticks(1);
        record();
        if (tick == 8) {
            EXPECT_EQ(steps.size(), 1u);
        } else if (tick == 9) {
            EXPECT_EQ(steps.size(), 2u) << "the first repeat comes 9 ticks after the press";
        } else if (tick == 15) {
            EXPECT_EQ(steps.size(), 2u);
        } else if (tick == 16) {
            EXPECT_EQ(steps.size(), 3u) << "then every 7 ticks";
        }
    }
    releaseAt(20, 20);
    // The steps add up to 55, far below the maximum of 1000, so no clamping hides the
    // acceleration.
    EXPECT_EQ(steps, (std::vector<float>{1, 1, 1, 2, 3, 4, 6, 8, 9, 10, 10}));
    ticks(20);
    EXPECT_EQ(steps.size(), 11u) << "the release stops the repeat";
}

TEST_F(CUIFButtonTest, LongPressResetsToTheDefaultAndReleasesTheButton)
{
    auto model = range(5, 0, 10);
    CUIFValueButton* b = valueButton(model.get(), 1);
    b->setMode(CUIFValueButton::kReset);
    b->setRepeatMode(CUIFClickable::kLongPress);
    b->clearStyleFlag8();
    MMU::CRcPtr<CountingAction> observer(new CountingAction);
    // Press observers are shared by all widgets, so this one has to be removed again below, or it
    // would stay listed after the test.
    UIF::CUIFWidget::addPressObserver(observer.get());
    press(20, 20);
    EXPECT_EQ(observer->runs, 1);
    // Nine ticks are not enough; the long press fires on the tenth.
    ticks(9);
    EXPECT_EQ(model->getValue(), 5);
    ticks(1);
    EXPECT_EQ(model->getValue(), 0);
    EXPECT_EQ(observer->runs, 2) << "the long press tells the press observers again";
    EXPECT_FALSE(b->isPressed());
    // Added only now, so that it counts nothing but the release.
    b->addClickAction(clicks.get());
    releaseAt(20, 20);
    EXPECT_EQ(clicks->runs, 0) << "the release finds the button released";
    UIF::CUIFWidget::removePressObserver(observer.get());
    EXPECT_FALSE(b->isEnabled()) << "at its default a reset button is disabled";
}

TEST_F(CUIFButtonTest, ValueStepsWrapClampAndRound)
{
    struct Case {
        float value, minimum, maximum, step;
        bool wrap;
        float expected;
        bool enabledBefore;
    };
    // The order is to step, wrap or clamp, then round to a multiple of the step, and last to move
    // back inside if rounding left the range. 96 + 5 = 101 is clamped to 98, rounds to 100 and
    // steps back to 95; 4 - 5 = -1 is clamped to 2, rounds to 0 and steps up to 5.
    const Case cases[] = {
        {10, 0, 10, 1, false, 10, false},   // at the end of the range: disabled
        {10, 0, 10, 1, true, 0, true},      // wrap: past the maximum to the minimum
        {0, 0, 10, -1, true, 10, true},     // past the minimum to the maximum
        {3, 0, 100, 5, false, 10, true},    // 8 rounded to a multiple of the step
        {98, 0, 100, 5, false, 100, true},  // 103 clamped to 100
        {0.3f, 0, 10, 0.5f, false, 0.8f, true},  // no rounding below one
        {4, 2, 100, -5, false, 5, true},    // 2 rounds to 0, below the range: a step up
        {96, 0, 98, 5, false, 95, true},    // 98 rounds to 100, above the range: a step down
    };
    for (const Case& c : cases) {
        auto model = range(c.value, c.minimum, c.maximum);
        CUIFValueButton* b = valueButton(model.get(), c.step);
        b->setWrap(c.wrap);
        // A button is enabled only while its step can change the value: at 10 of 10 a step of 1
        // leads nowhere unless it wraps.
        EXPECT_EQ(b->isEnabled(), c.enabledBefore) << c.value << " step " << c.step;
        b->clicked(0);
        EXPECT_FLOAT_EQ(model->getValue(), c.expected) << c.value << " step " << c.step;
        // The button goes before its model leaves the scope, and the next case puts a new one in
        // the same place.
        delete b;
    }
    // A value button without a model still clicks.
    CUIFValueButton* b = valueButton(nullptr, 1);
    b->addClickAction(clicks.get());
    b->clicked(0);
    EXPECT_EQ(clicks->runs, 1);
}

TEST_F(CUIFButtonTest, FixedValueButtonsFormARadioRow)
{
    auto model = range(2, 0, 5);
    CUIFValueButton* two = valueButton(model.get(), 1);
    two->setFixedValue(2);
    CUIFValueButton* three = valueButton(model.get(), 1);
    three->setFixedValue(3);
    // 9 lies outside the model's range of 0 to 5, so this button can never be chosen and is
    // disabled.
    CUIFValueButton* outside = valueButton(model.get(), 1);
    outside->setFixedValue(9);
    EXPECT_TRUE(two->isSelected());
    EXPECT_FALSE(three->isSelected());
    EXPECT_FALSE(outside->isEnabled());
    // Sets the model to the fixed value 3 and does not add the step. The buttons know nothing of
    // each other: selection follows from comparing the shared value with their own.
    three->clicked(0);
    EXPECT_EQ(model->getValue(), 3);
    EXPECT_FALSE(two->isSelected());
    EXPECT_TRUE(three->isSelected());
    // Values are compared with a tolerance: a difference of 0.00001 counts as equal and one of
    // 0.0002 does not.
    EXPECT_TRUE(CUIFValueButton::sameValue(1.00001f, 1.0f));
    EXPECT_FALSE(CUIFValueButton::sameValue(1.0002f, 1.0f));
}

TEST_F(CUIFButtonTest, PressedLookUsesAspectSixElseTwoAndThePressedBlue)
{
    CUIFActionButton* b = button();
    b->setAspect(aspect(0, 0x808080, 0x000000, 4));
    b->setAspect(aspect(2, 0x00FF00, 0x000000, 4));
    b->press();
    // There is no aspect 6 yet, so the pressed button falls back to aspect 2.
    EXPECT_EQ(b->getStateIndex(), 2);
    settle();
    // The centre of the button, whose fill would be green by aspect 2.
    EXPECT_EQ(pixel(30, 25), PegRGB(34, 153, 255)) << "a shown fill turns blue while pressed";
    b->setAspect(aspect(6, -1, 0x000000, 6));
    EXPECT_EQ(b->getStateIndex(), 6);
    b->getModel()->setEnabled(false);
    EXPECT_EQ(b->getStateIndex(), 1) << "pressed but disabled keeps its normal state";
    b->getModel()->setEnabled(true);
    b->release();
}

TEST_F(CUIFButtonTest, DecorationsPressedAndNotMatchTheGoldenDump)
{
    // Styles 4, 5 and 6, each normal and pressed; style 4 pressed without a fill stays unfilled,
    // style 6 pressed fills blue without a fill of its own.
    presentation->SetColor(PegRGB(90, 110, 130));
    // Each button is 32 wide with a gap of 4. Twelve are drawn, with the pressed flag changing
    // fastest, then the fill, then the style, so x ends at 4 + 12 * 36 = 436.
    int x = 4;
    for (std::int32_t style : {4, 5, 6}) {
        for (std::int64_t fill : {std::int64_t(0xC8C8C8), std::int64_t(-1)}) {
            for (bool pressed : {false, true}) {
                auto* b = new CUIFActionButton(x, 4, 32, 28, 0, 0);
                b->setAspect(aspect(0, fill, 0x000000, style));
                parent->Add(b, false);
                if (pressed) b->press();
                x += 36;
            }
        }
    }
    redraw();
    EXPECT_TRUE(matchesGolden("button-decorations", PegRect(0, 0, x, 35)));
    // The point is the left edge plus half the width. Button 1 is style 4, filled and pressed; 3
    // is the same without a fill, where the background shows through; 11 is style 6, pressed and
    // without a fill.
    EXPECT_EQ(pixel(4 + 36 + 16, 18), PegRGB(34, 153, 255));
    EXPECT_EQ(pixel(4 + 3 * 36 + 16, 18), PegRGB(90, 110, 130)) << "style 4 pressed without a fill";
    EXPECT_EQ(pixel(4 + 11 * 36 + 16, 18), PegRGB(34, 153, 255)) << "style 6 pressed without a fill";
}

TEST(CUIFButtonShadesTest, DarkenAndLighten)
{
    const UIF::CUIFColor colour(100, 200, 50);
    std::uint8_t r, g, b;
    UIF::CUIFButton::darken(colour, 28).getRGB(r, g, b);
    // Darkening by 28 percent keeps 72 percent of each part: 100 becomes 72, 200 becomes 144 and
    // 50 becomes 36.
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({72, 144, 36}));
    UIF::CUIFButton::lighten(colour, 60).getRGB(r, g, b);
    // Lightening by 60 percent goes that share of the way to 255: 100 + 155 * 0.6 = 193.
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({193, 233, 173}));
    // A colour that is not shown has no parts to scale and gives a fixed grey. With a special fill
    // mode the parts 100, 200, 50 are ignored as well.
    UIF::CUIFButton::darken(UIF::CUIFColor(), 28).getRGB(r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({160, 160, 160}));
    UIF::CUIFColor special(100, 200, 50);
    special.setFillMode(1);
    UIF::CUIFButton::lighten(special, 60).getRGB(r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({230, 230, 230}));
}

TEST(CUIFDefaultPresentationModelTest, NotifiesOnlyWhenAFlagChanges)
{
    MMU::CRcPtr<UIF::CUIFDefaultPresentationModel> model(new UIF::CUIFDefaultPresentationModel);
    uif_testing::Observer counter;
    model->attach(&counter);
    EXPECT_FALSE(model->isActive());
    EXPECT_TRUE(model->isEnabled());
    EXPECT_FALSE(model->isSelected());
    EXPECT_TRUE(model->isVisible());
    // The flag is already true, so the observer must not be called.
    model->setEnabled(true);
    EXPECT_EQ(counter.calls, 0);
    model->setSelected(true);
    model->setSelected(true);
    EXPECT_EQ(counter.calls, 1);
    // The observer is destroyed before the model, as it was declared later, so it has to be
    // detached first.
    model->detach(&counter);
}

TEST(CUIFButtonPoolDeathTest, ButtonsAndPanelsOfAnotherSizeAreRefused)
{
    // A subclass that adds fields does not fit its base's pool.
    struct WiderButton : CUIFActionButton {
        WiderButton() : CUIFActionButton(0, 0, 1, 1, 0, 0) {}
        // An inherited operator new receives the size of the derived class, which these 32 bytes
        // make larger than the blocks of the base.
        double extra[4] = {};
    };
    struct WiderPanel : UIF::CUIFPanel {
        WiderPanel() : UIF::CUIFPanel(0, 0, 1, 1, 0, 0) {}
        double extra[4] = {};
    };
    EXPECT_DEATH(delete new WiderButton, "Assertion failed! \\(.*CUIFActionButton.cpp");
    EXPECT_DEATH(delete new WiderPanel, "Assertion failed! \\(.*CUIFPanel.cpp");
}
