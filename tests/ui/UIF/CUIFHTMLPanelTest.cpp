// The HTML panel over a factory of fixture pages: page names, history and its buttons, links
// and scripts, drags that scroll and never follow a link, hide and show, model references,
// a page that cannot be had, the widget's page, and one page drawn against a golden dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using namespace UIF;

namespace {

// A value model whose value text is a string of its own.
class TextModel : public CUIFDefaultValueModel {
public:
    explicit TextModel(std::string text) : m_text(std::move(text)) {}
    // Makes a new provider from the current text on each call. The member holds a reference, so
    // the raw pointer stays valid after the return, at least until the next call replaces it.
    IUIFTextProvider* getValueTextProvider() override
    {
        m_provider = new CUIFSimpleTextProvider(m_text.c_str(), true);
        return m_provider.get();
    }
    void set(std::string text)
    {
        m_text = std::move(text);
        // Observers are told after the text is stored, because they may ask for it while being
        // notified.
        notifyAll();
    }

private:
    std::string m_text;
    MMU::CRcPtr<CUIFSimpleTextProvider> m_provider;
};

// Pages and parameter models by name, and the scripts it was asked to run. A missing page is
// answered as the resource service does, unless it is listed as lost.
class PageFactory : public uif_testing::FakeFactory {
public:
    // Each request is counted under the exact name asked for, also when it fails. A lost name is
    // tested first and gives null even if a page of that name exists; other unknown names get a
    // page that says so, and this counts as a successful load.
    IUIFTextProvider* openPageStream(const char* name) override
    {
        ++openedPages[name];
        if (lost.count(name) != 0) return nullptr;
        const auto it = pages.find(name);
        // The text is kept in a member so that the pointer given to the provider outlives this
        // call. The next page opened overwrites it.
        m_text = it != pages.end() ? it->second : "<body><font color=red>Page " + std::string(name) + " not found!</font></body>";
        return new CUIFSimpleTextProvider(m_text.c_str(), true);
    }
    CUIFValueModel* getParameterCB(const char* name) override
    {
        const auto it = models.find(name);
        return it == models.end() ? nullptr : it->second.get();
    }
    // Nothing is run; the names are kept in order, so a test sees exactly which scripts passed the
    // panel's check.
    void runScript(const char* name) override { scripts.push_back(name); }

