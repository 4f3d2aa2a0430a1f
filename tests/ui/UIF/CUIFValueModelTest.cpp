// Stored and derived value models, the numeric text model and the two value actions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFActions.h"
#include "ui/UIF/CUIFDerivedValueModels.h"
#include "ui/UIF/CUIFNumericTextPresentationModel.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFTextProvider.h"
#include "ui/UIF/UIFTesting.h"

using namespace UIF;
using uif_testing::Observer;

namespace {

// A value model with bounds, for the sources of derived models.
MMU::CRcPtr<CUIFDefaultValueModel> source(float value, float min, float max)
{
    // The value is given before the bounds, which works because the stored model does not clamp: a
    // value outside them simply stays.
    MMU::CRcPtr<CUIFDefaultValueModel> model(new CUIFDefaultValueModel(value));
    model->setMin(min);
    model->setMax(max);
    return model;
}

}  // namespace

TEST(CUIFValueModelTest, TheStoredModelNotifiesOnlyChangesAndDoesNotClamp)
{
    MMU::CRcPtr<CUIFDefaultValueModel> model(new CUIFDefaultValueModel);
    EXPECT_EQ(model->getValue(), 0.0f);
    EXPECT_EQ(model->getDefault(), 0.0f);
    EXPECT_EQ(model->getMin(), 0.0f);
    EXPECT_EQ(model->getMax(), 1.0f);
    EXPECT_TRUE(model->isEnabled());
    EXPECT_TRUE(model->isVisible());
    // Selection follows the value: 0 counts as not selected, and 0.5 below does.
    EXPECT_FALSE(model->isSelected());
    Observer observer;
    // The observer is destroyed before the model because it is declared later, so it must be
    // detached by hand at the end.
    model->attach(&observer);
    model->setValue(0.5f);
    EXPECT_EQ(observer.calls, 1);
    EXPECT_TRUE(model->isSelected());
    // Setting the same value again must not notify, hence the unchanged count.
    model->setValue(0.5f);
    EXPECT_EQ(observer.calls, 1);
    // The upper bound is still 1, yet 7 is stored as given.
    model->setValue(7.0f);
    EXPECT_EQ(model->getValue(), 7.0f);
    model->detach(&observer);
}

TEST(CUIFValueModelTest, SnapRoundsHalvesAwayFromZeroToAPositiveZero)
{
    // The value is divided by the step, rounded and multiplied again: 7.5 / 5 = 1.5 goes to 2 and
    // gives 10, and -7.5 gives -10. A step of 0 returns the value unchanged.
    const struct {
        float value, step, expected;
    } cases[] = {
        {7.4f, 5, 5}, {7.5f, 5, 10}, {-7.4f, 5, -5}, {-7.5f, 5, -10}, {12.4f, 5, 10}, {-0.4f, 1, 0}, {3.3f, 0, 3.3f},
    };
    for (const auto& c : cases) {
        const float snapped = snapToStep(c.value, c.step);
        EXPECT_EQ(snapped, c.expected) << c.value << " step " << c.step;
        // Negative zero compares equal to zero, so the check above would let it through; the sign
        // bit reveals it. It would otherwise be printed with a minus sign.
        EXPECT_FALSE(std::signbit(snapped) && snapped == 0.0f) << c.value;
    }
}

