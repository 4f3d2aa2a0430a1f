// The emulated-item model against the fake emulator: what an item's description sets (factor 0
// ignored, the range taken only while still 0..1), a value set on the model becomes one change
// request and shows only when the emulator answers, equal reports notify once, the numeric
// value carries the display factor; and the dial that a model with the angle flag paints.
#include "ui/UICSim/UICSimTesting.h"

#include "ui/UICSim/CUICSimModelPFEItem.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFVisualAspect.h"

using namespace uicsim_testing;
using UICSim::CUICSimModelPFEItem;

namespace {

class CUICSimModelPFEItemTest : public SimTest {};

// One row of the table below: a range the widget may set first, the description sent next, and
// what the model has to show afterwards. describedId is not a real item id: "self" stands for the
// row's own item, and any other text sends the description to that id with "-other" added.
struct InitCase {
    const char* what;
    // What the widget set before the description: the range it gave, or none.
    bool ownRange;
    // Read only when ownRange is true; the rows without a range of their own just fill in 0.
    float ownMin, ownMax;
    // The description.
    const char* describedId;
    double value, factor, rangeMin, rangeMax;
    // What the model shows then.
    float shownValue;
    double shownFactor;
    float shownMin, shownMax;
    int notifications;
};

}  // namespace

TEST_F(CUICSimModelPFEItemTest, ADescriptionSetsValueFactorAndOnlyAnUntouchedRange)
{
    // The first two rows show the state a model starts in: value 0, factor 1, range 0..1. In the
    // last two the widget moved a single limit, giving 0..2 and -1..1, and that is enough to keep
    // both limits: nothing of the described -2..5 is taken.
    const InitCase cases[] = {
        {"an input side (factor 0) changes nothing", false, 0, 0, "self", 0.4, 0.0, -3.0, 3.0, 0.0f, 1.0, 0.0f, 1.0f, 0},
        {"another item's description is not for it", false, 0, 0, "other", 0.4, 2.0, -3.0, 3.0, 0.0f, 1.0, 0.0f, 1.0f, 0},
        {"range 0..1 is replaced", false, 0, 0, "self", 0.3, 100.0, -2.0, 5.0, 0.3f, 100.0, -2.0f, 5.0f, 1},
        {"a maximum the widget set is kept", true, 0, 2, "self", 0.3, 100.0, -2.0, 5.0, 0.3f, 100.0, 0.0f, 2.0f, 1},
        {"a minimum the widget set is kept", true, -1, 1, "self", 0.7, 10.0, -2.0, 5.0, 0.7f, 10.0, -1.0f, 1.0f, 1},
    };
    int n = 0;
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string item = "InitItem" + std::to_string(n++);
        auto* model = onWindow<CUICSimModelPFEItem>(item, 0);
        if (c.ownRange) {
            onWindowThread([&] {
                model->setMin(c.ownMin);
                model->setMax(c.ownMax);
            });
        }
        // Counting starts after setMin and setMax, so whatever those two notify is left out. The
        // count is the description's alone, and stays at 1 although value, factor and range can
        // all change with it.
        Notifications& notes = countNotifications(model);
        const std::string described = std::string(c.describedId) == "self" ? item : item + "-other";
        emulator->describe(described, c.value, c.factor, c.rangeMin, c.rangeMax, false);
        settle();
        onWindowThread([&] {
            EXPECT_FLOAT_EQ(model->getValue(), c.shownValue);
            EXPECT_EQ(model->getFactor(), c.shownFactor);
            EXPECT_EQ(model->getMin(), c.shownMin);
            EXPECT_EQ(model->getMax(), c.shownMax);
            EXPECT_FLOAT_EQ(model->getNumericValue(), static_cast<float>(c.shownValue * c.shownFactor));
        });
        EXPECT_EQ(notes.count, c.notifications);
    }
}

TEST_F(CUICSimModelPFEItemTest, AValueSetOnTheModelIsOneRequestAndShowsOnlyWithTheEmulatorsAnswer)
{
    // With the echo off the fake leaves requests unanswered, so the request and the change it
    // leads to can be checked apart.
    emulator->setEcho(false);
    auto* model = onWindow<CUICSimModelPFEItem>(std::string("X"), 0);
    emulator->describe("X", 0.0, 4.0, 0.0, 1.0);
    settle();
    Notifications& notes = countNotifications(model);
    onWindowThread([&] { model->setValue(0.5f); });
    settle();
    // The request carries the plain 0.5 and not the displayed 0.5 x 4 = 2; the factor only enters
    // through getNumericValue.
    ASSERT_EQ(emulator->requests().size(), 1u);
    EXPECT_EQ(emulator->requests()[0].itemId, "X");
    EXPECT_EQ(emulator->requests()[0].value, 0.5);
    onWindowThread([&] {
        EXPECT_EQ(model->getValue(), 0.0f) << "no change before the answer";
        EXPECT_FALSE(model->isSelected());
    });
    EXPECT_EQ(notes.count, 0);

    emulator->report("X", 0.5);
    emulator->report("X", 0.5);
    settle();
    onWindowThread([&] {
        EXPECT_EQ(model->getValue(), 0.5f);
        EXPECT_EQ(model->getNumericValue(), 2.0f) << "value x factor";
        EXPECT_TRUE(model->isSelected()) << "the value differs from the default";
    });
    EXPECT_EQ(notes.count, 1) << "two equal reports notify once";
    // Still the one request from setValue: a reported value that the model takes over is not sent
    // back to the emulator.
    EXPECT_EQ(emulator->requests().size(), 1u);
}

