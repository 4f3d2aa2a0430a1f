// The named style registry: which style a widget takes from its own name and its ancestors, and
// which values a style copies into the widget's aspect.
#include "ui/UIF/WidgetTesting.h"

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFVisualStyleRegistry.h"

using namespace widget_testing;
using UIF::CUIFVisualStyleRegistry;

namespace {

// Sets up a registry with one style set for panels and one for action buttons, applies it to small
// widget trees and reads the fill and frame left in the widgets' aspects. A style is found by the
// widget's type first and then by name. Most widgets start out green, a colour no style here uses,
// so a green fill afterwards means that no style was applied. Sets, styles and aspects that are
// refused stay with the caller.
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGrey = 0x808080;

// A style whose state-0 aspect fills with the colour (and, when given, frames in style 7).
CUIFVisualStyleRegistry::CStyle* fillStyle(const char* name, std::uint32_t fill, bool frame = false)
{
    auto* style = new CUIFVisualStyleRegistry::CStyle(name);
    // The aspect has state index 0 only, so these styles offer nothing to a widget in another
    // state.
    style->addAspect(aspect(0, fill, frame ? kGrey : -1, frame ? 7 : 0));
    return style;
}

class CUIFVisualStyleRegistryTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Both sets use the same two names. "outer" is blue for panels but grey with frame style 7
        // for buttons, so the result shows which set was used.
        auto* panels = new CUIFVisualStyleRegistry::CStyleSet(UIF::CUIFWidget::kPanel);
        panels->addStyle(fillStyle("_dialogbar", kRed));
        panels->addStyle(fillStyle("outer", kBlue));
        auto* buttons = new CUIFVisualStyleRegistry::CStyleSet(UIF::CUIFWidget::kActionButton);
        buttons->addStyle(fillStyle("outer", kGrey, true));
        buttons->addStyle(fillStyle("_dialogbar", kRed));
        registry.addStyleSet(panels);
        registry.addStyleSet(buttons);
    }
    std::uint32_t fillOf(UIF::CUIFWidget* widget)
    {
        return widget->getAspect(0)->fillColor().getValue();
    }
    // Lives only as long as the fixture, so a test that makes it the active registry must clear
    // that again before it ends.
    CUIFVisualStyleRegistry registry{"test"};
};

}  // namespace

TEST_F(CUIFVisualStyleRegistryTest, OwnNameFirstThenTheNearestNamedAncestorButNeverAnUnderscoreName)
{
    auto* outer = show(new UIF::CUIFPanel(0, 0, 200, 100, 0, 0));
    outer->setStyleName("outer");
    outer->setAspect(aspect(0, 0x00FF00));
    auto* bar = new UIF::CUIFPanel(0, 0, 200, 40, 0, 0);
    bar->setStyleName("_dialogbar");
    bar->setAspect(aspect(0, 0x00FF00));
    // The tree is outer, then bar, then the three buttons. It must be linked before apply(), since
    // the search for an inherited name climbs through the parents.
    outer->Add(bar, false);
    auto* inherits = new UIF::CUIFActionButton(0, 0, 20, 20, 0, 0);
    auto* self = new UIF::CUIFActionButton(30, 0, 20, 20, 0, 0);
    self->setStyleName("self");
    auto* own = new UIF::CUIFActionButton(60, 0, 20, 20, 0, 0);
    own->setStyleName("_dialogbar");
    // The casts give the list a single element type, which the loop needs in order to deduce it.
    for (UIF::CUIFWidget* w : {static_cast<UIF::CUIFWidget*>(inherits), static_cast<UIF::CUIFWidget*>(self), static_cast<UIF::CUIFWidget*>(own)}) {
        w->setAspect(aspect(0, 0x00FF00));
        bar->Add(w, false);
    }
    for (UIF::CUIFWidget* w : {static_cast<UIF::CUIFWidget*>(outer), static_cast<UIF::CUIFWidget*>(bar), static_cast<UIF::CUIFWidget*>(inherits),
                               static_cast<UIF::CUIFWidget*>(self), static_cast<UIF::CUIFWidget*>(own)}) {
        registry.apply(w);
    }
    EXPECT_EQ(fillOf(outer), kBlue);
    EXPECT_EQ(fillOf(bar), kRed);
    EXPECT_EQ(fillOf(inherits), kGrey);  // "_dialogbar" of the bar is not inherited; "outer" is
    EXPECT_EQ(inherits->getAspect(0)->frameStyle(), 7);
    // A widget with a name of its own does not fall back to its ancestors: no button style is
    // called "self", so the button stays green although "outer" is above it.
    EXPECT_EQ(fillOf(self), 0x00FF00u);
    // The underscore only stops a name from being inherited. Set on the widget itself, it matches
    // as usual.
    EXPECT_EQ(fillOf(own), kRed);
}

