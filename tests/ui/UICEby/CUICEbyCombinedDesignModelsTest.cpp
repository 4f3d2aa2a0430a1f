// The models that show the combined design: size and time texts, the design and stop-layer
// selectors, the delete permission, the cutting-tool announcement of the thread brand; and the
// transformation models, immediate and pending, with the model of a transformed design.
#include "SnapshotTesting.h"

#include "ui/UICEby/CUICEbyCombinedDesignModels.h"
#include "ui/UICEby/CUICEbyTransformationModels.h"

using namespace combined_testing;
using testing_support::MemoryStopLayer;
using CTransformation = CUICEbyCombinedDesign::CModelDesignTransformation;

namespace {

// Adds brand layers and transformation models to the design fixture. The models are reference
// counted, and the helpers create and release them inside on, as they do with other work on the
// combined design.
class CUICEbyCombinedDesignModelsTest : public CombinedDesignFilesTest {
protected:
    // A design of stop layers with these brand texts, one stitch apart each.
    void layersWithBrands(const std::vector<std::string>& brands)
    {
        // Layer k gets two stitches, at (10k, 0) and (10k + 5, 5), all in one design. With five
        // brands the last layer thus starts at x = 40.
        on([&] {
            MemoryDesign& design = engine->designs.add();
            float x = 0;
            for (const std::string& brand : brands) {
                MemoryStopLayer& layer = design.addLayer();
                layer.thread.brand = brand;
                layer.add(x, 0).add(x + 5, 5);
                x += 10;
            }
        });
    }
    // A transformation model held by the test (released by drop).
    MMU::CRcPtr<CTransformation> model(std::int32_t kind, bool immediate)
    {
        // The pointer is declared outside so that it survives the lambda; the caller owns the
        // reference and has to give it back through drop.
        MMU::CRcPtr<CTransformation> made;
        on([&] { made = combined->createTransformationModel(kind, immediate); });
        return made;
    }
    void drop(std::initializer_list<MMU::CRcPtr<CTransformation>*> models)
    {
        // Clearing the pointers here makes the release happen inside on; left to the end of the
        // test body it would happen outside.
        on([&] {
            for (auto* m : models) *m = nullptr;
        });
    }
    std::string textOf(UIF::CUIFModel& m)
    {
        // The text is copied while still inside on, so the caller never holds the provider's own
        // pointer. A model without a provider and a provider without a text both read as an empty
        // string.
        std::string text;
        on([&] {
            UIF::IUIFTextProvider* provider = m.getValueTextProvider();
            text = provider == nullptr || provider->getText() == nullptr ? "" : provider->getText();
        });
        return text;
    }
};

}  // namespace

TEST_F(CUICEbyCombinedDesignModelsTest, SizeAndTimeTextsOfTheSelectedDesign)
{
    // Coordinates are tenths of a millimetre and the texts drop the fraction: 1233 shows as 123 mm
    // and 566 as 56 mm, not 57.
    addDesign(0, 0, 1233, 566);
    on([&] { combined->notifyChanged(false, 0); });
    EXPECT_EQ(textOf(*combined->getModelDesignWidth()), "123 mm");
    EXPECT_EQ(textOf(*combined->getModelDesignHeight()), "56 mm");
    EXPECT_EQ(textOf(*combined->getModelDesignExtent()), "123x56 mm");
    EXPECT_EQ(textOf(*combined->getModelStitchingTime()), "< 1 min.");
    on([&] {
        MemoryStopLayer& layer = engine->designs.at(0).addLayer();
        // With the four stitches of the square these make 580, the number sewn in one minute when
        // no speed limit is set, so the text just leaves "< 1 min.".
        for (int i = 0; i < 576; ++i) layer.add(10, 10);
        combined->notifyChanged(false, 0);
    });
    EXPECT_EQ(textOf(*combined->getModelStitchingTime()), "1 min.");
}

