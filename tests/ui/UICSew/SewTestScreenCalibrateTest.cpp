// The sewing UI's test screen shows on its advisor page whether the embroidery module may be
// calibrated: green while it may, grey while not, following the flag.
#include "SewTesting.h"

#include <gtest/gtest.h>

#include "ui/UICEby/CModelCalibrateAllowed.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUICSewModelStitchLength.h"
#include "ui/UICSew/CUICSewModelStitchWidth.h"
#include "ui/UICSew/CUIWinSewTest.h"

namespace {

using namespace sew_testing;
using UICEby::CModelCalibrateAllowed;

constexpr int kCalibrateScreenAdvisorKey[] = {250, 247};
// Beside the field's label.
constexpr int kCalibrateScreenField[] = {326, 168};

class SewTestScreenCalibrateTest : public SewUITest {
protected:
    void SetUp() override
    {
        SewUITest::SetUp();
        ui.run([&] {
            // Process-wide: an embroidery test run before this one may have left it forbidden.
            CModelCalibrateAllowed::setAllowed(true);
            parameters = std::make_unique<UICI::CUIParameters>();
            length = new UICSew::CUICSewModelStitchLength(parameters.get());
            width = new UICSew::CUICSewModelStitchWidth(parameters.get());
            length->create();
            width->create();
            window = new UICSew::CUIWinSewTest;
            window->build(presentation.get());
        });
    }
    void TearDown() override
    {
        ui.run([&] {
            CModelCalibrateAllowed::setAllowed(true);
            delete window;
        });
        ui.flush();
        ui.run([&] {
            length->terminate();
            width->terminate();
            parameters.reset();
        });
        SewUITest::TearDown();
    }
    void tap(int x, int y)
    {
        ui.run([&] {
            for (const std::uint16_t type : {PM_LBUTTONDOWN, PM_LBUTTONUP}) {
                PegMessage message(type, nullptr);
                message.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
                message.lData = type == PM_LBUTTONDOWN ? 1 : 0;
                queue->Push(message);
            }
            presentation->Execute();
            UIF::CUIFPendingArea::flushInvalidArea();
        });
    }

    std::unique_ptr<UICI::CUIParameters> parameters;
    UICSew::CUICSewModelStitchLength* length = nullptr;
    UICSew::CUICSewModelStitchWidth* width = nullptr;
    UICSew::CUIWinSewTest* window = nullptr;
};

TEST_F(SewTestScreenCalibrateTest, TheFieldFollowsWhetherCalibrationIsAllowed)
{
    tap(kCalibrateScreenAdvisorKey[0], kCalibrateScreenAdvisorKey[1]);
    redraw();
    EXPECT_EQ(pixel(kCalibrateScreenField[0], kCalibrateScreenField[1]), PegRGB(96, 192, 96));
    const struct {
        bool allowed;
        COLORVAL colour;
    } steps[] = {{false, PegRGB(160, 160, 160)}, {false, PegRGB(160, 160, 160)}, {true, PegRGB(96, 192, 96)}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.allowed);
        // Set on the display thread, as the embroidery control sets it; its notice repaints.
        ui.run([&] { CModelCalibrateAllowed::setAllowed(s.allowed); });
        tick();
        EXPECT_EQ(pixel(kCalibrateScreenField[0], kCalibrateScreenField[1]), s.colour);
    }
}

}  // namespace
