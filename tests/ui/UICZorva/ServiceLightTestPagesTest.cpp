// The display and light pages of the service test deck: the light pages "2h" (sub-mode 31) and
// "2i" (165), the display switch (166) and the touch calibration (167), on a live test loop.
#include "ui/UICZorva/ServiceTestPageTesting.h"

#include "ui/UICUtil/ParameterUITesting.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"

namespace {

using PARI::CParameter;
using PARI::CVariant;
using service_testing::ServiceTestPageTest;
using Lines = std::vector<std::string>;
using UICZorva::CUIActionCalibrateTouch;

constexpr int kLightOkX = 335 + 30, kLightEscX = 402 + 30, kLightKeyY = 222 + 22;

class ServiceLightPagesTest : public ServiceTestPageTest {
protected:
    ServiceLightPagesTest() : ServiceTestPageTest({321, 322, 645, 685, 686}) {}

    void SetUp() override
    {
        ServiceTestPageTest::SetUp();
        if (HasFatalFailure()) return;
        tst.run([&] { log = new param_ui_testing::RequestLog({321, 322, 645, 685, 686}); });
    }
    void TearDown() override
    {
        tst.run([&] { delete log; });
        ServiceTestPageTest::TearDown();
    }
    // The settings requests so far.
    Lines requests()
    {
        settle();
        tst.flush();
        return log->take();
    }
    // The parameter with its limits and default, and a value of its own when given.
    void announceRange(std::int32_t id, std::int32_t def, std::int32_t min, std::int32_t max, std::int32_t value)
    {
        MMU::CRcPtr<CParameter> parameter(new CParameter(id, new CVariant(def), new CVariant(min), new CVariant(max)));
        if (value != def) parameter->setTemp(new CVariant(value));
        tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        settle();
    }
    // Kit ticks on the UI worker.
    void ticks(int n)
    {
        ui.run([&] { ticksHere(n); });
    }
    CUIActionCalibrateTouch* calibration() const { return app->getCalibrateTouchAction(); }
    bool calibrationIn(CUIActionCalibrateTouch::EState state)
    {
        bool is = false;
        ui.run([&] { is = calibration()->isIn(state); });
        return is;
    }
    // The touch control reports the three points and then the calibration.
    void finishCalibration(bool success)
    {
        ui.run([&] {
            for (int point = 0; point < 3; ++point) calibration()->onPointDone(true);
        });
        ASSERT_TRUE(testing_support::eventually([&] { return calibrationIn(CUIActionCalibrateTouch::kWaitForConfirmation); }));
        ui.run([&] { calibration()->onCalibrationDone(success); });
        ASSERT_TRUE(testing_support::eventually([&] { return calibrationIn(CUIActionCalibrateTouch::kIdle); }));
        settle();
    }