TEST_F(CUICEbyCombinedDesignModelsTest, TheDesignSelectorRunsFromTheWholeCombinationToTheLastDesign)
{
    addDesign(0, 0, 10, 10);
    CUICEbyCombinedDesign::CModelDesignSelector* selector = nullptr;
    on([&] {
        selector = combined->getModelDesignSelector();
        // With a single design there is nothing to choose between, so the selector hides; it shows
        // once there are more.
        EXPECT_FALSE(selector->isVisible());
    });
    addDesign(20, 0, 30, 10);
    addDesign(40, 0, 50, 10);
    on([&] {
        // The value -1 stands for the whole combination and 0 to 2 for the three designs, so the
        // range starts below zero.
        EXPECT_EQ(selector->getMin(), -1.0F);
        EXPECT_EQ(selector->getMax(), 2.0F);
        EXPECT_TRUE(selector->isVisible());
        combined->selectDesign(1);
    });
    // The text counts from 1, so design index 1 shows as 2; the whole combination, index -1, shows
    // no number.
    EXPECT_EQ(textOf(*selector), "2");
    on([&] {
        combined->selectDesign(-1);
        EXPECT_TRUE(selector->isSelected());
        // A fractional value is cut, not rounded: 1.9 selects design 1 and not 2.
        selector->setValue(1.9F);
        EXPECT_EQ(combined->getSelectedDesignIndex(), 1);
        EXPECT_TRUE(combined->getModelCanDelete()->isEnabled());
        combined->selectDesign(-1);
        // Deleting needs one design selected; with several designs in the hoop the whole
        // combination cannot be deleted this way.
        EXPECT_FALSE(combined->getModelCanDelete()->isEnabled());
    });
    EXPECT_EQ(textOf(*selector), "");
}

TEST_F(CUICEbyCombinedDesignModelsTest, TheStopLayerSelectorShowsTheCurrentOfAllLayers)
{
    layersWithBrands({"a", "b", "c", "d", "e"});
    on([&] { combined->setCurrentStopLayer(2); });
    CUICEbyCombinedDesign::CModelStopLayerSelector* selector = combined->getModelStopLayerSelector();
    // The number shown is the layer index plus one over the count of layers, so index 2 of five
    // reads 3/5.
    EXPECT_EQ(textOf(*selector), "3/5");
    on([&] { combined->setCurrentStopLayer(4); });
    EXPECT_EQ(textOf(*selector), "5/5");
    on([&] {
        // The item for value 4 looks up the current layer each time it is asked, so the same
        // object turns unselected when the current layer moves to 3. The pointer takes over the
        // reference and releases it at the end of the lambda.
        MMU::CRcPtr<UIF::CUIFPresentationModel> item(selector->getItemModel(4.0F));
        EXPECT_TRUE(item->isSelected());
        combined->setCurrentStopLayer(3);
        EXPECT_FALSE(item->isSelected());
    });
}

TEST_F(CUICEbyCombinedDesignModelsTest, ACutMarkInTheBrandAsksForTheCuttingToolAndAPlainLayerForNoneOnce)
{
    layersWithBrands({"Cut-2", "Madeira", "Isacord", ""});
    // Reading the requests also empties the list, so this call throws away whatever building the
    // layers caused.
    changeRequests();
    // The number after the cut mark is the tool asked for: "Cut-2" asks for 2. The first plain
    // brand asks for 0, and the two after it ask for nothing because 0 is already in force.
    const std::vector<std::vector<std::string>> expected = {{"change 495=2 "}, {"change 495=0 "}, {}, {}};
    for (std::int32_t layer = 0; layer < 4; ++layer) {
        on([&] { combined->setCurrentStopLayer(layer); });
        EXPECT_EQ(changeRequests(), expected[std::size_t(layer)]) << layer;
    }
    // The parameter now changes from outside. The next plain layer must ask for 0 again although 0
    // was also the last request, so the comparison goes by the announced value and not by what was
    // last sent.
    announce(CUICEbyCombinedDesign::kCuttingToolParameter, 3);
    on([&] { combined->setCurrentStopLayer(1); });
    EXPECT_EQ(changeRequests(), (std::vector<std::string>{"change 495=0 "}));
}