    std::map<std::string, std::string> pages;
    // Reading a name that was never opened adds it with a count of 0, so tests can index it
    // freely.
    std::map<std::string, int> openedPages;
    // Only the presence of a name counts, not its number.
    std::map<std::string, int> lost;
    // Holds a reference to each model, so a test may put in a fresh one and keep a plain pointer
    // to it.
    std::map<std::string, MMU::CRcPtr<CUIFValueModel>> models;
    std::vector<std::string> scripts;

private:
    std::string m_text;
};

// A presentation model with a value text and a help topic of its own.
class PageModel : public CUIFDefaultPresentationModel {
public:
    // An empty value gives null, which stands for a model that names no page. A provider is made
    // for each call and not kept here.
    IUIFTextProvider* getValueTextProvider() override
    {
        return value.empty() ? nullptr : new CUIFSimpleTextProvider(value.c_str(), true);
    }
    const char* getHelpTopic() override { return topic.empty() ? nullptr : topic.c_str(); }
    // Setting value or topic tells nobody. A test must call notifyAll, or hide and show the panel,
    // to make it look again.
    std::string value;
    std::string topic;
};

// A 20-pixel-high line of text per paragraph.
std::string tallPage(int paragraphs)
{
    // The drag test cuts off exactly these six characters to put a link in front, so the start of
    // the page must stay as it is.
    std::string page = "<body>";
    for (int i = 0; i < paragraphs; ++i) page += "<p>Line " + std::to_string(i) + "</p>";
    return page + "</body>";
}

// Sets up the trace collector and the page factory around the widget fixture, and offers helpers
// that show a panel, find its texts on the screen and send pointer input.
class CUIFHTMLPanelTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        TCSI::setTraceController(&traces);
        // The factory is reached through a global pointer, so it must be in place before a test
        // creates its first panel.
        IUIFBitmapStreamFactory::setInstance(&factory);
        // Texts of links.htm are addressed by their order in the tests: 0 is Help, 1 Demo, 2 Bad
        // and 3 Para.
        factory.pages = {{"a.htm", "<body>A</body>"},
                         {"b.htm", "<body>B</body>"},
                         {"c.htm", "<body>C</body>"},
                         {"d.htm", "<body>D</body>"},
                         {"links.htm",
                          "<body><a href=help/w4724>Help</a><br><a href=script://demo>Demo</a><br>"
                          "<a href=script://../x>Bad</a><br><a href=b><p>Para</p></a></body>"}};
    }
    void TearDown() override
    {
        // The widgets are taken down while factory and trace controller are still set, as they may
        // use both on the way out. Then the global pointers are cleared, since the objects behind
        // them are members that end with the fixture.
        WidgetTest::TearDown();
        IUIFBitmapStreamFactory::setInstance(nullptr);
        TCSI::setTraceController(nullptr);
    }
    // A white viewport of 200 x 100 at (10, 10) holding an HTML panel of its size.
    CUIFHTMLPanel* shownPanel(CUIFPresentationModel* model = nullptr)
    {
        // Each call makes a new viewport and moves the member to it; earlier ones stay where they
        // are.
        viewport = show(new CUIFPanel(10, 10, 200, 100, 1, 0));
        viewport->setAspect(aspect(0, 0xFFFFFF));
        auto* panel = model ? new CUIFHTMLPanel(0, 0, 200, 100, model, 2, 0) : new CUIFHTMLPanel(0, 0, 200, 100, 2, 0);
        viewport->Add(panel, false);
        // Handles the queued messages first, so the caller gets a panel that has already been
        // shown.
        settle();
        return panel;
    }
    // The centre of the page's n-th text item, as drawn (screen coordinates).
    PegPoint textAt(CUIFHTMLPanel* panel, std::size_t n)
    {
        // Positions come from the last layout, so the page is drawn first; without this, a page
        // just loaded or scrolled could give old places.
        redraw();
        std::vector<CUIFHTMLItem*> texts;
        collectTexts(panel->getPage(), texts);
        // An index past the last text throws and fails the test; this also covers a panel without
        // a page, for which no texts are collected.
        const CUIFHTMLItem* text = texts.at(n);
        const PegPoint at = text->getAbsolutePosition();
        return PegPoint{std::int16_t(at.x + text->getWidth() / 2), std::int16_t(at.y + text->getHeight() / 2)};
    }
    // Compares whole lines of the UIF channel, so a text that is only part of a line does not
    // count.
    bool traced(const std::string& text)
    {
        const std::vector<std::string> lines = traces.texts("UIF");
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // Presses and releases at one point with no move in between, so it cannot be taken for a drag.
    void tap(PegPoint at)
    {
        press(at.x, at.y);
        releaseAt(at.x, at.y);
    }
    // Moves of dy each, reported at the point (the page moves under the finger).
    void drag(PegPoint from, int dy, int steps)
    {
        // A negative dy pushes the page up and raises the scroll value. The total is dy times
        // steps, but each message carries only its own dy.
        press(from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            PegMessage move(PM_POINTER_MOVE);
            move.Point = from;
            move.lData = 1;
            move.SetMovement(0, dy);
            queue->Push(move);
            // Each move is handled before the next is sent, so every step meets the page where the
            // one before left it.
            settle();
        }
        releaseAt(from.x, from.y);
    }

    testing_support::TraceLineCollector traces;
    PageFactory factory;
    CUIFPanel* viewport = nullptr;

private:
    // Visits an item before its children, so the texts come out in page order. A null page adds
    // nothing.
    static void collectTexts(CUIFHTMLItem* item, std::vector<CUIFHTMLItem*>& out)
    {
        if (item == nullptr) return;
        if (dynamic_cast<CUIFHTMLPanelItems::CItemText*>(item)) out.push_back(item);
        for (CUIFHTMLItem* child : *item) collectTexts(child, out);
    }
};

