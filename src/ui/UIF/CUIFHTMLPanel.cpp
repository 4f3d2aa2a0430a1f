/*
 * Shows a page, scrolls it and follows its links. loadPage notes the name and drops the old item
 * tree; updatePosition builds and lays out the new one, at once when the panel is visible and
 * otherwise when it next runs. Layout puts the root at 0,0, so placePage moves it to the client's
 * corner before a draw or hit test. Message turns pointer events into item clicks, scrolling or
 * followLink. Hiding the panel, or showing it with a page from the model, restarts the history,
 * and updateButtons brings the back and forward buttons in line with it.
 */
#include "ui/UIF/CUIFHTMLPanel.h"

#include <algorithm>
#include <cstdlib>

#include "framework/TCSI/Assertion.h"
#include "ui/UIF/CUIFAlignment.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"
#include "ui/UIF/IUIFTextProvider.h"
#include "ui/UIF/TraceChannel.h"

namespace UIF {

namespace {

// Shared by all panels on the window thread.
bool s_dragged = false;

CUIFLoadableBitmapProvider* hourglass()
{
    // Made on first use; the added reference is not given back, so the shared picture lives as
    // long as the program.
    static CUIFLoadableBitmapProvider* provider = [] {
        auto* made = new CUIFLoadableBitmapProvider("hourglass_small");
        made->addRef();
        made->setTransparentColor(255, 255, 255);
        return made;
    }();
    return provider;
}

// Script names from pages: letters, digits and "_", with at most one ":" (a drive).
bool isScriptName(const std::string& name)
{
    // The empty name needs its own test, because all_of is true for no characters.
    if (name.empty() || std::count(name.begin(), name.end(), ':') > 1) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
    });
}

}  // namespace

CUIFHTMLPanel::CUIFHTMLPanel(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : CUIFPanel(x, y, width, height, id, style), m_minHeight(height)
{
}

CUIFHTMLPanel::CUIFHTMLPanel(int x, int y, int width, int height, CUIFPresentationModel* model, std::uint16_t id,
                             std::uint16_t style)
    : CUIFPanel(x, y, width, height, model, id, style), m_minHeight(height)
{
    setAspect(new CUIFVisualAspect(0));
}

CUIFHTMLPanel::~CUIFHTMLPanel()
{
    m_page.reset();
    // The buttons can still hold these actions after the panel is gone; with the panel forgotten,
    // a later click does nothing.
    for (auto* slot : {&m_forward, &m_back}) {
        if (!slot->isNull()) (*slot)->forgetPanel();
    }
}

QEL_DEFINE_KEPT_PAGED_POOL(CUIFHTMLPanel);

std::string CUIFHTMLPanel::makePageName(const char* name)
{
    std::string page = name != nullptr ? name : "";
    if (!page.empty() && page.find('.') == std::string::npos) page += ".htm";
    return page;
}

void CUIFHTMLPanel::loadPage(const char* name, bool record)
{
    std::string page = makePageName(name);
    if (page.empty() || page == m_pageName) return;
    const std::size_t slash = page.find_last_of('/');
    if (slash != std::string::npos) page.erase(0, slash + 1);
    m_pageName = page;
    if (record) {
        // A new page replaces what lay ahead: at index 0 of a, b, c, loading d leaves a, d with
        // index 1. At index -1 the whole list goes.
        m_history.erase(m_history.begin() + (m_historyIndex + 1), m_history.end());
        m_history.push_back(m_pageName);
        m_historyIndex = static_cast<int>(m_history.size()) - 1;
        updateButtons();
    }
    registerItemKinds();
    m_page.reset();
    if (StatusIs(PSF_VISIBLE) && isVisible()) {
        invalidateRect(mClip);
        updatePosition();
        // The base method is called by name: this class's own override would load the model's help
        // topic over the page just chosen.
        CUIFPanel::onModelChanged();
    }
}

void CUIFHTMLPanel::updatePosition()
{
    if (!m_page && !m_pageName.empty()) {
        IUIFBitmapStreamFactory* factory = IUIFBitmapStreamFactory::getInstance();
        MMU::CRcPtr<IUIFTextProvider> source(factory != nullptr ? factory->openPageStream(m_pageName.c_str()) : nullptr);
        const char* text = source.isNull() ? nullptr : source->getText();
        if (text == nullptr) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Failed to load HTM-Page: ",
                      m_pageName.c_str());
        } else {
            m_page.reset(parsePage(text));
        }
    }
    if (m_page && mClient.Width() > 0) {
        m_page->layout(PegPoint{0, 0}, mClient.Width() - m_leftMargin);
        m_page->resolve();
    }
    const int pageHeight = m_page ? m_page->getHeight() + m_topMargin : 0;
    // A page of 500 in a panel made 300 high gives 500; a page of 120 keeps 300.
    setHeight(std::max(pageHeight, m_minHeight));
    CUIFPanel::updatePosition();
}

