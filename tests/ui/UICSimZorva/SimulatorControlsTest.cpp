// The simulator window's controls on a screen of the window's size, over the fake emulator: the
// foot control's picture for each of its three values, the stitch-regulator hint by mode and
// drive, the sensor rows that toggle their items and light up while changed, and the fabric
// painter's light stitches without the measuring overlay.
#include "ui/UICSimZorva/SimulatorWindowTesting.h"

#include <set>
#include <string>
#include <vector>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICSim/CSimFabricObserver.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFPanel.h"

using UICSim::CSimFabricObserver;
using UICSimZorva::CUIWinSimulation;

namespace {

using Pixels = std::vector<COLORVAL>;

// The fixture puts the picture under test on a screen of its own size and gives the tests two ways
// to act on it: values reported or messages sent on the `pfe` side, and pen input on the window
// thread. The helpers that act end with settle(), so the picture has caught up before a test reads
// state or pixels. The tests find widgets by label or rectangle, then compare a state index, the
// current card or the drawn pixels.
class SimulatorControlsTest : public simulator_window_testing::SimulatorWindowTest {
protected:
    void SetUp() override
    {
        SimulatorWindowTest::SetUp();
        startScreen(CUIWinSimulation::kWidth, CUIWinSimulation::kHeight);
        onWindowThread([&] {
            // As at the start of the program.
            CSimFabricObserver::CFabric::CDrawer::setDarkStitches(true);
            // Both switches are static, so they outlive a window. Starting from true means that a
            // false read later can only come from what ran after this point, which the last test
            // relies on.
            CSimFabricObserver::CFabric::CDrawer::setMeasuringOverlay(true);
            simulator->onWindowCreated();
        });
        pfe.run([&] {
            emulator->setEcho(true);
            emulator->describe("FootControlSensor", 0.0, 1.0, 0.0, 255.0);  // raw, as the shipped namespace gives it
            // The value 2 lies below the upper end 3, which leaves the row's click a different
            // value to go to.
            emulator->describe("AttachedPresserFootType", 2.0, 1.0, 0.0, 3.0);
            emulator->describe("FrontHandleConnected", 1.0);
            emulator->describe("LCDRearSense", 0.0);
        });
        settle();
    }
    void TearDown() override
    {
        // The drive is reported stopped while the picture still exists; the remembered mode and
        // parameters are cleared only after the base class has taken the picture down. Without
        // these resets a later test in the same process could start in the mode or with the
        // parameter 102 this one left behind.
        pfe.run([] { USSI::CMsgUSSSet::CMsgUSSSetSender().send(false); });
        settle();
        onWindowThread([] {
            CSimFabricObserver::CFabric::CDrawer::setDarkStitches(true);
            CSimFabricObserver::CFabric::CDrawer::setMeasuringOverlay(true);
        });
        SimulatorWindowTest::TearDown();
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        PARI::CMsgPARParameterChanged::resetLastParameters();
    }