TEST(CUIFValueModelTest, DerivedModelsComputeFromTheirSources)
{
    auto a = source(3, 0, 10);
    // The value 4 lies outside the bounds -1 and 2, which keeps apart what is computed from the
    // value and what from the bounds.
    auto b = source(4, -1, 2);
    // Value and bounds are computed separately. A factor of -2 turns the bounds 0 and 10 into -20
    // and 0, with the ends exchanged so that the minimum stays the smaller. A + B adds minimum to
    // minimum and maximum to maximum, giving -1 and 12. Without A the constant 5 enters only the
    // value and both bounds are 0.
    const struct {
        const char* name;
        MMU::CRcPtr<CUIFValueModel> model;
        float value, min, max;
    } cases[] = {
        {"A x -2", MMU::CRcPtr<CUIFValueModel>(new CUIFMultipliedValueModel(a.get(), -2.0f)), -6, -20, 0},
        {"A x 0", MMU::CRcPtr<CUIFValueModel>(new CUIFMultipliedValueModel(a.get(), 0.0f)), 0, 0, 0},
        {"A x 2", MMU::CRcPtr<CUIFValueModel>(new CUIFMultipliedValueModel(a.get(), 2.0f)), 6, 0, 20},
        {"A x B", MMU::CRcPtr<CUIFValueModel>(new CUIFMultipliedValueModel(a.get(), b.get())), 12, 0, 20},
        {"A + 1", MMU::CRcPtr<CUIFValueModel>(new CUIFIncrementedValueModel(a.get(), 1.0f)), 4, 1, 11},
        {"A + B", MMU::CRcPtr<CUIFValueModel>(new CUIFIncrementedValueModel(a.get(), b.get())), 7, -1, 12},
        {"5 + B without A", MMU::CRcPtr<CUIFValueModel>(new CUIFIncrementedValueModel(nullptr, 5.0f)), 5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.model->getValue(), c.value) << c.name;
        EXPECT_EQ(c.model->getMin(), c.min) << c.name;
        EXPECT_EQ(c.model->getMax(), c.max) << c.name;
    }
    // A missing first source counts as 0, so the result is the second source's value.
    MMU::CRcPtr<CUIFValueModel> bOnly(new CUIFIncrementedValueModel(nullptr, b.get()));
    EXPECT_EQ(bOnly->getValue(), 4.0f);
}

TEST(CUIFValueModelTest, DerivedModelsPassTheirSourcesChangesOn)
{
    auto a = source(12.4f, 0, 100);
    MMU::CRcPtr<CUIFSnappedValueModel> snapped(new CUIFSnappedValueModel(a.get(), 5.0f));
    MMU::CRcPtr<CUIFMultipliedValueModel> doubled(new CUIFMultipliedValueModel(a.get(), 2.0f));
    Observer onSnapped, onDoubled;
    snapped->attach(&onSnapped);
    doubled->attach(&onDoubled);
    // 12.4 / 5 = 2.48 rounds to 2, so reading gives 10 while the source keeps 12.4.
    EXPECT_EQ(snapped->getValue(), 10.0f);
    // Writing goes through to the source, snapped on the way: 13 / 5 = 2.6 rounds to 3, so the
    // source stores 15.
    snapped->setValue(13.0f);
    EXPECT_EQ(a->getValue(), 15.0f);
    // The single change of the source reaches each observer once, including the one of the model
    // that was not written to.
    EXPECT_EQ(onSnapped.calls, 1);
    EXPECT_EQ(onDoubled.calls, 1);
    EXPECT_EQ(doubled->getValue(), 30.0f);
    snapped->detach(&onSnapped);
    doubled->detach(&onDoubled);
    // The derived models hold their source.
    const std::int32_t held = a->getRefCount();
    // Dropping the last pointer destroys the derived model, which must give back exactly the one
    // reference it held. The count is compared with its earlier value, as others hold the source
    // too.
    snapped = nullptr;
    EXPECT_EQ(a->getRefCount(), held - 1);
}

TEST(CUIFValueModelTest, TheSelectedValueModelFollowsTheFlagOfItsSource)
{
    // The two flags are plain fields behind the overridden queries, so the test decides itself
    // when a change is announced.
    struct Flags : CUIFPresentationModel {
        bool selected = false, active = false;
        bool isSelected() override { return selected; }
        bool isActive() override { return active; }
    };
    MMU::CRcPtr<Flags> flags(new Flags);
    // The second argument chooses the flag to follow: 0 the selection, 1 the activity.
    MMU::CRcPtr<CUIFSelectedValueModel> bySelection(new CUIFSelectedValueModel(flags.get(), 0));
    MMU::CRcPtr<CUIFSelectedValueModel> byActivity(new CUIFSelectedValueModel(flags.get(), 1));
    Observer observer;
    bySelection->attach(&observer);
    EXPECT_EQ(bySelection->getValue(), 0.0f);
    flags->selected = true;
    // Setting the field tells nobody; this call makes the derived model pass the change on.
    flags->notifyAll();
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(bySelection->getValue(), 1.0f);
    EXPECT_EQ(byActivity->getValue(), 0.0f);
    flags->active = true;
    // No notification was sent for this flag, so the value must be asked from the source at each
    // call and not kept.
    EXPECT_EQ(byActivity->getValue(), 1.0f);
    EXPECT_EQ(bySelection->getMin(), 0.0f);
    EXPECT_EQ(bySelection->getMax(), 1.0f);
    bySelection->detach(&observer);
}

