// Context help: a tap picks the deepest topic under it in the screen below (or the page for
// no topic), hides that screen and shows the page on the help card; closing shows the screen
// again; asking while a dialog is open closes it and opens nothing.
#include <gtest/gtest.h>

#include <functional>

#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFContextHelpDialog.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using namespace UIF;

namespace {

// A root panel with a deck on the page model: card 0 invites a tap, card 1 shows the page
// with a back button.
// The root belongs to the kit's tree once a dialog holds it.
class HelpWindow : public IUIFWinContextHelp {
public:
    HelpWindow() : m_root(new CUIFPanel(0, 0, 480, 272, 90, 0))
    {
        auto* deck = new CUIFCardDeck(0, 0, 480, 272, getPageModel(), 91, 0);
        deck->addCard(new CUIFPanel(0, 0, 480, 272, 92, 0));
        auto* card = new CUIFPanel(0, 0, 480, 272, 93, 0);
        card->setAspect(aspect(0, 0xFFFFFF));
        page = new CUIFHTMLPanel(0, 0, 440, 272, getHelpModel(), 94, 0);
        auto* back = new CUIFPanel(440, 0, 40, 40, 95, 0);
        card->Add(page, false);
        card->Add(back, false);
        page->setBackButton(back);
        deck->addCard(card);
        m_root->Add(deck, false);
    }
    PegThing* getRootThing() override { return m_root; }
    CUIFHTMLPanel* page;

private:
    CUIFPanel* m_root;
};

// Runs its steps one after another, each when its message comes out of the kit's queue.
class QueuedSteps : public PegThing {
public:
    explicit QueuedSteps(std::vector<std::function<void()>> steps) : m_steps(std::move(steps)) {}
    void start() { postNext(); }
    int Message(const PegMessage& mesg) override
    {
        if (mesg.wType != FIRST_USER_MESSAGE) return PegThing::Message(mesg);
        m_steps[m_next++]();
        postNext();
        return 0;
    }

private:
    void postNext()
    {
        if (m_next < m_steps.size()) MessageQueue()->Push(PegMessage(FIRST_USER_MESSAGE, this));
    }
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
};

class CUIFContextHelpTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The screen: a panel with a topic holding a button with one, and a bare corner.
        screen = show(new CUIFPanel(0, 0, 300, 200, 10, 0));
        screen->setHelpTopic("w0100");
        auto* button = new CUIFPanel(100, 100, 50, 30, 11, 0);
        button->setHelpTopic("w1203");
        screen->Add(button, false);
    }
    // Opens help over the screen and taps.
    HelpWindow* tapHelp(int x, int y)
    {
        auto* window = new HelpWindow;
        auto* dialog = new CUIFContextHelpDialog(window);
        EXPECT_TRUE(dialog->show(presentation.get()));
        post(PM_LBUTTONDOWN, x, y, dialog, 1);
        settle();
        return window;
    }
    CUIFPanel* screen = nullptr;
};

TEST_F(CUIFContextHelpTest, ATapShowsTheDeepestTopicUnderItAndClosingShowsTheScreenAgain)
{
    struct Case {
        int x, y;
        const char* page;
    };
    for (const Case c : {Case{120, 110, "w1203.htm"}, Case{60, 110, "w0100.htm"}, Case{400, 250, "w4724.htm"}}) {
        HelpWindow* window = tapHelp(c.x, c.y);
        EXPECT_FALSE(screen->StatusIs(PSF_VISIBLE)) << "the screen below is hidden";
        EXPECT_EQ(window->getPageModel()->getValue(), 1);
        EXPECT_EQ(window->page->getPageName(), c.page) << c.x << "," << c.y;
        EXPECT_TRUE(window->page->StatusIs(PSF_VISIBLE));
        CUIFContextHelpDialog::closeOpen();
        settle();
        EXPECT_EQ(CUIFContextHelpDialog::getOpen(), nullptr);
        EXPECT_TRUE(screen->StatusIs(PSF_VISIBLE)) << "shown again";
        EXPECT_EQ(presentation->First(), screen) << "the dialog is gone";
    }
}

TEST_F(CUIFContextHelpTest, AModalScreenInAWindowOfPartOfTheScreenKeepsItsPlaceWhenHelpOverItCloses)
{
    // The display as a window inside a larger screen, a modal screen run over the whole of it.
    auto* window = show(new CUIFPanel(40, 20, 300, 200, 20, 0));
    auto* content = new CUIFPanel(0, 0, 300, 200, 21, 0);
    auto* button = new CUIFPanel(260, 0, 40, 40, 22, 0);
    button->setHelpTopic("w0315");
    content->Add(button, false);
    CUIFDialog dialog(content);
    std::vector<PegRect> places;
    QueuedSteps steps({[&] { places.push_back(button->mReal); },
                       [&] { EXPECT_TRUE((new CUIFContextHelpDialog(new HelpWindow))->show(window)); },
                       [&] { post(PM_LBUTTONDOWN, 100, 100, CUIFContextHelpDialog::getOpen(), 1); },
                       [&] {
                           EXPECT_FALSE(content->StatusIs(PSF_VISIBLE)) << "hidden under the help page";
                           CUIFContextHelpDialog::closeOpen();
                       },
                       [&] {
                           EXPECT_TRUE(content->StatusIs(PSF_VISIBLE));
                           places.push_back(button->mReal);
                           // A touch on it still reaches it.
                           EXPECT_EQ(presentation->FindLowestThingContaining(presentation.get(), PegPoint{310, 30}, false), button);
                           content->Parent()->Remove(content, false);
                       }});
    steps.start();
    dialog.executeFullScreen(window);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[1], places[0]) << "at " << places[1].wLeft << "," << places[1].wTop;
    EXPECT_EQ(places[0], PegRect::Sized(300, 20, 40, 40));
    delete content;
}

TEST_F(CUIFContextHelpTest, AskingWhileADialogIsOpenClosesItAndOpensNothing)
{
    auto* first = new CUIFContextHelpDialog(new HelpWindow);
    ASSERT_TRUE(first->show(presentation.get()));
    EXPECT_EQ(CUIFContextHelpDialog::getOpen(), first);
    auto* second = new CUIFContextHelpDialog(new HelpWindow);
    EXPECT_FALSE(second->show(presentation.get()));
    settle();
    EXPECT_EQ(CUIFContextHelpDialog::getOpen(), nullptr);
    EXPECT_EQ(presentation->First(), screen);
    // Nothing to close now.
    CUIFContextHelpDialog::closeOpen();
}

}  // namespace