// Names lose their directory and get .htm only when they have no extension, so "help/w100" and
// "w100.htm" are the same page.
TEST_F(CUIFHTMLPanelTest, PageNamesLoadOnceAndTheHistoryIsCutWhereANewPageIsLoaded)
{
    EXPECT_EQ(CUIFHTMLPanel::makePageName("w100"), "w100.htm");
    EXPECT_EQ(CUIFHTMLPanel::makePageName("foot.png"), "foot.png");
    CUIFHTMLPanel* panel = shownPanel();
    panel->loadPage("help/w100", true);
    EXPECT_EQ(panel->getPageName(), "w100.htm");
    // The sum accepts either spelling in the request to the factory, but only one request in
    // total.
    EXPECT_EQ(factory.openedPages["help/w100.htm"] + factory.openedPages["w100.htm"], 1);
    panel->loadPage("w100.htm", true);
    EXPECT_EQ(factory.openedPages["w100.htm"], 1) << "the current page is not loaded again";
    EXPECT_EQ(panel->getHistory(), (std::vector<std::string>{"w100.htm"}));

    panel->clearHistory();
    // The history is now a, b, c with the index at 2. Going back stops at 0, and the third call
    // changes nothing.
    for (const char* page : {"a", "b", "c"}) panel->loadPage(page, true);
    panel->goBack();
    panel->goBack();
    EXPECT_EQ(panel->getHistoryIndex(), 0);
    EXPECT_EQ(panel->getPageName(), "a.htm");
    panel->goBack();
    EXPECT_EQ(panel->getHistoryIndex(), 0);
    panel->goForward();
    EXPECT_EQ(panel->getPageName(), "b.htm");
    panel->goBack();
    // Loaded from index 0, the new page replaces b and c behind it, which leaves a and d with the
    // index at 1.
    panel->loadPage("d", true);
    EXPECT_EQ(panel->getHistory(), (std::vector<std::string>{"a.htm", "d.htm"}));
    EXPECT_EQ(panel->getHistoryIndex(), 1);
}

// With a single page both buttons are hidden. From two pages on both are visible, and each is
// enabled only when there is a page in its direction.
TEST_F(CUIFHTMLPanelTest, BackAndForwardButtonsShowWhatTheHistoryAllows)
{
    CUIFHTMLPanel* panel = shownPanel();
    auto* backModel = new CUIFDefaultPresentationModel;
    auto* forwardModel = new CUIFDefaultPresentationModel;
    auto* back = keep(new CUIFActionButton(0, 0, 20, 20, backModel, 3, 0));
    auto* forward = keep(new CUIFActionButton(0, 0, 20, 20, forwardModel, 4, 0));
    panel->setBackButton(back);
    panel->setForwardButton(forward);
    struct Step {
        const char* load;
        bool goBack;
        bool backVisible, backEnabled, forwardVisible, forwardEnabled;
    };
    const Step steps[] = {
        {"a", false, false, false, false, false},  // one page: both invisible
        {"b", false, true, true, true, false},     // A, B at 1
        {nullptr, true, true, false, true, true},  // A, B at 0
    };
    for (const Step& step : steps) {
        if (step.load) panel->loadPage(step.load, true);
        // Goes back through the button's own actions and not through the panel, so the link
        // between the two is tested as well.
        if (step.goBack) back->runClickActions();
        EXPECT_EQ(backModel->isVisible(), step.backVisible) << panel->getHistoryIndex();
        EXPECT_EQ(forwardModel->isVisible(), step.forwardVisible) << panel->getHistoryIndex();
        // The enabled state is compared only for a visible button; for a hidden one the table's
        // value has no meaning.
        if (step.backVisible) {
            EXPECT_EQ(backModel->isEnabled(), step.backEnabled);
        }
        if (step.forwardVisible) {
            EXPECT_EQ(forwardModel->isEnabled(), step.forwardEnabled);
        }
    }
    forward->runClickActions();
    EXPECT_EQ(panel->getPageName(), "b.htm");
    // The caller owns the new action, so it is held in a pointer that deletes it at the end of the
    // test, after the panel is gone.
    std::unique_ptr<IUIFActionCB, void (*)(IUIFActionCB*)> clear(panel->newActionClearHistory(),
                                                                  [](IUIFActionCB* a) { delete a; });
    clear->execute(nullptr);
    EXPECT_TRUE(panel->getHistory().empty());
    EXPECT_FALSE(backModel->isVisible());
    // The buttons outlive the panel: their actions then do nothing.
    viewport->Remove(panel, false);
    // The panel has been taken out of the viewport first, so no parent keeps a pointer to it. The
    // click that follows has nothing to compare: it must only not reach the deleted panel.
    delete panel;
    back->runClickActions();
}