TEST(CUIFValueModelTest, NumericTextIsFormattedFromTheSnappedValue)
{
    // The value is snapped before it is formatted: 2.25 / 0.5 = 4.5 rounds to 5 and shows 2.5, and
    // -0.4 shows 0 without a minus sign. The doubled percent sign prints one.
    const struct {
        float value, step;
        const char* format;
        const char* text;
    } cases[] = {
        {-0.4f, 1, "%.0f %%", "0 %"}, {12.4f, 5, "%.0f KB", "10 KB"}, {2.25f, 0.5f, "%.1f", "2.5"}, {-7.5f, 5, "%.0f", "-10"},
    };
    for (const auto& c : cases) {
        auto a = source(c.value, -100, 100);
        MMU::CRcPtr<CUIFNumericTextPresentationModel> text(new CUIFNumericTextPresentationModel(a.get(), c.format, c.step));
        ASSERT_NE(text->getValueTextProvider(), nullptr);
        EXPECT_STREQ(text->getValueTextProvider()->getText(), c.text) << c.value;
    }
    auto a = source(1, 0, 100);
    MMU::CRcPtr<CUIFNumericTextPresentationModel> text(new CUIFNumericTextPresentationModel(a.get(), "%.0f", 1));
    Observer observer;
    text->attach(&observer);
    a->setValue(42);
    // The text model passes its source's change on once, and the text read next is already the new
    // one.
    EXPECT_EQ(observer.calls, 1);
    EXPECT_STREQ(text->getText(), "42");
    text->detach(&observer);
}

TEST(CUIFValueModelTest, NumericTextKeepsToItsBufferAndShowsNothingForNonNumbers)
{
    // A value close to the largest float prints 39 digits, which together with the 21 characters
    // of " Yards left on Bobbin" makes 60, or 61 with a minus sign.
    const float huge = 3.4e38f;
    const float cases[] = {huge, -huge, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float value : cases) {
        MMU::CRcPtr<CUIFDefaultValueModel> a(new CUIFDefaultValueModel(value));
        MMU::CRcPtr<CUIFNumericTextPresentationModel> text(
            new CUIFNumericTextPresentationModel(a.get(), "%.0f Yards left on Bobbin", 1));
        // The text is copied into a string, so its length can be checked separately from the
        // buffer.
        const std::string shown = text->getText();
        EXPECT_LT(shown.size(), 60u) << value;
        if (std::isfinite(value)) {
            // The buffer leaves room for 59 characters, so even the positive value loses its last
            // one.
            EXPECT_EQ(shown.size(), 59u) << "cut to the buffer: " << shown;
            // A search limited to position 0 tests how the text begins: the cut must take the end
            // and keep sign and leading digit.
            EXPECT_EQ(shown.rfind(value < 0 ? "-3" : "3", 0), 0u) << shown;
        } else {
            // Infinities and NaN give an empty text instead of a printed word such as "inf".
            EXPECT_EQ(shown, "") << value;
        }
    }
}

TEST(CUIFValueModelTest, ActionsSetAFixedValueOrCopyTheSourcesValueOfTheMoment)
{
    // An action without a target model must do nothing when it is executed.
    CUIFActionSelectValue(nullptr, 2).execute(nullptr);
    auto page = source(0, 0, 5);
    Observer observer;
    page->attach(&observer);
    MMU::CRcPtr<CUIFActionSelectValue> toTwo(new CUIFActionSelectValue(page.get(), 2));
    toTwo->execute(nullptr);
    // The second run sets the value already there, so the observer's count stays at 1.
    toTwo->execute(nullptr);
    EXPECT_EQ(page->getValue(), 2.0f);
    EXPECT_EQ(observer.calls, 1);

    auto from = source(4, 0, 5);
    MMU::CRcPtr<CUIFActionSelectValueFromModel> copy(new CUIFActionSelectValueFromModel(page.get(), from.get()));
    copy->execute(nullptr);
    // The copy was made when the action ran, so this later change of the source must not reach the
    // target.
    from->setValue(1);
    EXPECT_EQ(page->getValue(), 4.0f);
    // The observer is declared after the model and destroyed before it, so it is detached here.
    page->detach(&observer);
}