void CUIFHTMLPanel::placePage()
{
    if (m_page) {
        m_page->setPosition(PegPoint{static_cast<std::int16_t>(mClient.wLeft + m_leftMargin),
                                     static_cast<std::int16_t>(mClient.wTop + m_topMargin)});
    }
}

void CUIFHTMLPanel::drawContent()
{
    if (m_page) {
        placePage();
        m_page->draw(PegPoint{0, 0}, this);
    }
    // Both coordinates above zero mark a wait in followLink; 0,0 stands for none.
    if (m_hourglass.x > 0 && m_hourglass.y > 0) {
        CUIFLoadableBitmapProvider* picture = hourglass();
        if (const PegBitmap* bitmap = picture->getBitmap()) {
            const PegRect area = PegRect::Sized(m_hourglass.x - bitmap->wWidth / 2, m_hourglass.y - bitmap->wHeight / 2,
                                                bitmap->wWidth, bitmap->wHeight);
            picture->draw(this, CUIFAlignment(), 0, area, nullptr);
        }
    }
}

void CUIFHTMLPanel::followLink(CUIFHTMLItem* link)
{
    notifyPressObservers(this);
    const PegPoint at = link->getAbsolutePosition();
    // Message has just run placePage, so the absolute position is in screen coordinates and the
    // picture lands on the link's centre.
    m_hourglass = PegPoint{static_cast<std::int16_t>(at.x + link->getWidth() / 2),
                           static_cast<std::int16_t>(at.y + link->getHeight() / 2)};
    // The place is set just around this call, so the hourglass shows only in a draw made within
    // it.
    invalidate(true);
    m_hourglass = PegPoint{};
    // A copy, since loadPage deletes the page and the link with it.
    const std::string href = hrefOf(link);
    const std::size_t script = href.find("script://");
    if (script == std::string::npos) {
        loadPage(href.c_str(), true);
        return;
    }
    const std::string name = href.substr(script + 9);
    if (!isScriptName(name)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Script name refused: ", name.c_str());
    } else if (IUIFBitmapStreamFactory* factory = IUIFBitmapStreamFactory::getInstance()) {
        factory->runScript(name.c_str());
    }
    invalidate(false);
}

int CUIFHTMLPanel::Message(const PegMessage& mesg)
{
    switch (mesg.wType) {
    case PM_LBUTTONDOWN:
        s_dragged = false;
        return 0;
    case PM_POINTER_MOVE:
        if (mesg.lData == 1 && m_page) {
            placePage();
            CUIFHTMLItem* hit = m_page->hitTest(mesg.Point);
            // The item under the pointer has first choice; when it declines, the page scrolls
            // against the movement. With value 10, minimum 0 and Dy 30, 10 - 30 = -20 is held at
            // 0.
            if (hit == nullptr || !hit->onPointerDrag(true, mesg.Point, mesg.Dx(), mesg.Dy())) {
                CUIFValueModel* scroll = getScrollModel();
                scroll->setValue(std::max(scroll->getMin(), std::min(scroll->getValue() - mesg.Dy(), scroll->getMax())));
            }
            // One move of more than 5 pixels up or down makes the press a drag, and its release
            // then no longer counts as a tap.
            s_dragged = s_dragged || std::abs(mesg.Dy()) > 5;
        }
        return 0;
    case PM_LBUTTONUP:
        if (m_page && !s_dragged) {
            placePage();
            CUIFHTMLItem* hit = m_page->hitTest(mesg.Point);
            if (hit != nullptr && !hit->onPointerClick(mesg.Point)) {
                // followLink can delete the whole page, so hit and link must not be used after it.
                if (CUIFHTMLItem* link = linkOf(hit)) followLink(link);
            }
        }
        return 0;
    case PM_HIDE: {
        const int result = CUIFPanel::Message(mesg);
        m_page.reset();
        // The first page is copied before the history is cleared, and the current name is emptied
        // because loadPage returns early for the page it already has. The history then holds that
        // one page at index 0.
        const std::string first = m_history.empty() ? m_pageName : m_history.front();
        m_pageName.clear();
        m_history.clear();
        m_historyIndex = -1;
        loadPage(first.c_str(), true);
        return result;
    }
    case PM_SHOW:
        if (CUIFPresentationModel* model = getPresentationModel()) {
            MMU::CRcPtr<IUIFTextProvider> text(model->getValueTextProvider());
            if (!text.isNull()) {
                m_history.clear();
                m_historyIndex = -1;
                m_pageName.clear();
                loadPage(text->getText(), true);
            }
        }
        return CUIFPanel::Message(mesg);
    default:
        return CUIFPanel::Message(mesg);
    }
}

