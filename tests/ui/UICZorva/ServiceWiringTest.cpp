// The final wiring of the service window: every row walked by touch (the widget's card shown
// through the decks above it, the widget touched in its middle, the deck's card checked), each
// row attached once and only by the wiring, and the paging of the adjustments deck, whose
// arrow on card 1 takes the deck's hold from the one on card 0.
#include "ui/UICZorva/ServiceWindowTesting.h"

#include "framework/OSSI/CMemoryAccount.h"
#include "interfaces/KICI/KeyMessages.h"
#include "support/FileAccessTesting.h"
#include "support/TraceLineCollector.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenTesting.h"
#include "ui/UICZorva/screens/ServiceScreen.h"
#include "ui/UICZorva/screens/ServiceWiring.h"
#include "ui/UIF/CUIFValueModel.h"

namespace {

using service_testing::ServiceWindowTest;
using UICZorva::screens::CServiceWiringRow;
using Kind = CServiceWiringRow::Kind;

constexpr std::int32_t kServiceWiringTestDeckSubMode = -1;

// The deferred wiring as the service window is wired, in its order: the button, and the card of
// the deck it shows or the deck it pages.
constexpr CServiceWiringRow kWiring[] = {
    {1, "main2", Kind::Card, "menuDeck", 1},
    {2, "main3", Kind::Card, "menuDeck", 8},
    {3, "main5", Kind::Card, "menuDeck", 9},
    {4, "main6", Kind::Card, "menuDeck", 3},
    {5, "main1", Kind::Card, "menuDeck", 4},
    {6, "main4", Kind::Card, "menuDeck", 2},
    {7, "displayBack", Kind::Card, "menuDeck", 0},
    {8, "signalsBack", Kind::Card, "menuDeck", 0},
    {9, "adjBack", Kind::Card, "menuDeck", 0},
    {10, "adj_j", Kind::Card, "adjDeck", 2},
    {11, "adjPrevious", Kind::Previous, "adjDeck"},
    {12, "adjNext", Kind::Next, "adjDeck"},
    {13, "adjPrevious1", Kind::Previous, "adjDeck"},
    {14, "adjBack1", Kind::Card, "adjDeck", 0},
    {15, "adjBack2", Kind::Card, "adjDeck", 0},
    {16, "adjBack3", Kind::Card, "adjDeck", 0},
    {17, "info_a", Kind::Card, "infoDeck", 5},
    {18, "info_b", Kind::Card, "infoDeck", 6},
    {19, "info_c", Kind::Card, "infoDeck", 7},
    {20, "info_d", Kind::Card, "infoDeck", 8},
    {21, "info_j", Kind::Card, "infoDeck", 2},
    {22, "info_h", Kind::Card, "infoDeck", 4},
    {23, "info_i", Kind::Card, "infoDeck", 3},
    {24, "info_e", Kind::Card, "infoDeck", 9},
    {25, "infoBack", Kind::Card, "menuDeck", 0},
    {26, "saveLoadBack", Kind::Card, "infoDeck", 0},
    {27, "logBack", Kind::Card, "infoDeck", 0},
    {28, "dealerBack", Kind::Card, "infoDeck", 0},
    {29, "customerBack", Kind::Card, "infoDeck", 0},
    {30, "informationBack", Kind::Card, "infoDeck", 0},
    {31, "versionsPrevious", Kind::Previous, "versionsDeck"},
    {32, "versionsNext", Kind::Next, "versionsDeck"},
    {33, "versionsBack", Kind::Card, "infoDeck", 0},
    {34, "timesBack", Kind::Card, "infoDeck", 0},
    {35, "stitchesBack", Kind::Card, "infoDeck", 0},
    {36, "kmtBack", Kind::Card, "infoDeck", 0},
    {37, "scriptsBack", Kind::Card, "menuDeck", 0},
    {38, "sharedBack", Kind::Card, "menuDeck", 0},
    {39, "shared0", Kind::Card, "sharedDeck", 1},
    {40, "shared1", Kind::Card, "sharedDeck", 1},
    {41, "shared2", Kind::Card, "sharedDeck", 1},
    {42, "shared3", Kind::Card, "sharedDeck", 1},
    {43, "runnerBack", Kind::Card, "sharedDeck", 0},
    {44, "notImplementedBack", Kind::Card, "menuDeck", 0},
    {45, "sensorsBack", Kind::Card, "menuDeck", 0},
    {46, "motorsBack", Kind::Card, "menuDeck", 0},
    {47, "speakerStart", Kind::Card, "speakerDeck", 1},
    {48, "speakerStop", Kind::Card, "speakerDeck", 0},
    {49, "resetAsk", Kind::Card, "resetDeck", 1},
    {50, "lubricationReset", Kind::Card, "lubricationResetDeck", 1},
    {51, "lubricationResetEsc", Kind::Card, "lubricationResetDeck", 0},
    {52, "lubricationResetOk", Kind::Card, "lubricationResetDeck", 0},
    {53, "lubricationPrevious", Kind::Previous, "lubricationDeck"},
    {54, "lubricationNext", Kind::Next, "lubricationDeck"},
};

class ServiceWiringTest : public ServiceWindowTest {
protected:
    void SetUp() override
    {
        ServiceWindowTest::SetUp();
        // Entries for the shared script list, whose templates are rows of the wiring.
        namespace fs = std::filesystem;
        const fs::path stage = root.parent_path() / "wiringscripts";
        fs::create_directories(stage);
        std::string names;
        for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"}) {
            testing_support::writeFile(stage / name, "<OBJECT></OBJECT>");
            names += std::string(" ") + name;
        }
        fs::remove_all(root / "servicescripts.zip");
        ASSERT_TRUE(testing_support::runIn(stage, "zip -q '" + (root / "servicescripts.zip").string() + "'" + names));
    }