    // The widgets of the picture, the cards that decks do not show included.
    std::vector<UIF::CUIFWidget*> widgets()
    {
        // A card can be reached both as a child and through its deck, so the set keeps each thing
        // from being listed twice. It also ends the walk if links lead back.
        std::set<PegThing*> seen;
        std::vector<UIF::CUIFWidget*> all;
        std::vector<PegThing*> open{simulator->getRootPanel()};
        while (!open.empty()) {
            PegThing* thing = open.back();
            open.pop_back();
            // Null entries are dropped here, so the pushes below need no check of their own.
            if (thing == nullptr || !seen.insert(thing).second) continue;
            if (UIF::CUIFWidget::isWidget(thing)) all.push_back(static_cast<UIF::CUIFWidget*>(thing));
            for (PegThing* child = thing->First(); child != nullptr; child = child->Next()) open.push_back(child);
            if (auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(thing)) {
                for (std::size_t i = 0; i < deck->getCardCount(); ++i) open.push_back(deck->getCard(i)->getWidget());
            }
        }
        return all;
    }
    // The widget whose normal look carries the label.
    UIF::CUIFWidget* labelled(const std::string& text)
    {
        // The first match in the walk's order wins, and widgets without a normal look or a text
        // are passed over. Null means that no widget has the label, so callers assert before using
        // the result.
        for (UIF::CUIFWidget* widget : widgets()) {
            UIF::CUIFVisualAspect* aspect = widget->findAspect(0);
            UIF::IUIFTextProvider* label = aspect != nullptr ? aspect->labelText()->getText() : nullptr;
            if (label != nullptr && label->getText() != nullptr && text == label->getText()) return widget;
        }
        return nullptr;
    }
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, value));
        pfe.run([&] { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender().send(parameter); });
        settle();
    }
    void pen(std::uint16_t type, int x, int y)
    {
        // The message goes through the queue and the presentation, which picks the receiver from
        // the point, as for real input. Execute() runs on the window thread, where the widgets
        // live.
        onWindowThread([&] {
            PegMessage mesg(type);
            mesg.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
            mesg.lData = type == PM_LBUTTONDOWN ? 1 : 0;
            PegThing::MessageQueue()->Push(mesg);
            presentation()->Execute();
        });
        settle();
    }
    void click(int x, int y)
    {
        pen(PM_LBUTTONDOWN, x, y);
        pen(PM_LBUTTONUP, x, y);
    }
    // The widget clicked in its middle, wherever it is drawn.
    void click(UIF::CUIFWidget* widget)
    {
        int x = 0, y = 0;
        onWindowThread([&] {
            x = (widget->mReal.wLeft + widget->mReal.wRight) / 2;
            y = (widget->mReal.wTop + widget->mReal.wBottom) / 2;
        });
        // The messages go straight to the widget, past the queue and the search for what lies
        // under the point, so the click reaches it whatever is drawn on top.
        onWindowThread([&] {
            for (std::uint16_t type : {PM_LBUTTONDOWN, PM_LBUTTONUP}) {
                PegMessage mesg(type);
                mesg.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
                widget->Message(mesg);
            }
        });
        settle();
    }
    // The drawn pixels of the area, those inside the hole left out.
    Pixels area(const PegRect& r, const PegRect& hole = PegRect(0, 0, -1, -1))
    {
        // Redrawing first makes the pixels show the present state. They are gathered row by row
        // with both edges included, so two results for the same rectangles can be compared place
        // by place. The default hole ends before it begins and leaves nothing out.
        redraw();
        Pixels pixels;
        for (int y = r.wTop; y <= r.wBottom; ++y) {
            for (int x = r.wLeft; x <= r.wRight; ++x) {
                if (!hole.Contains(PegPoint{std::int16_t(x), std::int16_t(y)})) pixels.push_back(pixel(x, y));
            }
        }
        return pixels;
    }
};

}  // namespace

TEST_F(SimulatorControlsTest, TheFootControlShowsThePictureOfEachThirdOfItsRawRange)
{
    const PegRect foot(0, 388, 206, 497);
    UIF::CUIFCardDeck* deck = nullptr;
    for (UIF::CUIFWidget* widget : widgets()) {
        // The deck has no label to search for, so its exact rectangle and its type identify it;
        // the type check rules out a plain widget of the same size.
        if (widget->mReal == foot && dynamic_cast<UIF::CUIFCardDeck*>(widget) != nullptr) deck = static_cast<UIF::CUIFCardDeck*>(widget);
    }
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(deck->getCardCount(), 3u);
    // The foot-control sensor's raw 0 to 255 in thirds: released, the front edge, the pedal.
    // Around the value's text in the middle, each third draws its own picture.
    const PegRect text(40, 420, 166, 466);
    struct Case {
        double value;
        std::size_t card;
    };
    std::vector<Pixels> shown(3);
    // A third of the range is 85, so the values sit on both sides of each border: 84 is the last
    // for card 0, 85 and 169 are the ends of card 1, and 170 is the first for card 2.
    for (const Case& c : {Case{84, 0}, Case{0, 0}, Case{85, 1}, Case{169, 1}, Case{140, 1}, Case{170, 2}, Case{255, 2}}) {
        pfe.run([&] { emulator->report("FootControlSensor", c.value); });
        settle();
        onWindowThread([&] { EXPECT_EQ(deck->getCurrentCard(), deck->getCard(c.card)) << c.value; });
        // The text is cut out because its changing digits alone would make the pictures differ. A
        // later value of the same card overwrites the earlier picture.
        shown[c.card] = area(foot, text);
    }
    for (std::size_t a = 0; a < shown.size(); ++a) {
        for (std::size_t b = a + 1; b < shown.size(); ++b) EXPECT_NE(shown[a], shown[b]) << a << " and " << b;
    }
}

