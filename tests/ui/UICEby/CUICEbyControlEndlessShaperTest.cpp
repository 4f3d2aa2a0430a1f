// The embroidery control's calls to the endless embroidery and to the shaper: the default link
// point when stitching is prepared and when the layers are resequenced, the markers when the
// fill-hoop recalculation is left, and the discarded shaping when the shaper state is left.
#include "ControlTesting.h"

#include <functional>

#include "framework/TCSI/ITraceController.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyEndlessEby.h"
#include "ui/UICEby/CUICEbyEndlessEbyModels.h"
#include "ui/UICEby/CUICEbyShaper.h"

using namespace control_testing;
using UICEby::CUICEbyEndlessEby;
using UICEby::CUICEbyShaper;

namespace {

class CUICEbyControlEndlessShaperTest : public ControlTest {
protected:
    void TearDown() override
    {
        // The shaper holds the control: it goes first.
        on([&] { shaper = nullptr; });
        ControlTest::TearDown();
    }
    // The index of the one selected link point; -1 for none or several.
    std::int32_t selectedLinkPoint()
    {
        std::int32_t selected = -1, count = 0;
        on([&] {
            for (std::int32_t t = 0; t < CUICEbyEndlessEby::kPositions; ++t) {
                if (endless->getLinkPointModel(t)->getValue() > 0.0F) {
                    selected = t;
                    ++count;
                }
            }
        });
        return count == 1 ? selected : -1;
    }
    void selectLinkPoint(std::int32_t t)
    {
        on([&] { endless->selectReferenceLinkPoint(t); });
        ASSERT_EQ(selectedLinkPoint(), t);
    }
    int designsNamed(const std::string& name)
    {
        int n = 0;
        on([&] {
            for (std::int32_t i = 0; i < combined->getDesignCount(); ++i) n += combined->getDesign(i)->getName() == name ? 1 : 0;
        });
        return n;
    }

    MMU::CRcPtr<CUICEbyShaper> shaper;
};

TEST_F(CUICEbyControlEndlessShaperTest, ANullEndlessEmbroideryIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto quiet = [] { TCSI::setTraceController(nullptr); };
    EXPECT_DEATH((quiet(), on([this] { new Control(combined, hoop, nullptr, ui.thread); })), "Assertion failed! \\(.*CUICEbyControl.cpp");
}

TEST_F(CUICEbyControlEndlessShaperTest, PreparingStitchingSelectsTheDefaultLinkPoint)
{
    designOfStitches(300);
    startControl();
    selectLinkPoint(3);
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    EXPECT_EQ(selectedLinkPoint(), 0);
}

TEST_F(CUICEbyControlEndlessShaperTest, ResequencingSelectsTheDefaultLinkPointAndBastingDoesNot)
{
    const struct {
        const char* name;
        std::function<void(Control&)> action;
        std::int32_t selected;
    } cases[] = {
        {"resequence on", [](Control& c) { c.resequenceColorLayers(true); }, 0},
        {"resequence off", [](Control& c) { c.resequenceColorLayers(false); }, 0},
        {"add basting", [](Control& c) { c.addBastingStitches(false); }, 4},
        {"remove basting", [](Control& c) { c.removeBastingStitches(); }, 4},
    };
    designOfStitches(300);
    startControl();
    walkToStitchStopped();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(leaf(), "stitchStopped");
        selectLinkPoint(4);
        call(c.action);
        EXPECT_EQ(selectedLinkPoint(), c.selected);
    }
}

TEST_F(CUICEbyControlEndlessShaperTest, LeavingTheFillHoopRecalculationAddsTheMarkers)
{
    designOfStitches(300);
    startControl();
    call([](Control& c) { c.endlessEbyFillHoop(); });
    ASSERT_EQ(leaf(), "endlessPrepare");
    EXPECT_EQ(mode(), 27);
    // Escape before the recalculation adds nothing.
    call([](Control& c) { c.escape(); });
    ASSERT_EQ(leaf(), "editDesign");
    EXPECT_EQ(designsNamed(CUICEbyEndlessEby::kMarkerName), 0);

    call([](Control& c) { c.endlessEbyFillHoop(); });
    call([](Control& c) { c.confirm(); });
    // Nothing to recalculate: the OK comes at once and editing follows.
    EXPECT_EQ(leaf(), "editDesign");
    // The markers switched on by default, at positions 5 and 7; the last one is the link point.
    EXPECT_EQ(designsNamed(CUICEbyEndlessEby::kMarkerName), 2);
    EXPECT_EQ(selectedLinkPoint(), 7);
}

TEST_F(CUICEbyControlEndlessShaperTest, LeavingTheShaperDiscardsItsShapingDesignsOnlyWhenOneLives)
{
    designOfStitches(100);
    startControl();
    const auto addShaping = [&] {
        testing_support::MemoryDesign& design = addDesign(10, 10, 20, 20);
        on([&] { design.setName(CUICEbyShaper::kShapingName); });
        settle();
        ASSERT_EQ(designsNamed(CUICEbyShaper::kShapingName), 1);
    };
    addShaping();

    // Without a shaper the design stays.
    call([](Control& c) { c.startShaper(); });
    EXPECT_EQ(leaf(), "doShaping");
    call([](Control& c) { c.escape(); });
    ASSERT_EQ(leaf(), "editDesign");
    EXPECT_EQ(designsNamed(CUICEbyShaper::kShapingName), 1);

    on([&] { shaper = new CUICEbyShaper(combined, control); });
    const std::function<void(Control&)> ways[] = {[](Control& c) { c.escape(); }, [](Control& c) { c.confirm(); }};
    for (const auto& way : ways) {
        if (designsNamed(CUICEbyShaper::kShapingName) == 0) addShaping();
        call([](Control& c) { c.startShaper(); });
        EXPECT_EQ(leaf(), "doShaping");
        call(way);
        ASSERT_EQ(leaf(), "editDesign");
        EXPECT_EQ(designsNamed(CUICEbyShaper::kShapingName), 0);
    }
    // The original design is kept.
    on([&] { EXPECT_EQ(combined->getDesignCount(), 1); });
}

}  // namespace