    const UICZorva::screens::CCompiledScreen& compiled() const { return *window->getScreen().screen; }

    // Shows the cards that lead to the node: the sub-mode of a test page (or the menus), then
    // each deck above it on the card that holds it, outermost first.
    void reveal(std::int32_t node)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> path;  // deck node, card index
        std::int32_t subMode = 0;
        ui.run([&] {
            const auto& nodes = compiled().nodes;
            for (std::int32_t at = node; nodes[std::size_t(at)].parent >= 0; at = nodes[std::size_t(at)].parent) {
                const std::int32_t parent = nodes[std::size_t(at)].parent;
                if (nodes[std::size_t(parent)].kind != UICZorva::screens::CWidgetKind::Deck) continue;
                const std::string& deck = nodes[std::size_t(parent)].id;
                if (deck == "testDeck") {
                    subMode = nodes[std::size_t(at)].card.value_or(kServiceWiringTestDeckSubMode);
                } else if (deck != "rootDeck") {
                    std::int32_t index = 0;
                    for (std::int32_t i = parent + 1; i < at; ++i) index += nodes[std::size_t(i)].parent == parent;
                    path.insert(path.begin(), {parent, index});
                }
            }
        });
        show(subMode);
        for (const auto& [deck, index] : path) {
            ui.run([&, deck = deck, index = index] {
                const std::vector<UIF::CUIFWidget*>& widgets = window->getScreen().widgets;
                auto* cards = std::size_t(deck) < widgets.size() ? dynamic_cast<UIF::CUIFCardDeck*>(widgets[std::size_t(deck)]) : nullptr;
                ASSERT_NE(cards, nullptr) << "deck #" << deck;
                UIF::CUIFValueModel* pages = cards->getModel();
                pages->setValue(pages->getMin() + float(index));
                settleHere();
            });
            settle();
        }
    }
    void touch(const char* id)
    {
        int x = -1, y = -1;
        ui.run([&] {
            UIF::CUIFWidget* widget = find(id);
            ASSERT_TRUE(widget && widget->isVisible()) << id;
            x = (widget->mReal.wLeft + widget->mReal.wRight) / 2;
            y = (widget->mReal.wTop + widget->mReal.wBottom) / 2;
        });
        tap(x, y);
    }
    void setCard(const char* deck, int card)
    {
        ui.run([&] {
            auto* cards = dynamic_cast<UIF::CUIFCardDeck*>(find(deck));
            ASSERT_NE(cards, nullptr) << deck;
            UIF::CUIFValueModel* pages = cards->getModel();
            pages->setValue(pages->getMin() + float(card));
            settleHere();
        });
        settle();
    }
    bool enabled(const char* id)
    {
        bool result = false;
        ui.run([&] { result = widget(id).isEnabled(); });
        return result;
    }
    // Whether the deck is above the node.
    bool inside(std::int32_t node, const char* deck) const
    {
        const auto& nodes = compiled().nodes;
        for (std::int32_t at = nodes[std::size_t(node)].parent; at >= 0; at = nodes[std::size_t(at)].parent) {
            if (nodes[std::size_t(at)].id == deck) return true;
        }
        return false;
    }
    std::vector<CServiceWiringRow> rows() const { return {std::begin(kWiring), std::end(kWiring)}; }
};