TEST_F(CUICSimModelPFEItemTest, TwoModelsOfOneItemFollowItEachOnItsOwn)
{
    auto* first = onWindow<CUICSimModelPFEItem>(std::string("Shared"), 0);
    auto* second = onWindow<CUICSimModelPFEItem>(std::string("Shared"), 0);
    // Set before the description arrives, so this model no longer has the range 0..1 and keeps its
    // maximum, while the untouched first model takes -1..1. The value is then set on the first
    // model only; the second gets its 0.75 from the emulator's answer.
    onWindowThread([&] { second->setMax(2.0f); });
    emulator->describe("Shared", 0.25, 1.0, -1.0, 1.0);
    settle();
    onWindowThread([&] { first->setValue(0.75f); });
    settle();
    onWindowThread([&] {
        EXPECT_EQ(first->getValue(), 0.75f);
        EXPECT_EQ(second->getValue(), 0.75f);
        EXPECT_EQ(first->getMin(), -1.0f);
        EXPECT_EQ(second->getMax(), 2.0f) << "the range one widget set stays its own";
    });
}

TEST_F(CUICSimModelPFEItemTest, AModelMadeOffTheWindowThreadIsAFailedCheck)
{
    // The threadsafe style starts the test program afresh for the child process, where a plain
    // fork would copy a process whose other threads are already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child only, so the trace controller stays in place for the tests
    // that follow. The pattern asks for an assertion from IMsgReceiverThread.cpp; a death for
    // another reason does not pass.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            new CUICSimModelPFEItem("X", 0);
        },
        "Assertion failed! \\(.*IMsgReceiverThread.cpp");
}

TEST_F(CUICSimModelPFEItemTest, TheDialPointsUpAtTheDefaultAndLeftAQuarterTurnOn)
{
    startScreen(100, 100);
    auto* plain = onWindow<CUICSimModelPFEItem>(std::string("Plain"), 0);
    auto* dial = onWindow<CUICSimModelPFEItem>(std::string("Dial"), 1);
    onWindowThread([&] {
        EXPECT_EQ(plain->getBitmapProvider(), nullptr) << "no painter without the angle flag";
        EXPECT_NE(dial->getBitmapProvider(), nullptr);
        EXPECT_EQ(dial->getBitmapProvider(), dial->getBitmapProvider());
        auto* panel = new UIF::CUIFPanel(0, 0, 41, 41, dial, 0, 0);
        auto* look = new UIF::CUIFVisualAspect(0);
        look->fillColor().setRGBValue(PegRGB(255, 255, 255));
        panel->setAspect(look);
        show(panel);
    });
    constexpr COLORVAL kRed = 0xBF0000, kGreen = 0x00BF00, kBlue = 0x0000BF;
    redraw();
    // Centre (20, 20), radius 41 / 2 - 4 = 16: straight up at the default.
    EXPECT_EQ(pixel(20, 20), kGreen);
    // The tip lies 16 px above the centre, 20 - 16 = 4, and the hand is probed halfway, 8 px up.
    EXPECT_EQ(pixel(20, 4), kRed);
    EXPECT_EQ(pixel(20, 12), kBlue);

    // A value of 1 is a whole turn, counted anticlockwise from straight up, so 0.25 points left
    // and moves the tip from (20, 4) to (4, 20).
    emulator->describe("Dial", 0.25, 1.0, 0.0, 1.0);
    settle();
    redraw();
    EXPECT_EQ(pixel(20, 20), kGreen);
    for (int d = -3; d <= 3; ++d) {
        EXPECT_EQ(pixel(4 + d, 20), kRed) << "the tip disc 16 px left of the centre, x " << 4 + d;
        EXPECT_EQ(pixel(4, 20 + d), kRed) << "y " << 20 + d;
    }
    for (int x = 8; x <= 16; ++x) EXPECT_EQ(pixel(x, 20), kBlue) << x;
    EXPECT_EQ(pixel(20, 4), PegRGB(255, 255, 255)) << "the old tip is gone";
    // The disc around y 20 covers 17 to 23, so y 16 is the first pixel outside it.
    EXPECT_EQ(pixel(4, 16), PegRGB(255, 255, 255)) << "a 7 x 7 disc";
}

TEST_F(CUICSimModelPFEItemTest, HugeAndUndefinedValuesTurnTheDialWithoutFault)
{
    startScreen(100, 100);
    auto* dial = onWindow<CUICSimModelPFEItem>(std::string("Wild"), 1);
    onWindowThread([&] {
        auto* panel = new UIF::CUIFPanel(0, 0, 41, 41, dial, 0, 0);
        panel->setAspect(new UIF::CUIFVisualAspect(0));
        show(panel);
    });
    // 1e9 turns is a whole number of turns: up, as at the default; NaN draws as angle 0 (right).
    emulator->describe("Wild", 1e9, 1.0, 0.0, 1.0);
    settle();
    redraw();
    // 1e9 is exact in a float as well, so no fraction of a turn appears on the way through the
    // model.
    EXPECT_EQ(pixel(20, 4), 0xBF0000u);
    emulator->report("Wild", std::numeric_limits<double>::quiet_NaN());
    settle();
    redraw();
    EXPECT_EQ(pixel(36, 20), 0xBF0000u);
}