TEST_F(CUICEbyCombinedDesignModelsTest, TheStitchFactorShowsAsRoundedPercent)
{
    addDesign(0, 0, 100, 100);
    on([&] { combined->selectDesign(0); });
    MMU::CRcPtr<CTransformation> factor = model(CUICEbyCombinedDesign::kSetStitchFactor, true);
    // The factor is shown to the nearest whole percent: 0.333 is 33.3 and shows 33, and 0.996 is
    // 99.6 and shows 100, where cutting would give 99.
    const std::pair<float, float> cases[] = {{1.25F, 125.0F}, {0.333F, 33.0F}, {0.996F, 100.0F}};
    for (const auto& row : cases) {
        const float stored = row.first;
        const float shown = row.second;
        on([&] { combined->applyTransformation(CUICEbyCombinedDesign::kSetStitchFactor, stored, 0.0F); });
        on([&] { EXPECT_EQ(factor->getValue(), shown) << stored; });
    }
    on([&] { combined->applyTransformation(CUICEbyCombinedDesign::kSetStitchFactor, 1.25F, 0.0F); });
    on([&] { combined->notifyChanged(false, 0); });
    EXPECT_EQ(textOf(*factor.get()), "125 %");
    on([&] {
        // The model takes percent and stores a factor, 80 becoming 0.8. Being immediate, it
        // reaches the design's entry without an apply action.
        factor->setValue(80.0F);
        EXPECT_FLOAT_EQ(combined->findEntry(combined->getDesign(0))->getStitchFactor(), 0.8F);
    });
    // The model is held by the test and not by the fixture, so it has to be released before the
    // test ends.
    drop({&factor});
}

TEST_F(CUICEbyCombinedDesignModelsTest, PendingRotationsShareOneValueUntilAppliedOnceOrDiscarded)
{
    addDesign(0, 0, 100, 100);
    on([&] { combined->selectDesign(0); });
    // Two models of the same kind prove that the pending value belongs to the kind and not to the
    // object; the scale model stands by as a kind that nobody sets.
    MMU::CRcPtr<CTransformation> one = model(CUICEbyCombinedDesign::kSetRotation, false);
    MMU::CRcPtr<CTransformation> two = model(CUICEbyCombinedDesign::kSetRotation, false);
    MMU::CRcPtr<CTransformation> scale = model(CUICEbyCombinedDesign::kSetScale, false);
    MemoryDesign& design = engine->designs.at(0);
    std::size_t transforms = 0;
    on([&] {
        // Taken before the first value is set, so the count further down also covers the discard:
        // if setting or discarding touched the design, the numbers would no longer match.
        transforms = design.transforms.size();
        one->setValue(45.0F);
        EXPECT_EQ(two->getValue(), 45.0F);
        // A pending value is visible in the models only; the design keeps its rotation of 0 until
        // the apply action runs.
        EXPECT_EQ(combined->findEntry(&design)->getRotation(), 0.0F);
    });
    EXPECT_EQ(textOf(*two.get()), "45");
    on([&] {
        // The action is made from the class without naming a model, so it acts on the values the
        // pending models share: false discards them and true applies them.
        MMU::CRcPtr<UICI::IUIAction> discard(CTransformation::createApplyAction(false));
        discard->execute(0.0F);
        EXPECT_EQ(one->getValue(), 0.0F);
        EXPECT_EQ(two->getValue(), 0.0F);
        two->setValue(45.0F);
        MMU::CRcPtr<UICI::IUIAction> apply(CTransformation::createApplyAction(true));
        apply->execute(0.0F);
        EXPECT_EQ(combined->findEntry(&design)->getRotation(), 45.0F);
        // After applying, the pending models show the value the design now has, so they stay at 45
        // and do not fall back to 0.
        EXPECT_EQ(one->getValue(), 45.0F);
        EXPECT_TRUE(one->isSelected());
        // A kind without a pending value is left alone by the apply action and still shows its 100
        // percent.
        EXPECT_EQ(scale->getValue(), 100.0F);
    });
    // Applying did as much to the design as one rotation to 45 degrees does.
    std::size_t applied = 0;
    // Two pending models hold the rotation, so applying per model would transform the design
    // twice. The count is compared with that of one direct rotation over the same range.
    std::size_t once = 0;
    on([&] {
        applied = design.transforms.size() - transforms;
        // Turned back to 0 first so that the reference rotation covers the full 45 degrees; the
        // count before it is taken afterwards and leaves this step out.
        combined->applyTransformation(CUICEbyCombinedDesign::kSetRotation, 0.0F, 0.0F);
        const std::size_t before = design.transforms.size();
        combined->applyTransformation(CUICEbyCombinedDesign::kSetRotation, 45.0F, 0.0F);
        once = design.transforms.size() - before;
    });
    // Without this check two counts of 0 would pass as equal.
    EXPECT_GT(applied, 0U);
    EXPECT_EQ(applied, once);
    drop({&one, &two, &scale});
}

