// The display test pages of the service window: "2a Display" (sub-mode 27) with the touch
// calibration and the choice of the display, "2b Display" (28) with the brightness, and the
// black (30) and white (29) test screens, on a live test loop.
#include "ui/UICZorva/ServiceTestPageTesting.h"

#include "support/ThreadTesting.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"

namespace {

using PARI::CParameter;
using PARI::CVariant;
using service_testing::ServiceTestPageTest;
using Values = std::vector<double>;

// The confirmations and the clears of a parameter layer, in the order they were sent.
class ConfirmAndClear : public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedReceiver,
                        public PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerReceiver {
public:
    void receive(const SRCI::CMsgSRCTestUserConfirmed& m) override { note("confirm " + std::to_string(m.getConfirmation())); }
    void receive(const PARI::CMsgPARClearParameterLayer& m) override { note("clear " + std::to_string(m.getLayer())); }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }

private:
    void note(std::string line)
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class ServiceDisplayTestPagesTest : public ServiceTestPageTest {
protected:
    ServiceDisplayTestPagesTest() : ServiceTestPageTest({645, 75, 273}) {}
    void SetUp() override
    {
        ServiceTestPageTest::SetUp();
        if (HasFatalFailure()) return;
        sent = &makeOn<ConfirmAndClear>(tst);
    }
    std::vector<std::string> confirmedAndCleared()
    {
        settle();
        tst.flush();
        return sent->take();
    }
    // The brightness with its range, as the parameter manager tells it.
    void brightness(std::int32_t value) { announce(75, new CVariant(value), new CVariant(10), new CVariant(100)); }

    ConfirmAndClear* sent = nullptr;
};

constexpr int kFront[] = {93 + 50, 116 + 23};
constexpr int kRear[] = {291 + 50, 116 + 23};
constexpr int kDarker[] = {6 + 242 + 30, 122 + 13 + 23};
constexpr int kBrighter[] = {6 + 308 + 30, 122 + 13 + 23};
constexpr int kOk[] = {335 + 30, 222 + 22};
constexpr int kEsc[] = {402 + 30, 222 + 22};

// "Front" writes 0 and "Rear" 1, each every time it is touched; "Rear" is there only while the
// rear display is attached, and turns up as soon as it is.
TEST_F(ServiceDisplayTestPagesTest, FrontAndRearChooseTheDisplayAndRearNeedsTheRearDisplay)
{
    announce(644, new CVariant(false));
    announce(645, 0);
    show(27);
    EXPECT_TRUE(visible("displayTouchPage"));
    EXPECT_EQ(card("displayRearDeck"), 0);
    EXPECT_FALSE(onScreen("displayRear"));
    tap(kRear[0], kRear[1]);
    EXPECT_TRUE(changes(645).empty());
    tap(kFront[0], kFront[1]);
    EXPECT_EQ(changes(645), (Values{0}));

    announce(644, new CVariant(true));
    EXPECT_EQ(card("displayRearDeck"), 1);
    EXPECT_TRUE(onScreen("displayRear"));
    tap(kRear[0], kRear[1]);
    tap(kRear[0], kRear[1]);
    tap(kFront[0], kFront[1]);
    EXPECT_EQ(changes(645), (Values{0, 1, 1, 0}));
    // The page starts no test.
    EXPECT_TRUE(commands().empty());
}

// "Calibrate" starts the touch calibration of the sub-application, whose window then covers
// the display.
TEST_F(ServiceDisplayTestPagesTest, CalibrateStartsTheTouchCalibration)
{
    UICZorva::CUIActionCalibrateTouch* calibration = app->getCalibrateTouchAction();
    ASSERT_NE(calibration, nullptr);
    // Without a pointing-device manager the calibration simulates the touch control.
    ui.run([&] { EXPECT_TRUE(calibration->connect()); });
    show(27);
    ui.run([&] { EXPECT_TRUE(calibration->isIn(UICZorva::CUIActionCalibrateTouch::kIdle)); });
    tap(93 + 150, 168 + 23);
    EXPECT_TRUE(testing_support::eventually([&] {
        advance(1);
        bool calibrating = false;
        ui.run([&] { calibrating = calibration->getWindow() != nullptr; });
        return calibrating;
    })) << "no calibration window";
    EXPECT_TRUE(changes(645).empty());
    EXPECT_TRUE(commands().empty());
}

// Minus and plus stop at the limits of the brightness and are disabled there; "Default" asks
// for the parameter's default.
TEST_F(ServiceDisplayTestPagesTest, MinusAndPlusStopAtTheLimitsOfTheBrightness)
{
    show(28);
    const struct {
        std::int32_t value;
        bool darkerEnabled, brighterEnabled;
        Values sentByDarker, sentByBrighter;
    } cases[] = {
        {10, false, true, {}, {11}},
        {11, true, true, {10}, {12}},
        {99, true, true, {98}, {100}},
        {100, true, false, {99}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        brightness(c.value);
        ui.run([&] {
            EXPECT_EQ(widget("displayDarker").isEnabled(), c.darkerEnabled);
            EXPECT_EQ(widget("displayBrighter").isEnabled(), c.brighterEnabled);
        });
        const std::size_t before = changes(75).size();
        tap(kDarker[0], kDarker[1]);
        Values darker = changes(75);
        darker.erase(darker.begin(), darker.begin() + long(before));
        EXPECT_EQ(darker, c.sentByDarker);
        brightness(c.value);
        const std::size_t between = changes(75).size();
        tap(kBrighter[0], kBrighter[1]);
        Values brighter = changes(75);
        brighter.erase(brighter.begin(), brighter.begin() + long(between));
        EXPECT_EQ(brighter, c.sentByBrighter);
    }
    brightness(55);
    EXPECT_TRUE(matchesGolden("service-display-brightness"));
}

// "Default" asks for the brightness's default value, whatever the value is.
TEST_F(ServiceDisplayTestPagesTest, DefaultAsksForTheDefaultBrightness)
{
    show(28);
    MMU::CRcPtr<CParameter> parameter(new CParameter(75, new CVariant(70), new CVariant(10), new CVariant(100)));
    parameter->setTemp(new CVariant(40));
    tst.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
    settle();
    tap(6 + 377 + 41, 122 + 13 + 23);
    EXPECT_EQ(changes(75), (Values{70}));
}

// OK and ESC first confirm, then clear the TEMP layer; outside the service run modes they only
// clear it.
TEST_F(ServiceDisplayTestPagesTest, OkAndEscConfirmAndThenClearTheTemporaryLayer)
{
    show(28);
    const struct {
        std::int32_t runMode;
        std::vector<std::string> ok, esc;
    } cases[] = {
        {2, {"confirm 0", "clear 2"}, {"confirm 1", "clear 2"}},
        {4, {"confirm 0", "clear 2"}, {"confirm 1", "clear 2"}},
        {3, {"clear 2"}, {"clear 2"}},
    };
    for (const auto& c : cases) {
        mode(c.runMode, 28);
        tap(kOk[0], kOk[1]);
        EXPECT_EQ(confirmedAndCleared(), c.ok) << c.runMode;
        tap(kEsc[0], kEsc[1]);
        EXPECT_EQ(confirmedAndCleared(), c.esc) << c.runMode;
    }
    EXPECT_TRUE(changes(75).empty());
}

// The black and white screens draw their fill and the two keys, nothing else; their keys
// confirm without clearing anything.
TEST_F(ServiceDisplayTestPagesTest, TheBlackAndWhiteScreensShowOnlyTheirFillAndTheKeys)
{
    for (const auto& [subMode, expected] : {std::pair{30, 0x000000u}, std::pair{29, 0xFFFFFFu}}) {
        SCOPED_TRACE(subMode);
        const unsigned fill = expected;
        show(subMode);
        int others = 0;
        ui.run([&] {
            settleHere();
            presentation.Redraw(presentation.mReal);
            for (int y = 0; y < service_testing::kHeight; ++y) {
                const COLORVAL* row = screen.GetDrawingRow(y);
                for (int x = 0; x < service_testing::kWidth; ++x) {
                    const bool onKeys = y >= 222 && y < 266 && ((x >= 335 && x < 395) || (x >= 402 && x < 462));
                    if (!onKeys && (row[x] & 0xFFFFFFu) != fill) ++others;
                }
            }
        });
        EXPECT_EQ(others, 0);
        tap(kOk[0], kOk[1]);
        tap(kEsc[0], kEsc[1]);
        EXPECT_EQ(confirmedAndCleared(), (std::vector<std::string>{"confirm 0", "confirm 1"}));
    }
}

}  // namespace