    param_ui_testing::RequestLog* log = nullptr;
};

// Both light pages: the lamp key, the brightness keys, and OK or ESC, each followed by the
// clear of the TEMP layer (2) after the confirmation.
TEST_F(ServiceLightPagesTest, TheLightPagesChangeTheLampInTempAndEitherKeyClearsTemp)
{
    const struct {
        std::int32_t subMode, onOff, brightness;
    } pages[] = {{31, 322, 321}, {165, 686, 685}};
    for (const auto& page : pages) {
        const std::string on = std::to_string(page.onOff), level = std::to_string(page.brightness);
        announce(page.onOff, new CVariant(false));
        announceRange(page.brightness, 40, 0, 100, 40);
        show(page.subMode);
        tap(15 + 29, 48 + 29);
        tap(8 + 308 + 30, 122 + 13 + 23);
        EXPECT_EQ(requests(), (Lines{"change " + on + "=1 ", "change " + level + "=41 "})) << page.subMode;
        tap(kLightEscX, kLightKeyY);
        EXPECT_EQ(confirmations(), std::vector<std::int32_t>{1});
        EXPECT_EQ(requests(), Lines{"clear 2"}) << page.subMode;
        announceRange(page.brightness, 40, 0, 100, 70);
        tap(8 + 377 + 41, 122 + 13 + 23);
        EXPECT_EQ(requests(), Lines{"change " + level + "=40 "}) << "Default, " << page.subMode;
        tap(kLightOkX, kLightKeyY);
        EXPECT_EQ(confirmations(), std::vector<std::int32_t>{0});
        EXPECT_EQ(requests(), Lines{"clear 2"}) << page.subMode;
        // Outside the service run modes only the clear goes out.
        mode(3, page.subMode);
        tap(kLightEscX, kLightKeyY);
        EXPECT_TRUE(confirmations().empty());
        EXPECT_EQ(requests(), Lines{"clear 2"}) << page.subMode;
        mode(2, page.subMode);
        setSubMode(1);
    }
}

// Minus at the minimum and plus at the maximum ask for nothing beyond the limit.
TEST_F(ServiceLightPagesTest, TheBrightnessKeysStopAtTheLimits)
{
    const struct {
        int keyX;
        std::int32_t value;
        const char* key;
    } cases[] = {{8 + 242 + 30, 0, "minus"}, {8 + 308 + 30, 100, "plus"}};
    show(31);
    for (const auto& c : cases) {
        announceRange(321, 40, 0, 100, c.value);
        tap(c.keyX, 122 + 13 + 23);
        for (const std::string& line : requests()) EXPECT_EQ(line, "change 321=" + std::to_string(c.value) + " ") << c.key;
        ui.run([&] { EXPECT_EQ(window->getParameterCB(321)->getValue(), float(c.value)) << c.key; });
    }
}

// Front writes 0 to 645; the Rear key exists only while a rear display is attached (644).
TEST_F(ServiceLightPagesTest, TheRearKeyShowsOnlyWithARearDisplay)
{
    announce(645, 0);
    announce(644, new CVariant(false));
    show(166);
    EXPECT_EQ(card("displaySwitchRearDeck"), 0);
    EXPECT_TRUE(onScreen("displaySwitchNoRear"));
    EXPECT_FALSE(onScreen("displaySwitchRear"));
    tap(256 + 45, 100 + 30);
    EXPECT_TRUE(requests().empty());
    announce(644, new CVariant(true));
    EXPECT_EQ(card("displaySwitchRearDeck"), 1);
    EXPECT_TRUE(onScreen("displaySwitchRear"));
    EXPECT_FALSE(onScreen("displaySwitchNoRear"));
    tap(256 + 45, 100 + 30);
    tap(125 + 45, 100 + 30);
    EXPECT_EQ(requests(), (Lines{"change 645=1 ", "change 645=0 "}));
    // The deck does not own 644: its range stays the parameter's.
    ui.run([&] { EXPECT_EQ(window->getParameterCB(644)->getMax(), 1.0f); });
}

// The calibration starts two kit ticks after each showing, and "Calibration done" shows only
// once it has succeeded; the next showing starts at "Starting Calibration..." and calibrates
// again.
TEST_F(ServiceLightPagesTest, TheCalibrationPageCalibratesOncePerShowingAndReportsOnlySuccess)
{
    ui.run([&] { ASSERT_TRUE(calibration()->connect()); });
    for (int showing = 0; showing < 2; ++showing) {
        show(167);
        EXPECT_EQ(card("touchCalibrationDeck"), 0) << showing;
        ticks(1);
        EXPECT_TRUE(calibrationIn(CUIActionCalibrateTouch::kIdle)) << showing;
        ticks(1);
        ASSERT_TRUE(calibrationIn(CUIActionCalibrateTouch::kPoint1)) << showing;
        EXPECT_EQ(card("touchCalibrationDeck"), 0) << "not done before the calibration";
        finishCalibration(true);
        EXPECT_EQ(card("touchCalibrationDeck"), 1) << showing;
        if (showing == 0) {
            EXPECT_TRUE(matchesGolden("service-touch-calibration"));
        }
        ticks(4);
        EXPECT_TRUE(calibrationIn(CUIActionCalibrateTouch::kIdle)) << "one calibration per showing";
        setSubMode(1);
    }
}

// A page left before its timer runs starts nothing.
TEST_F(ServiceLightPagesTest, TheCalibrationPageLeftEarlyStartsNoCalibration)
{
    ui.run([&] { ASSERT_TRUE(calibration()->connect()); });
    show(167);
    ticks(1);
    setSubMode(1);
    ticks(6);
    EXPECT_TRUE(calibrationIn(CUIActionCalibrateTouch::kIdle));
    show(167);
    EXPECT_EQ(card("touchCalibrationDeck"), 0);
    ticks(2);
    EXPECT_TRUE(calibrationIn(CUIActionCalibrateTouch::kPoint1));
    finishCalibration(true);
}

}  // namespace
