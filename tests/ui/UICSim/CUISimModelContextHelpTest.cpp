// The pointer-following help on stepped time: 600 ms after the pointer last moved, the HTML
// panel bound to the model shows the help page of the widget under the pointer (or of the
// nearest one above with a topic); over a page taller than what shows it the page scrolls in
// its rhythm: 8 s, a pixel every 100 ms, 4 s at the bottom, back to the top.
#include "ui/UICSim/UICSimTesting.h"

#include "ui/UICSim/CUISimModelContextHelp.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFPanel.h"

using namespace uicsim_testing;
using UICSim::CUISimModelContextHelp;

namespace {

class CUISimModelContextHelpTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        pfe.run([&] { m_pointer = std::make_unique<PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender>(); });
        startScreen(300, 200);
        help = onWindow<CUISimModelContextHelp>();
        onWindowThread([&] {
            // A screen with a topic, one child with a topic of its own and one without.
            auto* screenPanel = new UIF::CUIFPanel(0, 0, 200, 200, 0, 0);
            screenPanel->setHelpTopic("w1000");
            auto* withTopic = new UIF::CUIFPanel(10, 10, 40, 40, 0, 0);
            withTopic->setHelpTopic("w4903");
            screenPanel->Add(withTopic);
            screenPanel->Add(new UIF::CUIFPanel(60, 10, 40, 40, 0, 0));
            show(screenPanel);
            // A plain kit thing, no widget.
            show(new PegThing(PegRect(0, 0, 9, 9), 0, 0));
            // The help area: the page panel is 3 pixels taller than its frame.
            auto* frame = new UIF::CUIFPanel(200, 0, 100, 100, 0, 0);
            panel = new UIF::CUIFHTMLPanel(0, 0, 100, 103, help, 0, 0);
            frame->Add(panel);
            show(frame);
        });
        redraw();
    }
    void TearDown() override
    {
        pfe.run([&] { m_pointer.reset(); });
        SimTest::TearDown();
    }
    void pointTo(int x, int y)
    {
        m_pointer->send(std::int32_t(PDCI::CMsgPDCPointingStateChanged::eMove), std::int32_t(0), std::int32_t(x), std::int32_t(y));
        settle();
    }
    std::string page()
    {
        std::string name;
        onWindowThread([&] { name = panel->getPageName(); });
        return name;
    }
    std::uint32_t period()
    {
        std::uint32_t ms = 0;
        onWindowThread([&] { ms = help->getTimerPeriod(); });
        return ms;
    }
    float scrolled()
    {
        float value = 0;
        onWindowThread([&] { value = panel->getScrollModel()->getValue(); });
        return value;
    }

    CUISimModelContextHelp* help = nullptr;
    UIF::CUIFHTMLPanel* panel = nullptr;

private:
    std::unique_ptr<PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender> m_pointer;
};

}  // namespace

TEST_F(CUISimModelContextHelpTest, TheTopicUnderThePointerLoads600MsLaterAndATallPageScrollsInItsRhythm)
{
    onWindowThread([&] { EXPECT_EQ(help->getPanel(), panel) << "the HTML panel became the panel when it drew"; });
    pointTo(20, 20);
    EXPECT_EQ(period(), 600u);
    advance(590);
    EXPECT_EQ(page(), "");
    advance(10);
    EXPECT_EQ(page(), "w4903.htm");
    onWindowThread([&] { EXPECT_EQ(help->getCurrentPage(), "w4903"); });

    // The pointer rests: the page waits 8 s, then scrolls a pixel every 100 ms to the bottom.
    advance(600);
    EXPECT_EQ(period(), 8000u);
    EXPECT_TRUE(CUISimModelContextHelp::isScrolling());
    advance(8000);
    EXPECT_EQ(scrolled(), 1.0f);
    EXPECT_EQ(period(), 100u);
    advance(200);
    EXPECT_EQ(scrolled(), 3.0f);
    EXPECT_EQ(period(), 4000u) << "at the bottom";
    advance(4000);
    EXPECT_EQ(scrolled(), 0.0f) << "back to the top";
    EXPECT_FALSE(CUISimModelContextHelp::isScrolling());
    advance(100);
    EXPECT_EQ(period(), 8000u);

    // Moving the pointer restarts the 600 ms; another widget's page replaces the shown one.
    pointTo(70, 20);
    EXPECT_EQ(period(), 600u);
    advance(600);
    EXPECT_EQ(page(), "w1000.htm") << "a widget without a topic shows its panel's";
}

TEST_F(CUISimModelContextHelpTest, WithoutAWidgetUnderThePointerOrWithoutAPanelNothingLoads)
{
    pointTo(5, 5);
    advance(1200);
    EXPECT_EQ(page(), "") << "a plain kit thing without a widget above it";

    // A model no HTML panel drew for ignores the pointer.
    auto* unbound = onWindow<CUISimModelContextHelp>();
    pointTo(20, 20);
    onWindowThread([&] {
        EXPECT_EQ(unbound->getPanel(), nullptr);
        EXPECT_EQ(unbound->getTimerPeriod(), 0u);
    });
}