TEST_F(SimulatorControlsTest, TheHintSaysMoveFabricWhileTheDriveRunsInEveryModeButFreeHand)
{
    UIF::CUIFWidget* hint = labelled("move fabric...");
    ASSERT_NE(hint, nullptr);
    const PegRect place(388, 810, 587, 859);
    pfe.run([] { MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender().send(6, 6); });
    announce(102, new PARI::CVariant(false));
    // This is the reference for all cases: the hint's place with parameter 102 false and no drive
    // started yet.
    const Pixels without = area(place);
    struct Case {
        const char* mode;
        // The steps build on each other: a case inherits the mode, parameter and model value left
        // by those before it. The free-hand case therefore still has 102 true and the model at 2,
        // and only the mode message differs.
        std::function<void()> reach;
        bool running, shown;
    };
    const Case cases[] = {
        {"mode 0 stopped", [] {}, false, false},
        {"mode 0", [] {}, true, true},
        {"mode 1", [&] { announce(102, new PARI::CVariant(true)); }, true, true},
        {"mode 2",
         [&] {
             // The model is set on the window thread, and 102 is then announced again although the
             // case before already made it true.
             onWindowThread([] { UICZorva::CUIModelKMTMode::getInstance()->setValue(2.0f); });
             announce(102, new PARI::CVariant(true));
         },
         true, true},
        {"free hand", [&] { pfe.run([] { MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender().send(6, 5); }); }, true, false},
    };
    for (const Case& c : cases) {
        c.reach();
        pfe.run([&] { USSI::CMsgUSSSet::CMsgUSSSetSender().send(c.running); });
        settle();
        // Any pixel that differs from the reference counts as the hint being shown; the wording
        // was checked through the label above.
        EXPECT_EQ(area(place) != without, c.shown) << c.mode;
    }
}

TEST_F(SimulatorControlsTest, TheSensorRowsToggleTheirItemsBetweenTheirEndsAndLightUpWhileChanged)
{
    click(850, 30);  // opens the menu
    UIF::CUIFWidget* foot = labelled("KMT Sensor");
    UIF::CUIFWidget* handle = labelled("Handle Connected");
    ASSERT_TRUE(foot != nullptr && handle != nullptr);
    // State index 2 is the lit look. The index is read on the window thread and starts at -1, so a
    // read that did not happen cannot pass for lit.
    const auto lit = [&](UIF::CUIFWidget* row) {
        std::int32_t index = -1;
        onWindowThread([&] { index = row->getStateIndex(); });
        return index == 2;
    };
    // The handles connected (1) differ from the row's default 0; the foot type 2 is its default.
    EXPECT_TRUE(lit(handle));
    EXPECT_FALSE(lit(foot));
    // The row labelled "KMT Sensor" writes AttachedPresserFootType: the first click sends 3, which
    // differs from the default and lights the row, and the second sends 2 and puts it out. The
    // whole list is compared below, so an extra write would fail too.
    click(foot);
    EXPECT_TRUE(lit(foot));
    click(foot);
    EXPECT_FALSE(lit(foot));
    EXPECT_EQ(emulator->valuesOf("AttachedPresserFootType"), (std::vector<double>{3, 2}));
    // Here one click goes the other way, from the changed value 1 to the default 0, so the row
    // goes dark.
    click(handle);
    EXPECT_FALSE(lit(handle));
    EXPECT_EQ(emulator->valuesOf("FrontHandleConnected"), (std::vector<double>{0}));
}

TEST_F(SimulatorControlsTest, TheFabricShowsLightStitchesWithoutTheMeasuringOverlay)
{
    // SetUp turned both switches on before the window was created, so finding them off shows that
    // bringing up the simulator changed them.
    onWindowThread([] {
        EXPECT_FALSE(CSimFabricObserver::CFabric::CDrawer::hasDarkStitches());
        EXPECT_FALSE(CSimFabricObserver::CFabric::CDrawer::hasMeasuringOverlay());
    });
}