TEST_F(CUIFHTMLPanelTest, TapsFollowTheNearestLinkAndRunOnlyPlainScriptNames)
{
    CUIFHTMLPanel* panel = shownPanel();
    panel->loadPage("links", true);
    // Running a script leaves the page as it is, so the next taps still find the texts of
    // links.htm.
    tap(textAt(panel, 1));

    tap(textAt(panel, 2));
    // Two script links were tapped but only demo was run; the name with a path in it was refused
    // and traced.
    EXPECT_EQ(factory.scripts, (std::vector<std::string>{"demo"}));
    EXPECT_TRUE(traced("Script name refused: ../x"));
    tap(textAt(panel, 3));
    EXPECT_EQ(panel->getPageName(), "b.htm") << "a text in a p inside an a follows the a";
    panel->goBack();
    tap(textAt(panel, 0));
    EXPECT_EQ(panel->getPageName(), "w4724.htm");
    // Going back had put the index at 0, so the new page replaced b.htm in the history. The
    // factory has no w4724.htm and answers with its own page, yet the name is entered like any
    // other.
    EXPECT_EQ(panel->getHistory(), (std::vector<std::string>{"links.htm", "w4724.htm"}));
}

// A point in an image is first matched to the areas of its map, then to a link around it; without
// either, the page stays.
TEST_F(CUIFHTMLPanelTest, ImagesInLinksAndAreasOfAMapBeforeItsImageFollowTheirLinks)
{
    // The panel asks for the name made from src, so foot.png must be stored as language::foot.
    factory.pictures["language::foot"] = {"png", uif_testing::plainPng(16, 12, PegRGB(200, 120, 0))};
    factory.pages["pictures.htm"] =
        "<body><map name=m><area shape=rect coords=0,0,8,12 href=c></map><img src=foot.png usemap=#m>"
        "<a href=b><img src=foot.png></a><img src=foot.png></body>";
    struct Case {
        int x;
        const char* page;
    };
    // The root sits at the viewport's corner (10, 10); the images are 16 px wide side by side.
    for (const Case c : {Case{12, "c.htm"}, Case{22, "pictures.htm"}, Case{30, "b.htm"}, Case{46, "pictures.htm"}}) {
        // Every case gets a new panel, so no page or history is left from the case before.
        CUIFHTMLPanel* panel = shownPanel();
        panel->loadPage("pictures", true);
        redraw();
        tap(PegPoint{std::int16_t(c.x), 15});
        EXPECT_EQ(panel->getPageName(), c.page) << c.x;
    }
}

TEST_F(CUIFHTMLPanelTest, DragsScrollTheTallPageAndNeverFollowALink)
{
    // The link goes inside the body in front of the first paragraph, so it is text 0 and lies at
    // the top.
    factory.pages["tall.htm"] = "<body><a href=b>Top</a>" + tallPage(20).substr(6);
    CUIFHTMLPanel* panel = shownPanel();
    panel->loadPage("tall", true);
    // The panel grows to the height of its page, and what exceeds the 100 pixels of the viewport
    // is the scroll range.
    const int overflow = panel->getHeight() - 100;
    ASSERT_GT(overflow, 100);
    CUIFValueModel* scroll = panel->getScrollModel();
    EXPECT_EQ(viewport->getScrollModel(), scroll) << "the enclosing panel scrolls the page";
    EXPECT_EQ(scroll->getMin(), 0);
    EXPECT_EQ(scroll->getMax(), overflow);
    EXPECT_EQ(scroll->getValue(), 0);

    // Measured while the page is unscrolled; the point fits the link only at scroll value 0.
    const PegPoint link = textAt(panel, 0);
    drag(link, -6, 1);
    EXPECT_EQ(panel->getPageName(), "tall.htm") << "a 6 px move is a drag";
    EXPECT_EQ(scroll->getValue(), 6);
    EXPECT_EQ(panel->mReal.wTop, 10 - 6) << "the page moves up in its viewport";
    // Brings the link back under the measured point. Otherwise the next press would be 6 pixels
    // off.
    scroll->setValue(0);
    settle();
    drag(link, -3, 1);
    EXPECT_EQ(panel->getPageName(), "b.htm") << "moves of 3 px scroll without a drag";

    panel->loadPage("tall", true);
    // Ten moves of 4 pixels add up to 40, counted from 0, so loading the page again has also reset
    // the scroll value.
    drag(PegPoint{60, 60}, -4, 10);
    EXPECT_EQ(scroll->getValue(), 40);
    // The moves add up to 1000 pixels, more than the page can scroll, so the value stops at the
    // overflow; the same way back stops at 0.
    drag(PegPoint{60, 60}, -10, 100);
    EXPECT_EQ(scroll->getValue(), overflow);
    drag(PegPoint{60, 60}, 10, 100);
    EXPECT_EQ(scroll->getValue(), 0);
}