TEST_F(CUIFVisualStyleRegistryTest, OnlyWhatTheStyleDefinesForTheCurrentStateIsCopied)
{
    MMU::CRcPtr<UIF::CUIFDefaultPresentationModel> model(new UIF::CUIFDefaultPresentationModel);
    auto* button = show(new UIF::CUIFActionButton(0, 0, 20, 20, model.get(), 0, 0));
    button->setStyleName("outer");
    button->setAspect(aspect(0, 0x00FF00, 0x112233, 4));
    // State 1 gets its own aspect with frame style 5, so the disabled checks below can tell it
    // from state 0 with 4.
    button->setAspect(aspect(1, 0x00FF00, 0x112233, 5));
    // A style with a fill only: the frame colour and style stay.
    auto* set = new CUIFVisualStyleRegistry::CStyleSet(UIF::CUIFWidget::kValueButton);
    registry.addStyleSet(set);
    registry.apply(button);
    EXPECT_EQ(button->getAspect(0)->fillColor().getValue(), kGrey);
    // The button's own 4 gives way to 7, because the "outer" style for action buttons brings a
    // frame.
    EXPECT_EQ(button->getAspect(0)->frameStyle(), 7);
    // No aspect for the disabled state in the style: a disabled button stays as it is.
    model->setEnabled(false);
    // The checks below only mean something in state 1, so the test stops here if the button is in
    // another state.
    ASSERT_EQ(button->getStateIndex(), 1);
    registry.apply(button);
    EXPECT_EQ(button->getAspect(1)->fillColor().getValue(), 0x00FF00u);
    EXPECT_EQ(button->getAspect(1)->frameStyle(), 5);
    EXPECT_EQ(button->getAspect(1)->frameColor().getValue(), 0x112233u);
}

TEST_F(CUIFVisualStyleRegistryTest, DuplicatesAreRefusedAndTheFirstStays)
{
    auto* second = new CUIFVisualStyleRegistry::CStyleSet(UIF::CUIFWidget::kActionButton);
    EXPECT_FALSE(registry.addStyleSet(second));
    // The registry did not take the refused set, so the test has to delete it.
    delete second;
    auto* style = fillStyle("outer", kRed);
    EXPECT_FALSE(registry.getStyleSets().at(UIF::CUIFWidget::kActionButton)->addStyle(style));
    MMU::CRcPtr<UIF::CUIFVisualAspect> refused(aspect(0, kBlue));
    // The style already has a state-0 aspect from fillStyle(), and there is room for one per
    // state.
    EXPECT_FALSE(style->addAspect(refused.get()));
    EXPECT_EQ(refused->getRefCount(), 1);  // taken by nobody else
    delete style;
    // Still grey, not the red of the refused style.
    EXPECT_EQ(registry.getStyleSets().at(UIF::CUIFWidget::kActionButton)->getStyles().at("outer")->getAspects().at(0)->fillColor().getValue(),
              kGrey);
}

TEST_F(CUIFVisualStyleRegistryTest, TheActiveRegistryStylesWidgetsWhenTheyDraw)
{
    auto* panel = show(new UIF::CUIFPanel(0, 0, 50, 50, 0, 0));
    panel->setStyleName("outer");
    panel->setAspect(aspect(0, 0x00FF00));
    settle();
    EXPECT_EQ(fillOf(panel), 0x00FF00u);  // none active
    CUIFVisualStyleRegistry::setActive(&registry);
    // Drawing is what applies the style here; the test never calls apply() itself.
    panel->Draw();
    EXPECT_EQ(fillOf(panel), kBlue);
    // The active pointer is static and would otherwise outlive the fixture's registry.
    CUIFVisualStyleRegistry::setActive(nullptr);
}