void CUIFHTMLPanel::onModelChanged()
{
    if (CUIFPresentationModel* model = getPresentationModel()) {
        if (const char* topic = model->getHelpTopic()) loadPage(topic, true);
    }
    CUIFPanel::onModelChanged();
}

// History

void CUIFHTMLPanel::setHistoryItem(MMU::CRcPtr<CScrollHistoryItem>& slot, CUIFWidget* button, Direction direction)
{
    // The old item may still sit on its button; without the panel it does nothing.
    if (!slot.isNull()) slot->forgetPanel();
    slot = new CScrollHistoryItem(direction, button, this);
    slot->updateState();
}

void CUIFHTMLPanel::setBackButton(CUIFWidget* button)
{
    setHistoryItem(m_back, button, kBack);
}

void CUIFHTMLPanel::setForwardButton(CUIFWidget* button)
{
    setHistoryItem(m_forward, button, kForward);
}

void CUIFHTMLPanel::updateButtons()
{
    for (auto* slot : {&m_forward, &m_back}) {
        if (!slot->isNull()) (*slot)->updateState();
    }
}

void CUIFHTMLPanel::goTo(int index)
{
    // Without record the history is left as it is, which also keeps this string valid during the
    // call. The index has to lie within the list.
    loadPage(m_history[static_cast<std::size_t>(index)].c_str(), false);
    m_historyIndex = index;
    updateButtons();
}

void CUIFHTMLPanel::goBack()
{
    if (canGoBack()) goTo(m_historyIndex - 1);
}

void CUIFHTMLPanel::goForward()
{
    if (canGoForward()) goTo(m_historyIndex + 1);
}

void CUIFHTMLPanel::clearHistory()
{
    m_history.clear();
    m_historyIndex = -1;
    updateButtons();
}

IUIFActionCB* CUIFHTMLPanel::newActionClearHistory()
{
    return new CActionClearHistory(this);
}

CUIFHTMLPanel::CScrollHistoryItem::CScrollHistoryItem(Direction direction, CUIFWidget* button, CUIFHTMLPanel* panel)
    : m_direction(direction), m_button(button), m_panel(panel)
{
    QEL_ASSERT(button != nullptr && panel != nullptr);
    button->addClickAction(this);
}

void CUIFHTMLPanel::CScrollHistoryItem::execute(PegThing*)
{
    if (m_panel == nullptr) return;
    if (m_direction == kBack) {
        m_panel->goBack();
    } else {
        m_panel->goForward();
    }
}

void CUIFHTMLPanel::CScrollHistoryItem::updateState()
{
    // Both buttons show while either direction is possible, and the blocked one is disabled: at
    // the first of 3 pages, back is shown but disabled and forward is enabled. The button is a
    // plain pointer and must still exist here.
    CUIFPresentationModel* model = m_button->getPresentationModel();
    if (model == nullptr || m_panel == nullptr) return;
    if (m_panel->canGoBack() || m_panel->canGoForward()) {
        model->setVisible(true);
        model->setEnabled(m_direction == kBack ? m_panel->canGoBack() : m_panel->canGoForward());
    } else {
        model->setVisible(false);
    }
}

// The widget's page

void CUIFWidget::showHtml(const char* page)
{
    AddStatus(kStatusScreen);
    CUIFVisualAspect* aspect = getCurrentAspect();
    // Frame styles 0 and 1 get no inset; others take 3 pixels at each side, so a widget 200 wide
    // gets a panel of 194.
    const int inset = aspect != nullptr && (aspect->frameStyle() < 0 || aspect->frameStyle() > 1) ? 3 : 0;
    auto* panel = new CUIFHTMLPanel(inset, inset, getWidth() - 2 * inset, getHeight() - 2 * inset, 0, 0);
    Add(panel, true);
    panel->loadPage(page, true);
}

}  // namespace UIF