TEST_F(CUIFHTMLPanelTest, HiddenPanelsReturnToTheirFirstPageAndShownOnesLoadTheModelsPage)
{
    CUIFHTMLPanel* panel = shownPanel();
    for (const char* page : {"a", "b", "c"}) panel->loadPage(page, true);
    // The message goes to the viewport, so the panel must react to being hidden with its parent.
    viewport->Message(PegMessage(PM_HIDE, viewport));
    EXPECT_EQ(panel->getPageName(), "a.htm");
    EXPECT_EQ(panel->getHistory(), (std::vector<std::string>{"a.htm"}));
    // The name is back at the first page but its tree is gone; it is built again only when the
    // panel is shown.
    EXPECT_EQ(panel->getPage(), nullptr) << "parsed when shown again";
    viewport->Message(PegMessage(PM_SHOW, viewport));
    ASSERT_NE(panel->getPage(), nullptr);

    auto* model = new PageModel;
    model->value = "c";
    CUIFHTMLPanel* bound = shownPanel(model);
    EXPECT_EQ(bound->getPageName(), "c.htm");
    bound->loadPage("d", true);
    // Changed without a notification, so the panel learns of it only when it is shown again. The
    // old history is dropped with c and d in it.
    model->value = "b";
    bound->Message(PegMessage(PM_HIDE, bound));
    bound->Message(PegMessage(PM_SHOW, bound));
    EXPECT_EQ(bound->getHistory(), (std::vector<std::string>{"b.htm"}));
    model->topic = "w1203";
    // A help topic takes effect at once through the notification, without hiding the panel.
    model->notifyAll();
    EXPECT_EQ(bound->getPageName(), "w1203.htm") << "a help topic loads its page";
}

// A name between double dollar signs is looked up in the factory and replaced by the model's value
// text. An unknown name stays with single signs, as $Other$, while an empty name and a reference
// without an end stay untouched.
TEST_F(CUIFHTMLPanelTest, ModelReferencesShowTheModelsTextAndRedrawWhenItChanges)
{
    auto* speed = new TextModel("850");
    factory.models["Speed"] = speed;
    factory.pages["ref.htm"] = "<body>Speed $$Speed$$ spm, $$Other$$, $$$$ and $$open</body>";
    CUIFHTMLPanel* panel = shownPanel();
    panel->loadPage("ref", true);
    // The cast is unchecked and relies on the body of this page starting with text.
    auto* text = static_cast<CUIFHTMLPanelItems::CItemText*>(panel->getPage()->children().at(0));
    EXPECT_EQ(text->resolveReferences(text->getText()), "Speed 850 spm, $Other$, $$$$ and $$open");
    redraw();
    // Reads a strip of 200 by 30 pixels at the top of the viewport, where the line is drawn.
    const auto area = [&] {
        std::vector<COLORVAL> out;
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 210; ++x) out.push_back(pixel(x, y));
        return out;
    };
    const std::vector<COLORVAL> before = area();
    speed->set("1200");
    // Only queued messages are handled here and no redraw is asked for, so a changed picture shows
    // that the panel redrew by itself.
    settle();
    EXPECT_NE(area(), before) << "the change redraws the text";
    EXPECT_EQ(text->resolveReferences("$$Speed$$"), "1200");
}

