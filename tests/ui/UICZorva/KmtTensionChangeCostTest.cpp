// One change of the thread tension with the stitch-regulator window's whole tree built, against
// the same change with a single widget bound to it (the times are recorded, not judged), and
// on the sewing page only the bar's tension tile and profile number are drawn again: the hidden
// pages' widgets on the same parameter draw nothing.
#include "ui/UICZorva/KmtWindowTesting.h"

#include <chrono>

#include "ui/UICZorva/screens/ScreenContent.h"

namespace kmt_tension_change_cost_test {

using kmt_testing::KmtWindowTest;
using PARI::CParameter;
using PARI::CVariant;

constexpr UICZorva::screens::LookDef kCostLooks[] = {{"costText", "s0: frame 1, value f1 (255,255,0) at C0/C0"}};
constexpr UICZorva::screens::Node kCostNodes[] = {
    {0, "costRoot", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "costTension", "panel", 7, 6, 36, 19, "model=param(14) look=costText"},
};
constexpr UICZorva::screens::Segment kCostSegments[] = {{kCostNodes}};
const UICZorva::screens::Description kCostScreen{"cost", kCostSegments, kCostLooks};

class KmtTensionChangeCostTest : public KmtWindowTest {
protected:
    // The mean time of n changes of 14 (announced and drawn), in microseconds.
    double perChange(int n)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) set(14, i % 2 ? 0.6 : 0.55);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / n;
    }
    // The area waiting to be drawn after a change of 14 has been taken by the window.
    PegRect pendingAfterChange(double value)
    {
        MMU::CRcPtr<CParameter> parameter(new CParameter(14, new CVariant(0.5f), new CVariant(0.0f), new CVariant(1.0f)));
        parameter->setTemp(new CVariant(float(value)));
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        ui.flush();
        PegRect area;
        ui.run([&] { area = UIF::CUIFPendingArea::getArea(); });
        settle();
        return area;
    }
};

TEST_F(KmtTensionChangeCostTest, AChangeCostsTheWholeTreeLittleAndDrawsOnlyTheVisibleTile)
{
    constexpr int kChanges = 40;
    double oneUs = 0.0;
    {
        UICZorva::screens::CScreenContent one(kCostScreen);
        ui.run([&] {
            ASSERT_TRUE(one.build(&presentation, window));
            settleHere();
        });
        oneUs = perChange(kChanges);
        ui.run([&] {
            one.release();
            settleHere();
        });
    }
    showSewing();
    const double wholeUs = perChange(kChanges);
    RecordProperty("one_widget_us", std::to_string(oneUs));
    RecordProperty("whole_tree_us", std::to_string(wholeUs));
    std::printf("one change of 14: %.0f us with one bound widget, %.0f us with the whole tree\n", oneUs, wholeUs);

    // On the sewing page the bar alone: its tension tile and the profile number (which turns
    // yellow while the profile differs), from the top down to the number's foot at y 131.
    const PegRect area = pendingAfterChange(0.8);
    EXPECT_FALSE(area.IsEmpty()) << "the tile changes";
    EXPECT_GE(area.wLeft, 0);
    EXPECT_GE(area.wTop, 0);
    EXPECT_LT(area.wRight, 58) << area.wLeft << "," << area.wTop << " " << area.wRight << "," << area.wBottom;
    EXPECT_LE(area.wBottom, 131) << area.wLeft << "," << area.wTop << " " << area.wRight << "," << area.wBottom;
}

}  // namespace kmt_tension_change_cost_test
