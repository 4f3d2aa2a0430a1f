// The stitch length and width texts, the width range, the segment and length-control features
// and the presser-foot warning, made by the sewing sub-application from its parameter set and
// fed by parameter announcements; the texts keep a decimal point under a comma locale (when the
// system has one; the tables hold in either case).
#include <gtest/gtest.h>

#include <memory>

#include "support/CommaLocale.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICSew/CUICSewModelHasLengthControlFeature.h"
#include "ui/UICSew/CUICSewModelIsManualSegmentFeatureActive.h"
#include "ui/UICSew/CUICSewModelPresserFootWarning.h"
#include "ui/UICSew/CUICSewModelStitchLength.h"
#include "ui/UICSew/CUICSewModelStitchWidth.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace {

using PARI::CVariant;

// Counts notifications, which arrive on the UI thread.
class ModelChangeCounter : public UIF::CUIFModelCB {
public:
    void onModelChanged() override { ++count; }
    int count = 0;
};

class SewStitchValueModelsTest : public uici_testing::UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        // The parameter set is made and destroyed on the UI thread. Models hold on to it by plain
        // pointer, so a test must end its models before TearDown() resets it.
        ui.run([&] { parameters = std::make_unique<UICI::CUIParameters>(); });
    }
    void TearDown() override
    {
        ui.run([&] { parameters.reset(); });
        UIFrameTest::TearDown();
    }
    // Makes a model on the UI thread over the shared parameter set. If create() fails, the test is
    // marked as failed but still gets the pointer. Each model made here has to be handed to end().
    template <class Model>
    Model* make()
    {
        Model* model = nullptr;
        ui.run([&] {
            model = new Model(parameters.get());
            EXPECT_TRUE(model->create());
        });
        return model;
    }
    template <class Model>
    void end(Model* model)
    {
        // Models are finished with terminate() rather than delete. The pointer must not be used
        // afterwards.
        ui.run([&] { model->terminate(); });
    }
    // Mind the order: value, minimum, maximum. The value goes in as the parameter's default.
    void real(std::int32_t id, float value, float min, float max)
    {
        announce(id, new CVariant(value), new CVariant(min), new CVariant(max));
    }
    std::string text(UIF::CUIFModel* model)
    {
        std::string result;
        // The text is copied into a string on the UI thread, so the result does not depend on the
        // provider's buffer later.
        ui.run([&] { result = model->getValueTextProvider()->getText(); });
        return result;
    }

    std::unique_ptr<UICI::CUIParameters> parameters;
};

TEST_F(SewStitchValueModelsTest, TheLengthTextBringsTheLengthToTheNearestTwentiethInTheCLocale)
{
    testing_support::CommaLocale comma;
    // Records in the test report whether the comma locale was there, since the test passes without
    // it too.
    RecordProperty("CommaLocale", comma.available() ? 1 : 0);
    auto* length = make<UICSew::CUICSewModelStitchLength>();
    // getInstance() only finds the model that make() created. After end() it returns null.
    EXPECT_EQ(UICSew::CUICSewModelStitchLength::getInstance(), length);
    struct Case {
        float scale;
        float measureMax;
        const char* text;
    };
    // The length is the scale times the maximum, brought to steps of 0.05: 0.437 * 5 = 2.185 gives
    // 2.20 and 0.446 * 5 = 2.23 gives 2.25. Halves go up, so 0.625 * 5 = 3.125 gives 3.15. A
    // maximum of 0 is replaced by 5, hence 5.00 at full scale.
    for (const Case& c : {Case{0.5f, 3.0f, "1.50"}, Case{1.0f, 0.0f, "5.00"}, Case{0.437f, 5.0f, "2.20"}, Case{0.446f, 5.0f, "2.25"},
                          Case{0.3f, 5.0f, "1.50"}, Case{0.625f, 5.0f, "3.15"}, Case{0.375f, 3.0f, "1.15"}}) {
        // Only the maximum of 227 matters here; its value stays 0.
        real(227, 0.0f, 0.0f, c.measureMax);
        real(216, c.scale, 0.0f, 1.0f);
        EXPECT_EQ(text(length), c.text) << c.scale << " of " << c.measureMax;
    }
    end(length);
    EXPECT_EQ(UICSew::CUICSewModelStitchLength::getInstance(), nullptr);
}

