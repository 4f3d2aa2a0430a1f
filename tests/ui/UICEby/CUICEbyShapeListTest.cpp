// The shape list: the matching members of a generated archive, their paths and pictures, a
// missing archive, member names that would break the archive path, and the notifications.
#include "ShaperTesting.h"

#include "ui/UICEby/CUICEbyShapeList.h"

using namespace shaper_testing;
using Shapes = UICEby::CUICEbyShaper::CUIModelShapes;

namespace {

// Counts the calls it gets, so a test can tell two notifications from one.
struct CountingCB : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

// Each test zips its archive first, then calls make() and ends with drop(). A failing ASSERT
// inside an on() lambda leaves only that lambda, so drop() still runs.
class ShapeListTest : public ShapesArchiveTest {
protected:
    MMU::CRcPtr<Shapes> make(const std::string& archive = "eby_shapes.zip", const std::string& filter = "*.exp")
    {
        MMU::CRcPtr<Shapes> shapes;
        on([&] { shapes = new Shapes(archive, filter); });
        return shapes;
    }
    void drop(MMU::CRcPtr<Shapes>& shapes)
    {
        // The reference is given up inside on(), where the list was also created, and not by the
        // local pointer's destructor at the end of the test.
        on([&] { shapes = nullptr; });
    }
};

}  // namespace

TEST_F(ShapeListTest, EntriesAreTheMatchingMembersWithTheirPathsAndPictures)
{
    // Four members, but the filter *.exp lets two through. The picture name is the member name up
    // to its last dot plus the suffix: a.b.exp gives a.b, then a.bnormal.png.
    zip({{"a.b.exp", shapeFile(square())}, {"a.bnormal.png", png()}, {"a.bpressed.png", png()}, {"star.exp", shapeFile(circle())}});
    MMU::CRcPtr<Shapes> shapes = make();
    on([&] {
        ASSERT_EQ(shapes->count(), 2);
        // -1 stands for no selection, and the maximum is the last index: 2 entries give 1.
        EXPECT_EQ(shapes->getValue(), -1.0F);
        EXPECT_EQ(shapes->getSelectedFile(), nullptr);
        EXPECT_EQ(shapes->getMax(), 1.0F);
        auto* ab = static_cast<Shapes::CFile*>(shapes->getItemModel(0));
        auto* star = static_cast<Shapes::CFile*>(shapes->getItemModel(1));
        ASSERT_NE(ab, nullptr);
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(ab->getName(), "a.b.exp");
        EXPECT_EQ(ab->getPath(), "eby_shapes.zip|a.b.exp");
        EXPECT_EQ(ab->picturePath("normal.png"), "eby_shapes.zip|a.bnormal.png");
        EXPECT_EQ(ab->picturePath("pressed.png"), "eby_shapes.zip|a.bpressed.png");
        UIF::IUIFBitmapProvider* normal = ab->getBitmapProvider();
        EXPECT_NE(normal, nullptr);
        // Selecting the entry switches it to another picture, so the provider must differ from the
        // one taken before.
        ab->setSelected(true);
        EXPECT_NE(ab->getBitmapProvider(), nullptr);
        EXPECT_NE(ab->getBitmapProvider(), normal);
        EXPECT_EQ(star->getBitmapProvider(), nullptr);  // no picture pair
        EXPECT_EQ(shapes->getItemModel(2), nullptr);
        EXPECT_EQ(shapes->getItemModel(-1), nullptr);
        shapes->setValue(1);
        EXPECT_EQ(shapes->getSelectedFile(), star);
    });
    drop(shapes);
}

TEST_F(ShapeListTest, AMissingArchiveGivesAnEmptyList)
{
    MMU::CRcPtr<Shapes> shapes = make("missing.zip");
    on([&] {
        EXPECT_EQ(shapes->count(), 0);
        // Count minus one again, here 0 - 1.
        EXPECT_EQ(shapes->getMax(), -1.0F);
        shapes->setValue(0);
        EXPECT_EQ(shapes->getSelectedFile(), nullptr);
    });
    drop(shapes);
}

TEST_F(ShapeListTest, MemberNamesWithABarOrWithoutADotAreSkippedWithAnErrorLine)
{
    // The bar parts archive and member in a path such as eby_shapes.zip|good.exp, so a name
    // holding one could not be told apart.
    zip({{"bad|name.exp", shapeFile(square())}, {"README", "text"}, {"good.exp", shapeFile(square())}});
    // The filter * is needed to let README through to the name check; *.exp would drop it earlier,
    // without an error line.
    MMU::CRcPtr<Shapes> shapes = make("eby_shapes.zip", "*");
    on([&] {
        ASSERT_EQ(shapes->count(), 1);
        EXPECT_EQ(static_cast<Shapes::CFile*>(shapes->getItemModel(0))->getName(), "good.exp");
    });
    const std::vector<std::string> texts = lines.texts("UICEby");
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("member skipped") != std::string::npos; }),
              2);
    drop(shapes);
}

TEST_F(ShapeListTest, SettingTheValueNotifiesEveryTimeAndAnEntryChangeIsPassedOn)
{
    zip({{"a.exp", shapeFile(square())}});
    MMU::CRcPtr<Shapes> shapes = make();
    CountingCB observer;
    on([&] {
        shapes->attach(&observer);
        shapes->setValue(0);
        // The value is already 0 here, yet the observer is told again.
        shapes->setValue(0);
        EXPECT_EQ(observer.count, 2);
        static_cast<Shapes::CFile*>(shapes->getItemModel(0))->setActive(true);
        EXPECT_EQ(observer.count, 3);
        // The observer lives on this test's stack, so it must be detached before it goes.
        shapes->detach(&observer);
    });
    drop(shapes);
}