TEST_F(ServiceWiringTest, EveryRowShowsItsCardWhenItsWidgetIsTouched)
{
    welcomeText("DEBUG");
    show(0);
    std::size_t walked = 0;
    const std::vector<CServiceWiringRow> all = rows();
    for (const CServiceWiringRow& row : all) {
        SCOPED_TRACE("row " + std::to_string(row.order) + " " + row.widget);
        const std::int32_t node = compiled().find(row.widget);
        ASSERT_GE(node, 0);
        reveal(node);
        if (row.kind == Kind::Card) {
            ASSERT_NE(card(row.deck), row.card);
            touch(row.widget);
            EXPECT_EQ(card(row.deck), row.card);
            ++walked;
            continue;
        }
        int from = card(row.deck);
        const bool previous = row.kind == Kind::Previous;
        if (previous && from == 0 && !inside(node, row.deck)) {
            setCard(row.deck, 1);
            from = 1;
        }
        if (previous && from == 0) {
            // An arrow on the deck's first card: never enabled there.
            EXPECT_FALSE(enabled(row.widget));
            continue;
        }
        touch(row.widget);
        EXPECT_EQ(card(row.deck), previous ? from - 1 : from + 1);
        ++walked;
    }
    EXPECT_EQ(walked, all.size() - 1) << "all but the previous arrow of the adjustments menu";
}

TEST_F(ServiceWiringTest, EachRowIsAttachedOnceAndOnlyByTheWiringInItsOrder)
{
    // The window's rows are these, in this order.
    std::vector<std::string> made, wanted;
    for (const std::span<const CServiceWiringRow> part : {UICZorva::screens::serviceWiringRows(), UICZorva::screens::serviceLaterWiringRows()}) {
        for (const CServiceWiringRow& row : part) made.push_back(std::to_string(row.order) + " " + row.widget);
    }
    for (const CServiceWiringRow& row : kWiring) wanted.push_back(std::to_string(row.order) + " " + row.widget);
    EXPECT_EQ(made, wanted);
    show(0);
    ui.run([&] {
        const auto& screen = compiled();
        for (const CServiceWiringRow& row : rows()) {
            SCOPED_TRACE("row " + std::to_string(row.order) + " " + row.widget);
            const std::int32_t node = screen.find(row.widget);
            ASSERT_GE(node, 0);
            for (const auto& click : screen.nodes[std::size_t(node)].click) {
                EXPECT_FALSE(click.text == "card" && click.args[0].text == row.deck) << "a card action of its own";
            }
            int records = 0;
            for (const auto& wire : screen.wiring) {
                const bool card = wire.text == "nav" && wire.args[0].text == row.widget && wire.args[1].text == row.deck;
                const bool paging = (wire.text == "previous" || wire.text == "next") && wire.args[1].text == row.widget;
                records += card || paging;
            }
            EXPECT_EQ(records, 1);
        }
    });
}

// Card 1's previous arrow takes the deck's hold: it is enabled and disabled with the deck's
// place; card 0's arrow keeps the state it had when it was replaced (disabled, on card 0).
TEST_F(ServiceWiringTest, TheSecondPreviousArrowOfTheAdjustmentsDeckFollowsTheDeck)
{
    welcomeText("DEBUG");
    show(0);
    tap(390, 129);
    ASSERT_EQ(card("adjDeck"), 0);
    EXPECT_FALSE(enabled("adjPrevious1"));
    EXPECT_FALSE(enabled("adjPrevious"));
    EXPECT_TRUE(enabled("adjNext"));
    touch("adjNext");
    ASSERT_EQ(card("adjDeck"), 1);
    EXPECT_TRUE(enabled("adjPrevious1"));
    EXPECT_FALSE(enabled("adjPrevious")) << "no longer kept in step by the deck";
    setCard("adjDeck", 3);
    EXPECT_FALSE(enabled("adjNext"));
    EXPECT_TRUE(enabled("adjPrevious1"));
    setCard("adjDeck", 1);
    touch("adjPrevious1");
    EXPECT_EQ(card("adjDeck"), 0);
    EXPECT_FALSE(enabled("adjPrevious1"));
    EXPECT_TRUE(enabled("adjNext"));
}

// A second build after a release makes the wiring again on the new widgets.
TEST_F(ServiceWiringTest, ASecondBuildWiresTheNewTree)
{
    show(0);
    ui.run([&] { window->release(); });
    settle();
    show(0);
    tap(390, 129);
    EXPECT_EQ(card("menuDeck"), 3);
    tap(432, 244);
    EXPECT_EQ(card("menuDeck"), 0);
    tap(90, 70);
    EXPECT_EQ(card("menuDeck"), 4);
}

