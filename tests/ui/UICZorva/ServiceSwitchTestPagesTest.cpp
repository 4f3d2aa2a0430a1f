// The switch and sensor pages of the service test deck: threader (sub-mode 42), bobbin winder
// (45), presser-foot position (65), overlift (62) and knee lever (61), on a live test loop.
#include "ui/UICZorva/ServiceTestPageTesting.h"

namespace {

using PARI::CParameter;
using PARI::CVariant;
using service_testing::ServiceTestPageTest;
using Commands = std::vector<std::int32_t>;

constexpr COLORVAL kSwitchPaleYellow = 0xFFFF80;
constexpr COLORVAL kSwitchGreen = 0x00FF00;

class ServiceSwitchPagesTest : public ServiceTestPageTest {
protected:
    ServiceSwitchPagesTest() : ServiceTestPageTest({54, 175}) {}

    COLORVAL pixel(int x, int y)
    {
        COLORVAL value = 0;
        ui.run([&] {
            settleHere();
            presentation.Redraw(presentation.mReal);
            value = screen.GetDrawingRow(y)[x] & PegRGBMask;
        });
        return value;
    }
};

// Each page's field follows its parameter: pale yellow while it is 0, green while it is set;
// the position field shows the value only and stays yellow.
TEST_F(ServiceSwitchPagesTest, EachSignalFieldFollowsItsParameter)
{
    const struct {
        std::int32_t subMode, parameter;
        const char* page;
        const char* field;
        int x, y;  // a point of the field's background
        bool turnsGreen;
    } cases[] = {
        {42, 184, "threaderPage", "threaderSignal", 18 + 420, 128 + 29, true},
        {45, 181, "bobbinSwitchPage", "bobbinSwitchSignal", 167 + 130, 119 + 70, true},
        {65, 313, "footPositionPage", "footPositionSignal", 18 + 420, 128 + 29, false},
        {62, 175, "overliftPage", "overliftSignal", 6 + 440, 112 + 28, true},
    };
    for (const auto& c : cases) {
        const bool isFloat = c.parameter == 313 || c.parameter == 175;
        announce(c.parameter, isFloat ? new CVariant(0.0f) : new CVariant(false));
        show(c.subMode);
        EXPECT_TRUE(visible(c.page)) << c.page;
        EXPECT_EQ(pixel(c.x, c.y), kSwitchPaleYellow) << c.field;
        tst.run([&] {
            MMU::CRcPtr<CParameter> parameter(new CParameter(c.parameter, isFloat ? new CVariant(0.0f) : new CVariant(false)));
            parameter->setTemp(isFloat ? new CVariant(1.0f) : new CVariant(true));
            PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter);
        });
        settle();
        EXPECT_EQ(pixel(c.x, c.y), c.turnsGreen ? kSwitchGreen : kSwitchPaleYellow) << c.field;
        setSubMode(1);
    }
}

// A click asks for the other position of the foot; the key shows the second icon (aspect 2)
// while the foot is up, and two clicks with the machine's answers return 54 to where it was.
TEST_F(ServiceSwitchPagesTest, TheOverliftKeyTogglesThePresserFoot)
{
    announce(54, new CVariant(false));
    show(62);
    EXPECT_EQ(aspectOf("overliftKey"), 0);
    tap(307 + 29, 50 + 27);
    EXPECT_EQ(changes(54), std::vector<double>{1.0});
    announce(54, new CVariant(true));
    EXPECT_EQ(aspectOf("overliftKey"), 2);
    tap(307 + 29, 50 + 27);
    EXPECT_EQ(changes(54), (std::vector<double>{1.0, 0.0}));
    announce(54, new CVariant(false));
    EXPECT_EQ(aspectOf("overliftKey"), 0);
    EXPECT_TRUE(confirmations().empty());
}

// The overlift and knee-lever pages start their test at every showing, also while it runs;
// the other switch pages start nothing.
TEST_F(ServiceSwitchPagesTest, OnlyTheOverliftAndKneeLeverPagesStartTheirTestWhenShown)
{
    const struct {
        std::int32_t subMode;
        Commands sent;
    } cases[] = {{62, {0}}, {61, {0}}, {42, {}}, {45, {}}, {65, {}}};
    for (const auto& c : cases) {
        show(c.subMode);
        EXPECT_EQ(commands(), c.sent) << c.subMode;
        respond(1);
        setSubMode(1);
        show(c.subMode);
        EXPECT_EQ(commands(), c.sent) << c.subMode << " again, while running";
        respond(0);
        setSubMode(1);
    }
}

// The bar spans 175's own limits, which the whole tree leaves as the catalogue gave them.
TEST_F(ServiceSwitchPagesTest, TheKneeLeverBarFollowsTheLeverWithinTheParametersOwnRange)
{
    announce(175, new CVariant(50.0f), new CVariant(0.0f), new CVariant(200.0f));
    show(61);
    ui.run([&] {
        UIF::CUIFValueModel* lever = window->getParameterCB(175);
        ASSERT_NE(lever, nullptr);
        EXPECT_EQ(lever->getMin(), 0.0f);
        EXPECT_EQ(lever->getMax(), 200.0f);
    });
    // 50 of 0 to 200: the first quarter of the bar filled (drawn like its first pixels).
    constexpr int kLeft = 15, kWidth = 450, kMiddle = 138 + 16;
    const auto filled = [&](int eighth) { return pixel(kLeft + kWidth * eighth / 8, kMiddle) == pixel(kLeft + 4, kMiddle); };
    EXPECT_NE(pixel(kLeft + 4, kMiddle), pixel(kLeft + kWidth - 4, kMiddle));
    EXPECT_TRUE(filled(1));
    EXPECT_FALSE(filled(3));
    EXPECT_TRUE(matchesGolden("service-knee-lever"));
    announce(175, new CVariant(150.0f), new CVariant(0.0f), new CVariant(200.0f));
    EXPECT_TRUE(filled(5));
    EXPECT_FALSE(filled(7));
    // Touching the bar changes nothing.
    tap(kLeft + 40, kMiddle);
    EXPECT_TRUE(changes(175).empty());
    ui.run([&] { EXPECT_EQ(window->getParameterCB(175)->getValue(), 150.0f); });
}

TEST_F(ServiceSwitchPagesTest, TheThreaderPageWithTheSwitchActivated)
{
    announce(184, new CVariant(true));
    show(42);
    EXPECT_TRUE(matchesGolden("service-threader-switch"));
}

}  // namespace