// Null from the factory leaves no tree, but the name still enters the history and the panel keeps
// the viewport's height of 100.
TEST_F(CUIFHTMLPanelTest, APageThatCannotBeHadLeavesThePanelEmptyAndIsTraced)
{
    factory.lost["gone.htm"] = 1;
    CUIFHTMLPanel* panel = shownPanel();
    panel->loadPage("gone", true);
    EXPECT_EQ(panel->getPage(), nullptr);
    EXPECT_TRUE(traced("Failed to load HTM-Page: gone.htm"));
    EXPECT_EQ(panel->getHistory(), (std::vector<std::string>{"gone.htm"}));
    EXPECT_EQ(panel->getHeight(), 100);
    // A root that lays out only inside a parent shows nothing.
    factory.pages["para.htm"] = "<p>Lost</p>";
    panel->loadPage("para", true);
    ASSERT_NE(panel->getPage(), nullptr);
    EXPECT_EQ(panel->getPage()->getHeight(), 0);
}

// Frame styles 2 and -1 take 3 pixels on each side, so the panel is 94 by 54 in a widget of 100 by
// 60; styles 0 and 1 leave it the full size.
TEST_F(CUIFHTMLPanelTest, AWidgetShowsAPageInsideItsFrame)
{
    struct Case {
        std::int32_t frameStyle;
        int inset;
    };
    for (const Case c : {Case{2, 3}, Case{1, 0}, Case{0, 0}, Case{-1, 3}}) {
        auto* widget = show(new CUIFPanel(0, 0, 100, 60, 5, 0));
        widget->setAspect(aspect(0, 0xFFFFFF, 0x000000, c.frameStyle));
        widget->showHtml("a");
        // The HTML panel is expected as the widget's first child.
        auto* panel = dynamic_cast<CUIFHTMLPanel*>(widget->First());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(widget->StatusIs(CUIFWidget::kStatusScreen));
        EXPECT_EQ(panel->mReal, PegRect::Sized(c.inset, c.inset, 100 - 2 * c.inset, 60 - 2 * c.inset)) << c.frameStyle;
        EXPECT_EQ(panel->getPageName(), "a.htm");
        ASSERT_NE(panel->getPage(), nullptr);
        // The widget is dropped by the fixture and by the presentation before it is deleted, so
        // that neither is left with a pointer to it.
        forget(widget);
        presentation->Remove(widget, false);
        delete widget;
    }
}

// Compares pixels with stored dumps, so changes in fonts, colours, bullets, cell backgrounds or
// spacing show up even where the sizes stay the same.
TEST_F(CUIFHTMLPanelTest, APageDrawsItsStylesListsTablesAndLinksAsTheGoldenDump)
{
    factory.pictures["language::foot"] = {"png", uif_testing::plainPng(16, 12, PegRGB(200, 120, 0))};
    factory.pages["look.htm"] =
        "<body><b>Bold</b> plain <a href=x>link</a> <font color=red size=2>small red</font>"
        "<ul><li>dot</li><li type=square>square</li><li type=circle>circle</li></ul>"
        "<table bgcolor=silver><tr><td>cell</td><td bgcolor=yellow>one</td></tr></table>"
        "<img src=pictures/foot.png> after the image &amp; more</body>";
    CUIFHTMLPanel* panel = shownPanel();
    panel->loadPage("look", true);
    // The factory has no such page, so its red message is drawn. As it was loaded after look,
    // going back leads to the page of the second dump.
    panel->loadPage("missing", true);
    redraw();
    EXPECT_TRUE(matchesGolden("html-not-found", PegRect::Sized(10, 10, 200, 30)));
    panel->goBack();
    redraw();
    // Covers just the viewport; whatever part of the page lies below its 100 pixels is not
    // compared.
    EXPECT_TRUE(matchesGolden("html-page", PegRect::Sized(10, 10, 200, 100)));
}

}  // namespace
