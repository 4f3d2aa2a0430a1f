// The operating-items window: the switch, each item's control (the value shown, the typed value
// brought into shape by the kind and asked for), where the windows open, what the list of
// controls shows and stores, and descriptions that do not fit.
#include "emulator/PFGWin32/OperatingItemsTesting.h"

#include <atomic>
#include <cmath>
#include <future>
#include <thread>

#include "emulator/PFGWin32/CGuiEnvironment.h"
#include "messaging/MSGI/IMsgChannel.h"

using namespace operating_items_testing;

namespace {

TEST_F(OperatingItemsTest, TheSwitchIsCreatedAsZeroAndOnlyOneMakesTheWindow)
{
    const struct {
        std::optional<std::uint32_t> stored;
        bool made;
    } cases[] = {{std::nullopt, false}, {0u, false}, {1u, true}, {5u, true}};
    for (const auto& c : cases) {
        registry().writeValue32(CPlatformEmulatorStandardGuiMGR::registryKey, "DisplayItems", c.stored.value_or(0));
        if (!c.stored) {
            // A value that is no number counts as missing and is written as 0.
            registry().writeString(CPlatformEmulatorStandardGuiMGR::registryKey, "DisplayItems", "on");
        }
        EXPECT_EQ(start(), c.made) << c.stored.value_or(99);
        EXPECT_EQ(registry().readValue32(CPlatformEmulatorStandardGuiMGR::registryKey, "DisplayItems"), c.stored.value_or(0));
        if (c.made) {
            // The environment lives on the window thread.
            EXPECT_EQ(CPlatformEmulatorStandardGuiMGR::getInstance()->getEnvironment()->PFEI::CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver::getThread(), static_cast<OXF::OMThread*>(window));
        }
        CPlatformEmulatorStandardGuiMGR::destroy();
    }
}

TEST_F(OperatingItemsTest, TheTypedValueIsDividedByTheFactorShapedByTheKindAndAskedFor)
{
    const struct {
        std::uint32_t kind;
        double factor;
        double rangeMin;
        double rangeMax;
        const char* typed;
        double asked;
    } cases[] = {
        {1, 10, 0, 1, "12.5", 1.0},  {1, 10, 0, 1, "-3", 0.0},      {1, 10, 0, 1, "5", 0.5},
        {1, 1, -2, 2, "1e999", 2.0}, {1, 1, -2, 2, "nan", 0.0},     {2, 1, 0, 0, "-0.25", 0.75},
        {2, 1, 0, 0, "2.5", 0.5},    {2, 1, 0, 0, "-1e-300", 0.0},  {2, 360, 0, 0, " 450 deg", 0.25},
        {0, 1, 0, 0, "2", 1.0},      {0, 1, 0, 0, "no number", 0.0}, {0, 1, 0, 0, "+0.0", 0.0},
        {0, 0, 0, 0, "0", 0.0},
    };
    ASSERT_TRUE(start());
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "Item" + std::to_string(n++);
        describe(Item{id, c.kind, 0.0, c.factor, c.rangeMin, c.rangeMax});
        COperatingItemControl* item = control(id);
        ASSERT_NE(item, nullptr) << id;
        const host::ToolRect r = rectOf(item);
        // Shown, so that a press reaches the edit box; Enter there acts as "Set".
        onItems([&] { item->setVisible(items(), true); });
        press(r.x + 5, r.y + 45);
        type(std::string(c.typed) + "\r");
        EXPECT_TRUE(requested(id + "=" + std::to_string(c.asked))) << c.typed << " kind " << c.kind;
        onItems([&] { item->setVisible(items(), false); });
    }
    // The edit box keeps its text; the value shown waits for the emulator's report.
    COperatingItemControl* last = control("Item0");
    EXPECT_EQ(read<std::string>([&] { return last->getEditBox()->text(); }), "12.5");
    EXPECT_EQ(read<double>([&] { return last->getValue(); }), 0.0);
}

TEST_F(OperatingItemsTest, SetAsksLikeEnterAndEnterElsewhereAsksNothing)
{
    ASSERT_TRUE(start());
    describe(Item{"Speed", 1, 0.0, 60.0, 0.0, 100.0});
    COperatingItemControl* speed = control("Speed");
    ASSERT_NE(speed, nullptr);
    onItems([&] { speed->setVisible(items(), true); });
    const host::ToolRect r = rectOf(speed);
    press(r.x + 5, r.y + 45);
    type("120");
    // The button has the focus after its click: Enter acts as "Set" again.
    press(r.x + 100, r.y + 50);
    EXPECT_TRUE(requested("Speed=2.000000"));
    type("\r");
    EXPECT_TRUE(eventually([&] { return requests().size() == 2; }));
    // Enter in the list, or on the item window itself, does nothing.
    pressEntry("Speed");
    type("\r");
    press(r.x + 145, r.y + 60);
    type("\r");
    onItems([] {});
    spyThread->run([] {});
    EXPECT_EQ(requests().size(), 2u) << ::testing::PrintToString(requests());
}