TEST_F(CUICEbyCombinedDesignModelsTest, SelectingAnotherDesignReplacesAnUnappliedValue)
{
    addDesign(0, 0, 100, 100);
    addDesign(200, 0, 300, 100);
    MMU::CRcPtr<CTransformation> rotation = model(CUICEbyCombinedDesign::kSetRotation, false);
    on([&] {
        combined->selectDesign(1);
        // The rotation of 30 goes straight to design 1, past the pending model, so that design has
        // a value of its own to show later.
        combined->applyTransformation(CUICEbyCombinedDesign::kSetRotation, 30.0F, 0.0F);
        combined->selectDesign(0);
        // Left unapplied on design 0: when design 1 is selected, its own 30 must replace the 60,
        // or a later apply would turn the wrong design.
        rotation->setValue(60.0F);
        combined->selectDesign(1);
        EXPECT_EQ(rotation->getValue(), 30.0F);
    });
    drop({&rotation});
}

TEST_F(CUICEbyCombinedDesignModelsTest, WithAnEmptyHoopEveryTransformationModelIsDisabled)
{
    // Runs through the kinds from 0 up to kKinds, the even ones immediate and the odd ones
    // pending. With no design to act on, each must be built without trouble and stay disabled.
    for (std::int32_t kind = 0; kind < CTransformation::kKinds; ++kind) {
        MMU::CRcPtr<CTransformation> m = model(kind, kind % 2 == 0);
        on([&] {
            EXPECT_FALSE(m->isEnabled()) << kind;
            EXPECT_FALSE(m->isSelected()) << kind;
        });
        drop({&m});
    }
}

TEST_F(CUICEbyCombinedDesignModelsTest, ADesignMovedBackToTheCentreIsNoLongerTransformed)
{
    attachHoop(13);
    // Placed away from position 0 in the hoop, so the two position settings below really move it.
    addDesign(310, 200, 410, 300);
    on([&] {
        combined->selectDesign(0);
        CUICEbyCombinedDesign::CModelSelectedDesignChanged* changed = combined->getModelSelectedDesignChanged();
        combined->applyTransformation(CUICEbyCombinedDesign::kSetPositionX, 0.0F, 0.0F);
        combined->applyTransformation(CUICEbyCombinedDesign::kSetPositionY, 0.0F, 0.0F);
        combined->notifyChanged(true, 0);
        // Position (0, 0) counts as not transformed even though the design was moved to get there:
        // the result is judged, not the history.
        EXPECT_FALSE(changed->isSelected());
        combined->applyTransformation(CUICEbyCombinedDesign::kMoveX, 50.0F, 0.0F);
        combined->notifyChanged(true, 1);
        EXPECT_TRUE(changed->isSelected());
        // The absolute position undoes the relative move of 50, so the design counts as unchanged
        // again. The reason 1 passed to notifyChanged is the one for a move.
        combined->applyTransformation(CUICEbyCombinedDesign::kSetPositionX, 0.0F, 0.0F);
        combined->notifyChanged(true, 1);
        EXPECT_FALSE(changed->isSelected());
    });
}