// A hundred build-release cycles of the whole window: the route of virtual function 46, the
// handle-key watches, the small-object allocator and the heap are where they were.
TEST_F(ServiceWiringTest, AHundredBuildReleaseCyclesLeaveNothingBehind)
{
    struct CServiceWiringCounts {
        std::size_t baseDelegators = 0;
        std::size_t routed = 0;
        std::vector<std::int32_t> watches;
        std::size_t blocks = 0;
        std::uint32_t heap = 0;
    };
    const auto counts = [&] {
        CServiceWiringCounts now;
        ui.run([&] {
            now.baseDelegators = app->getVFMActionDelegator()->getBaseDelegatorCount();
            now.routed = app->getVFMActionDelegator()->getPushedCount(46);
            for (std::int32_t code = 0; code <= 7; ++code)
                now.watches.push_back(KICI::CMsgKICKeyStateChanged::keyedReceivers().getReceiverCount(code));
            now.blocks = screen_testing::liveSmallObjects();
            now.heap = OSSI::CMemoryAccount::global().getTotal();
        });
        return now;
    };
    std::chrono::steady_clock::duration building{};
    const auto cycle = [&] {
        ui.run([&] {
            const auto start = std::chrono::steady_clock::now();
            window->build(&presentation);
            building += std::chrono::steady_clock::now() - start;
            settleHere();
            window->release();
            settleHere();
        });
        settle();
    };
    ui.run([&] { window->release(); });
    settle();
    cycle();
    const CServiceWiringCounts before = counts();
    building = {};
    for (int i = 0; i < 100; ++i) cycle();
    const CServiceWiringCounts after = counts();
    EXPECT_EQ(after.baseDelegators, before.baseDelegators);
    EXPECT_EQ(after.routed, before.routed);
    EXPECT_EQ(after.watches, before.watches);
    EXPECT_EQ(after.blocks, before.blocks);
    // Queues and caches elsewhere in the process grow in steps of a few bytes; a tree left
    // behind is tens of KB each cycle.
    EXPECT_LT(after.heap, before.heap + 16 * 1024);
    RecordProperty("build_mean_us", std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(building).count() / 100));
}

// An allocation failure in a wiring row, before the first row or after the last, ends the
// build of the whole window with nothing left of it (a second failing build keeps the allocator,
// the heap and the key watches where they were); the window then builds as before.
TEST_F(ServiceWiringTest, AnAllocationFailureInTheWiringLeavesNothingAndTheNextBuildWorks)
{
    using namespace UICZorva::screens;
    const Description& service = serviceScreen();
    static const CVocabulary failing(service.vocabulary, {}, {{"fail", "", &screen_testing::makeFailingAction}});
    ui.run([&] { window->release(); });
    settle();
    show(0);
    ui.run([&] { window->release(); });
    settle();
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "before the first row" : "after the last row");
        std::vector<const char*> rows(service.wiring.begin(), service.wiring.end());
        rows.insert(first ? rows.begin() : rows.end(), "addClick(menuDeck, fail)");
        const Description broken{"service", service.segments, service.looks, rows, &failing};
        std::size_t blocks = 0, blocksAfter = 0;
        std::uint32_t heap = 0, heapAfter = 0;
        std::vector<std::int32_t> watches, watchesAfter;
        const auto keyWatches = [] {
            std::vector<std::int32_t> counts;
            for (std::int32_t code = 0; code <= 7; ++code)
                counts.push_back(KICI::CMsgKICKeyStateChanged::keyedReceivers().getReceiverCount(code));
            return counts;
        };
        testing_support::TraceLineCollector traces;
        ui.run([&] {
            // The first build compiles the description, which is kept for the program's life.
            TCSI::setTraceController(&traces);
            EXPECT_EQ(buildTree(broken, window).root, nullptr);
            TCSI::setTraceController(nullptr);
            settleHere();
            blocks = screen_testing::liveSmallObjects();
            heap = OSSI::CMemoryAccount::global().getTotal();
            watches = keyWatches();
            TCSI::setTraceController(&traces);
            const CBuiltScreen built = buildTree(broken, window);
            TCSI::setTraceController(nullptr);
            EXPECT_EQ(built.root, nullptr);
            EXPECT_TRUE(built.widgets.empty());
            settleHere();
            blocksAfter = screen_testing::liveSmallObjects();
            heapAfter = OSSI::CMemoryAccount::global().getTotal();
            watchesAfter = keyWatches();
        });
        EXPECT_EQ(blocksAfter, blocks);
        EXPECT_LT(heapAfter, heap + 16 * 1024);
        EXPECT_EQ(watchesAfter, watches);
        ASSERT_FALSE(traces.texts("UICZorva").empty());
        EXPECT_NE(traces.texts("UICZorva").back().find("the build failed"), std::string::npos) << traces.texts("UICZorva").back();
    }
    show(0);
    tap(390, 129);
    EXPECT_EQ(card("menuDeck"), 3);
}

}  // namespace