TEST_F(OperatingItemsTest, TheWindowNamesItsItemAndControlATypedOverTheOldValueReplacesIt)
{
    ASSERT_TRUE(start());
    describe(Item{"Speed", 1, 0.0, 60.0, 0.0, 100.0});
    COperatingItemControl* speed = control("Speed");
    ASSERT_NE(speed, nullptr);
    // The first row names the item, also where no title bar is drawn.
    EXPECT_EQ(read<std::string>([&] { return speed->getItemWindow()->children().front()->text(); }), "Speed");
    onItems([&] { speed->setVisible(items(), true); });
    const host::ToolRect r = rectOf(speed);
    press(r.x + 5, r.y + 45);
    type("120\r");
    EXPECT_TRUE(requested("Speed=2.000000"));
    type("\x01");
    type("180\r");
    EXPECT_TRUE(requested("Speed=3.000000")) << ::testing::PrintToString(requests());
    EXPECT_EQ(read<std::string>([&] { return speed->getEditBox()->text(); }), "180");
    // Backspace on a selected text empties the box.
    type("\x01\b");
    EXPECT_EQ(read<std::string>([&] { return speed->getEditBox()->text(); }), "");
}

TEST_F(OperatingItemsTest, TheValueShowsTimesTheFactorAndChangesOnlyWhileTheWindowIsVisible)
{
    const struct {
        double value;
        double factor;
        const char* text;
    } formats[] = {{0.5, 100, "  50.000"}, {-1.25, 1, "  -1.250"}, {123456.789, 1, "123456.789"}, {1e30, 1, "1000000000000000019884624838656.000"},
                   {-0.0, 1, "   0.000"}, {-0.0004, 1, "   0.000"}, {-0.0005, 1, "  -0.001"}};
    for (const auto& f : formats) EXPECT_EQ(COperatingItemControl::formatValue(f.value, f.factor), f.text);

    ASSERT_TRUE(start());
    describe(Item{"Pedal", 1, 0.5, 100.0});
    COperatingItemControl* pedal = control("Pedal");
    ASSERT_NE(pedal, nullptr);
    EXPECT_EQ(shown(pedal), "  50.000");
    EXPECT_FALSE(visible(pedal));
    report("Pedal", 0.25);
    onItems([] {});
    EXPECT_TRUE(eventually([&] { return read<double>([&] { return pedal->getValue(); }) == 0.25; }));
    EXPECT_EQ(shown(pedal), "  50.000") << "a hidden window keeps its text";
    pressEntry("Pedal");
    EXPECT_TRUE(eventually([&] { return visible(pedal) && shown(pedal) == "  25.000"; }));
    report("Pedal", 1.0);
    EXPECT_TRUE(eventually([&] { return shown(pedal) == " 100.000"; }));
}

TEST_F(OperatingItemsTest, AChangeSentWithTheDescriptionBeforeMessagingRunsIsShown)
{
    ASSERT_TRUE(start());
    // Held until messaging starts, then delivered in order: the description is queued to the
    // window thread, the change follows at once.
    MSGI::IMsgChannel::resetMessaging();
    describe(Item{"Foot", 1, 0.0, 1.0, 0.0, 10.0, false});
    report("Foot", 7.0);
    MSGI::IMsgChannel::startMessaging();
    COperatingItemControl* foot = control("Foot", false);
    ASSERT_NE(foot, nullptr);
    EXPECT_TRUE(eventually([&] { return read<double>([&] { return foot->getValue(); }) == 7.0; }));
}

TEST_F(OperatingItemsTest, WindowsFillColumnsDownwardsAndAStoredPositionKeepsTheSlots)
{
    host::ToolDesktop::setScreenSize(800, 300);  // a column ends at y 220
    registry().writeValue32(key("C"), "xPosition", 500);
    registry().writeValue32(key("C"), "yPosition", static_cast<std::uint32_t>(-20));
    ASSERT_TRUE(start());
    // The input part of B pushes C's slot down by 25; C opens where it was put but takes its
    // slot; D's slot ends the column, so its input part adds nothing at the next one's top.
    const struct {
        const char* id;
        bool input;
        host::ToolRect rect;
    } cases[] = {
        {"A", false, {0, 0, 150, 45}},   {"B", true, {0, 50, 150, 65}},   {"C", false, {500, -20, 150, 45}},
        {"D", true, {0, 175, 150, 65}},  {"E", false, {150, 0, 150, 45}}, {"F", true, {150, 50, 150, 65}},
        {"G", false, {150, 125, 150, 45}},
    };
    for (const auto& c : cases) {
        describe(Item{c.id, 1, 0.0, 1.0, 0.0, 1.0, c.input});
        COperatingItemControl* item = control(c.id, c.input);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(rectOf(item), c.rect) << c.id;
    }
}