TEST_F(SewStitchValueModelsTest, TheWidthTextAndTheRangeOfTheMachineAndTheFoot)
{
    testing_support::CommaLocale comma;
    RecordProperty("CommaLocale", comma.available() ? 1 : 0);
    EXPECT_EQ(UICSew::CUICSewModelStitchWidth::getInstance(), nullptr);
    auto* width = make<UICSew::CUICSewModelStitchWidth>();
    EXPECT_EQ(UICSew::CUICSewModelStitchWidth::getInstance(), width);
    ModelChangeCounter counter;
    ui.run([&] { width->attach(&counter); });
    // Machine range 9, foot 9: range 9.
    real(196, 0.0f, -4.5f, 4.5f);
    announce(359, new CVariant(std::vector<double>{-4.5, 4.5}));
    real(215, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(text(width), "4.5");
    real(215, 0.555f, 0.0f, 1.0f);
    // 0.555 of the range 9 is 4.995, which is shown with one decimal as 5.0.
    EXPECT_EQ(text(width), "5.0");
    EXPECT_GT(counter.count, 0);
    // A narrow foot: the range is 5.5, and the text never exceeds it.
    announce(359, new CVariant(std::vector<double>{-2.75, 2.75}));
    real(215, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(text(width), "5.5");
    float max = 0.0f;
    ui.run([&] { max = width->getMax(); });
    // The maximum follows the foot, 2.75 + 2.75 = 5.5, because that is less than the machine's 9.
    EXPECT_EQ(max, 5.5f);

    struct Range {
        float machineMin, machineMax;
        std::vector<double> foot;
        float scale;
    };
    // A machine range of only 1 still gives 5.5, and a foot from 0 to 7 does not narrow the
    // machine's 9. Feet of 12 leave the machine's range as it is, 9 or 11.
    for (const Range& r : {Range{0.0f, 1.0f, {-4.5, 4.5}, 5.5f}, Range{-4.5f, 4.5f, {0.0, 7.0}, 9.0f},
                           Range{-4.5f, 4.5f, {-6.0, 6.0}, 9.0f}, Range{-5.5f, 5.5f, {-6.0, 6.0}, 11.0f}}) {
        real(196, 0.0f, r.machineMin, r.machineMax);
        announce(359, new CVariant(r.foot));
        float value = 0.0f;
        ui.run([&] { value = width->getRange()->getValue(); });
        // An exact comparison is fine, as 5.5, 9 and 11 have exact float representations.
        EXPECT_EQ(value, r.scale) << r.machineMin << " to " << r.machineMax;
    }
    ui.run([&] { width->detach(&counter); });
    end(width);
    EXPECT_EQ(UICSew::CUICSewModelStitchWidth::getInstance(), nullptr);
}

TEST_F(SewStitchValueModelsTest, TheFootWarningTwoWinsOverOne)
{
    auto* warning = make<UICSew::CUICSewModelPresserFootWarning>();
    const auto value = [&] {
        float v = 0.0f;
        ui.run([&] { v = warning->getValue(); });
        return v;
    };
    // With none of its parameters announced the model reports no warning.
    EXPECT_EQ(value(), 0.0f);
    announce(369, new CVariant(false));
    announce(178, new CVariant(std::int32_t(1)));
    EXPECT_EQ(value(), 1.0f);
    // Without 357 the upper-feed check is skipped.
    announce(325, new CVariant(true));
    EXPECT_EQ(value(), 1.0f);
    announce(357, new CVariant(false));
    // 325 is on and 357 is now known to be false, which gives 2. The condition for 1 still holds
    // but is outranked.
    EXPECT_EQ(value(), 2.0f);
    // Both start with the opposite of what is expected, so a value that was never read would fail.
    bool active = false, selected = true;
    ui.run([&] {
        active = warning->isActive();
        selected = warning->isSelected();
    });
    EXPECT_TRUE(active);
    EXPECT_FALSE(selected);
    announce(357, new CVariant(true));
    // With 357 true the higher warning goes, and the lower one shows again because 178 is still 1.
    EXPECT_EQ(value(), 1.0f);
    announce(178, new CVariant(std::int32_t(0)));
    EXPECT_EQ(value(), 0.0f);
    end(warning);
}

TEST_F(SewStitchValueModelsTest, TheSegmentFeatureIsDismissedUntilItsParametersChangeAndLengthControlNeedsOnlyAValue)
{
    auto* feature = make<UICSew::CUICSewModelIsManualSegmentFeatureActive>();
    auto* control = make<UICSew::CUICSewModelHasLengthControlFeature>();
    const auto value = [&](UIF::CUIFValueModel* model) {
        float v = 0.0f;
        ui.run([&] { v = model->getValue(); });
        return v;
    };
    announce(61, new CVariant(true));
    EXPECT_EQ(value(feature), 1.0f);
    announce(301, new CVariant(true));
    // 61 alone gives 1; with 301 as well it becomes 2.
    EXPECT_EQ(value(feature), 2.0f);
    // Setting 1 has no effect. Only 0 is taken, as a dismissal, and it hides the feature although
    // both parameters are still true.
    ui.run([&] { feature->setValue(1.0f); });
    EXPECT_EQ(value(feature), 2.0f);
    ui.run([&] { feature->setValue(0.0f); });
    EXPECT_EQ(value(feature), 0.0f);
    // A change of 301 ends the dismissal. The value is worked out afresh, and 61 alone gives 1.
    announce(301, new CVariant(false));
    EXPECT_EQ(value(feature), 1.0f);

    EXPECT_EQ(value(control), 0.0f);
    // Having a value is what counts, not which one: even 0 switches the feature on.
    announce(82, new CVariant(std::int32_t(0)));
    EXPECT_EQ(value(control), 1.0f);
    end(feature);
    end(control);
}

}  // namespace
