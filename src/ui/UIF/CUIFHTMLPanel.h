// A panel that shows one HTML page. The page is loaded by name through the bitmap stream
// factory (".htm" added to a name without "."; the folder dropped), laid out to the panel's
// width and drawn in place of the aspect's content; the panel grows to the page's height, so
// that its scroll model (range 0 to what overhangs the parent) scrolls it. A drag scrolls the
// page; a tap on a link follows the nearest "href" up from the tapped item: "script://NAME"
// runs the script NAME, anything else loads that page here and records it in the history,
// which back and forward buttons walk.
//
// The page to show comes from loadPage, from the value text of the presentation model when
// the panel is shown, or from the model's help topic when the model changes. Hidden, the
// panel returns to the first page of its history. Window thread only; HTML panels come from
// a pool of their own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "framework/MMU/PagedClassPool.h"
#include "ui/UIF/CUIFHTMLPanelItems.h"
#include "ui/UIF/CUIFPanel.h"

namespace UIF {

class CUIFHTMLPanel : public CUIFPanel, public CUIFHTMLPanelItems {
public:
    class CScrollHistoryItem;
    class CActionClearHistory;
    enum Direction : std::int32_t { kForward = 0, kBack = 1 };

    CUIFHTMLPanel(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style);
    // With an empty aspect for state 0, bound to the model.
    CUIFHTMLPanel(int x, int y, int width, int height, CUIFPresentationModel* model, std::uint16_t id, std::uint16_t style);
    ~CUIFHTMLPanel() override;

    QEL_DECLARE_PAGED_POOL(CUIFHTMLPanel);

    int Message(const PegMessage& mesg) override;
    bool TakesPointer() override { return true; }
    std::int32_t getKind() override { return kPanel; }
    void drawContent() override;
    // Parses and lays out the page when it is not yet, then takes the page's height.
    void updatePosition() override;
    void onModelChanged() override;

    // Makes the page current (nothing for an empty name or the current page).
    void loadPage(const char* name, bool record);
    void setBackButton(CUIFWidget* button);
    void setForwardButton(CUIFWidget* button);
    bool canGoBack() const { return m_historyIndex > 0; }
    bool canGoForward() const { return m_historyIndex < static_cast<int>(m_history.size()) - 1; }
    void goBack();
    void goForward();
    void clearHistory();
    IUIFActionCB* newActionClearHistory();

    const std::vector<std::string>& getHistory() const { return m_history; }
    int getHistoryIndex() const { return m_historyIndex; }
    const std::string& getPageName() const { return m_pageName; }
    CUIFHTMLItem* getPage() const { return m_page.get(); }

    // ".htm" appended to a name without ".".
    static std::string makePageName(const char* name);

private:
    void setHistoryItem(MMU::CRcPtr<CScrollHistoryItem>& slot, CUIFWidget* button, Direction direction);
    void updateButtons();
    void goTo(int index);
    // The root at the client's top-left corner plus the margins (screen coordinates).
    void placePage();
    void followLink(CUIFHTMLItem* link);

    std::vector<std::string> m_history;
    int m_historyIndex = -1;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_minHeight;
    PegPoint m_hourglass;
    std::string m_pageName;
    std::unique_ptr<CUIFHTMLItem> m_page;
    MMU::CRcPtr<CScrollHistoryItem> m_forward;
    MMU::CRcPtr<CScrollHistoryItem> m_back;
};

// A click action of a back or forward button; it keeps the button's model shown and enabled
// as the history allows.
class CUIFHTMLPanel::CScrollHistoryItem : public IUIFActionCB {
public:
    // Adds itself to the button's click actions; failed checks without button or panel.
    CScrollHistoryItem(Direction direction, CUIFWidget* button, CUIFHTMLPanel* panel);
    void execute(PegThing* source) override;
    void updateState();
    // The panel is gone: the item does nothing any more.
    void forgetPanel() { m_panel = nullptr; }

private:
    Direction m_direction;
    CUIFWidget* m_button;
    CUIFHTMLPanel* m_panel;
};

class CUIFHTMLPanel::CActionClearHistory : public IUIFActionCB {
public:
    explicit CActionClearHistory(CUIFHTMLPanel* panel) : m_panel(panel) {}
    void execute(PegThing*) override { m_panel->clearHistory(); }

private:
    CUIFHTMLPanel* m_panel;
};

}  // namespace UIF