TEST_F(OperatingItemsTest, TheListSelectsWhatIsShownAndKeepsItForEveryEntry)
{
    registry().writeValue32(key("Beta"), "Visible", 1);
    ASSERT_TRUE(start());
    for (const char* id : {"gamma", "Beta", "alpha"}) describe(Item{id});
    COperatingItemControl* alpha = control("alpha");
    COperatingItemControl* beta = control("Beta");
    COperatingItemControl* gamma = control("gamma");
    ASSERT_TRUE(alpha && beta && gamma);
    auto entries = [&] {
        return read<std::string>([&] {
            std::string text;
            for (const auto& e : list().getListBox()->entries()) text += e.text + (e.selected ? "* " : " ");
            return text;
        });
    };
    // Sorted ignoring case; a stored "Visible" opens the window and selects its entry; the list
    // stands at the right edge, as high as the screen.
    EXPECT_EQ(entries(), "alpha Beta* gamma ");
    EXPECT_TRUE(visible(beta));
    EXPECT_FALSE(visible(alpha));
    EXPECT_EQ(read<host::ToolRect>([&] { return list().getFrame()->rect(); }), (host::ToolRect{1024 - 280, 0, 280, 768}));
    EXPECT_EQ(read<std::string>([&] { return list().getFrame()->text(); }), "List of Controls");
    EXPECT_FALSE(registry().readValue32(key("alpha"), "Visible").has_value());

    // A click selects one entry, Ctrl+click adds one, Shift+click takes the range.
    const struct {
        const char* id;
        unsigned modifiers;
        const char* selected;
        std::uint32_t alpha, beta, gamma;
    } clicks[] = {
        {"alpha", 0, "alpha* Beta gamma ", 1, 0, 0},
        {"gamma", host::ToolInput::control, "alpha* Beta gamma* ", 1, 0, 1},
        {"Beta", 0, "alpha Beta* gamma ", 0, 1, 0},
        {"gamma", host::ToolInput::shift, "alpha Beta* gamma* ", 0, 1, 1},
    };
    for (const auto& c : clicks) {
        pressEntry(c.id, c.modifiers);
        EXPECT_TRUE(eventually([&] { return entries() == c.selected; })) << entries();
        EXPECT_EQ(visible(alpha), c.alpha == 1) << c.id;
        EXPECT_EQ(visible(gamma), c.gamma == 1) << c.id;
        EXPECT_EQ(registry().readValue32(key("alpha"), "Visible"), c.alpha) << c.id;
        EXPECT_EQ(registry().readValue32(key("Beta"), "Visible"), c.beta) << c.id;
        EXPECT_EQ(registry().readValue32(key("gamma"), "Visible"), c.gamma) << c.id;
    }
    // A shown window comes to the top without the focus.
    EXPECT_EQ(read<host::ToolWindow*>([&] { return desktop().focus(); }), read<host::ToolWindow*>([&] { return list().getListBox(); }));

    // The focus coming back to the list applies the selection again, for every entry.
    host::ToolInput away;
    away.kind = host::ToolInput::Activated;
    away.frame = read<std::uint64_t>([&] { return beta->getItemWindow()->id(); });
    input(away);
    for (const char* id : {"alpha", "Beta", "gamma"}) host::currentUserRegistry().writeValue32(key(id), "Visible", 7);
    host::ToolInput back;
    back.kind = host::ToolInput::Activated;
    back.frame = read<std::uint64_t>([&] { return list().getFrame()->id(); });
    input(back);
    EXPECT_TRUE(eventually([&] { return registry().readValue32(key("alpha"), "Visible") == 0u; }));
    EXPECT_EQ(registry().readValue32(key("Beta"), "Visible"), 1u);
    EXPECT_EQ(registry().readValue32(key("gamma"), "Visible"), 1u);
}

