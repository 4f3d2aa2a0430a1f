/*
 * Drives the help panel from one periodic timer whose period is changed as the state changes. Each
 * pointing message restarts it with the short rest period, so onTimer runs only once the pointer
 * is still; onTimer then either loads a new page or hands over to scroll(), which picks the next
 * period itself. The panel pointer is not owned and has to be checked through getPanel() before
 * use.
 */
#include "ui/UICSim/CUISimModelContextHelp.h"

#include "platform/peg/PegPresentationManager.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSim {

CUISimModelContextHelp::~CUISimModelContextHelp()
{
    leaveAll();
    stop();
}

UIF::CUIFHTMLPanel* CUISimModelContextHelp::getPanel()
{
    // A panel that went away has left the model's observers.
    if (m_panel != nullptr && !isAttached(m_panel)) m_panel = nullptr;
    return m_panel;
}

void CUISimModelContextHelp::customizeWidget(UIF::CUIFWidget* widget)
{
    // The cast gives null for any other kind of widget, so the model goes on waiting for a panel.
    if (getPanel() == nullptr) m_panel = dynamic_cast<UIF::CUIFHTMLPanel*>(widget);
}

void CUISimModelContextHelp::onPointingStateChanged(const PDCI::CMsgPDCPointingStateChanged&)
{
    // The scrolling state is left alone here, so a move within the same page delays the scrolling
    // but does not send it back to the top.
    if (getPanel() == nullptr) return;
    restart(kPointerRestMs);
}

void CUISimModelContextHelp::restart(std::uint32_t milliseconds)
{
    stop();
    startPeriodic(milliseconds);
    m_period = milliseconds;
}

void CUISimModelContextHelp::onTimer()
{
    UIF::CUIFHTMLPanel* panel = getPanel();
    PegPresentationManager* presentation = PegThing::Presentation();
    if (panel == nullptr || presentation == nullptr) return;
    const PegPoint point{static_cast<std::int16_t>(PDCI::CMsgPDCPointingStateChanged::getLastPositionX()),
                         static_cast<std::int16_t>(PDCI::CMsgPDCPointingStateChanged::getLastPositionY())};
    const char* topic = nullptr;
    // What lies under the pointer, whether or not it takes touches.
    for (PegThing* thing = presentation->FindLowestThingContaining(presentation, point, false); thing != nullptr;
         thing = thing->Parent()) {
        if (!UIF::CUIFWidget::isWidget(thing)) continue;
        topic = static_cast<UIF::CUIFWidget*>(thing)->getHelpTopic();
        if (topic != nullptr && *topic != '\0') break;
        // An empty topic counts as none; without this reset, one on the outermost widget would
        // survive the loop and be loaded as a page.
        topic = nullptr;
    }
    if (topic == nullptr) return;
    if (m_currentPage != topic) {
        m_currentPage = topic;
        panel->loadPage(topic, false);
        // The timer keeps its period, and the next tick on this page finds scrolling off and
        // begins the long rest at the top.
        s_scrolling = false;
        return;
    }
    scroll();
}

void CUISimModelContextHelp::scroll()
{
    // Relies on onTimer having just checked the panel through getPanel().
    UIF::CUIFHTMLPanel* panel = m_panel;
    const PegThing* parent = panel->Parent();
    // Nothing to scroll: the page is not taller than what shows it.
    if (parent == nullptr || panel->mReal.Height() <= parent->mClient.Height()) return;
    UIF::CUIFValueModel* model = panel->getScrollModel();
    if (model == nullptr) return;
    if (!s_scrolling) {
        restart(kScrollStartMs);
        s_scrolling = true;
        return;
    }
    // With a range of 0 to 200, 199 moves to 200 and takes the bottom rest; the next tick reaches
    // 201, goes back to 0 and clears the flag, so that the tick after it starts the rest at the
    // top.
    float position = model->getValue() + 1.0f;
    if (position > model->getMax()) {
        s_scrolling = false;
        position = model->getMin();
    }
    restart(position == model->getMax() ? kBottomRestMs : kScrollStepMs);
    model->setValue(position);
}

}  // namespace UICSim