TEST_F(OperatingItemsTest, ALongListScrollsWithTheWheel)
{
    // The list box shows 5 entries; the item windows (one column each) stay left of the list.
    host::ToolDesktop::setScreenSize(1600, 100);
    ASSERT_TRUE(start());
    const std::string ids = "abcdefgh";
    for (char id : ids) describe(Item{std::string(1, id), 1, 0.0, 1.0, 0.0, 1.0, false});
    for (char id : ids) ASSERT_NE(control(std::string(1, id), false), nullptr) << id;
    const host::ToolRect box = read<host::ToolRect>([&] { return desktop().windowRect(*list().getListBox()); });
    auto firstRowAfter = [&](int turn) {
        host::ToolInput wheel;
        wheel.kind = host::ToolInput::Wheel;
        wheel.x = box.x + 20;
        wheel.y = box.y + 20;
        wheel.turn = turn;
        input(wheel);
        press(box.x + 20, box.y + 5);
        return read<std::string>([&] {
            std::string selected;
            for (const auto& e : list().getListBox()->entries()) selected += e.selected ? e.text : "";
            return selected;
        });
    };
    // Three entries per notch, never past the last page or before the first entry.
    EXPECT_EQ(firstRowAfter(-1), "d");
    EXPECT_EQ(firstRowAfter(-5), "d");
    EXPECT_EQ(firstRowAfter(1), "a");
    EXPECT_EQ(firstRowAfter(4), "a");
}

TEST_F(OperatingItemsTest, MovesAndCommandsWriteTheWindowsPosition)
{
    ASSERT_TRUE(start());
    describe(Item{"Wheel", 2});
    COperatingItemControl* wheel = control("Wheel");
    ASSERT_NE(wheel, nullptr);
    onItems([&] { wheel->setVisible(items(), true); });
    host::ToolInput moved;
    moved.kind = host::ToolInput::Moved;
    moved.frame = read<std::uint64_t>([&] { return wheel->getItemWindow()->id(); });
    moved.x = 300;
    moved.y = -40;
    input(moved);
    EXPECT_TRUE(eventually([&] {
        return registry().readValue32(key("Wheel"), "xPosition") == 300u &&
               registry().readValue32(key("Wheel"), "yPosition") == static_cast<std::uint32_t>(-40);
    }));
    // Clicking into the edit box writes the position as well.
    registry().writeValue32(key("Wheel"), "xPosition", 0);
    press(305, -40 + 45);
    EXPECT_TRUE(eventually([&] { return registry().readValue32(key("Wheel"), "xPosition") == 300u; }));
    // The next start opens it there, visible.
    CPlatformEmulatorStandardGuiMGR::destroy();
    ASSERT_TRUE(start());
    describe(Item{"Wheel", 2});
    wheel = control("Wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(rectOf(wheel), (host::ToolRect{300, -40, 150, 65}));
    EXPECT_TRUE(visible(wheel));
}

TEST_F(OperatingItemsTest, DescriptionsThatDoNotFitAreTracedAndIgnored)
{
    ASSERT_TRUE(start());
    describe(Item{"Twice", 1, 0.5, 1.0, 0.0, 1.0, false});
    ASSERT_NE(control("Twice", false), nullptr);
    const struct {
        std::function<void()> send;
        const char* trace;
    } cases[] = {
        {[&] { describe(Item{"Twice", 0, 9.0, 1.0, 0.0, 1.0, false}); },
         "a second operating item \"Twice\" is described; its first control stays, the second description is ignored"},
        {[&] { describe(Item{"Odd", 3, 0.0, 1.0, 0.0, 1.0, false}); },
         "the operating item \"Odd\" has the unknown kind 3 (0 binary, 1 floating, 2 round); it gets no control"},
        {[&] { senders->describer.send(std::string("Lonely"), 1u, false, std::string(), 0.0, 0.0, 0.0, 0.0, std::string()); },
         "the input side of the operating item \"Lonely\" is described before its output side, or the item has no control; it "
         "cannot be set"},
        // Observed from the description on; the description turns out unusable while the
        // change waits behind it.
        {[&] {
             std::promise<void> release;
             std::atomic<bool> held{false};
             std::thread blocker([&] { runner->run([&] { held = true; release.get_future().wait(); }); });
             EXPECT_TRUE(eventually([&] { return held.load(); }));
             describe(Item{"Odder", 7, 0.0, 1.0, 0.0, 1.0, false});
             report("Odder", 1.0);
             release.set_value();
             blocker.join();
         },
         "a value of the operating item \"Odder\", which has no control, is not shown"},
    };
    for (const auto& c : cases) {
        c.send();
        EXPECT_TRUE(lines.waitFor("PFGWin32", c.trace)) << c.trace;
    }
    COperatingItemControl* twice = control("Twice", false);
    EXPECT_EQ(read<double>([&] { return twice->getValue(); }), 0.5);
    EXPECT_EQ(find("Odd"), nullptr);
    EXPECT_EQ(read<std::size_t>([&] { return list().getListBox()->entries().size(); }), 1u);
}

}  // namespace
