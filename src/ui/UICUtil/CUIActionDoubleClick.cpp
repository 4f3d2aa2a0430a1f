/*
 * The first press opens a timed window, and either a second press or the timer closes it;
 * m_pending says whether one is open.
 */
#include "ui/UICUtil/CUIActionDoubleClick.h"

namespace UICUtil {

CUIActionDoubleClick::CUIActionDoubleClick(UIF::IUIFActionCB* singleAction, UIF::IUIFActionCB* doubleAction)
    : m_singleAction(singleAction), m_doubleAction(doubleAction)
{
}

CUIActionDoubleClick::~CUIActionDoubleClick()
{
    stop();
}

void CUIActionDoubleClick::execute(float)
{
    if (!m_pending) {
        startOnce(kWindowMs);
        m_pending = true;
        return;
    }
    // The timer is stopped and the flag cleared before the action runs, so a press made from
    // within it opens a new window.
    stop();
    m_pending = false;
    if (!m_doubleAction.isNull()) m_doubleAction->execute(static_cast<PegThing*>(nullptr));
}

void CUIActionDoubleClick::receive(const MSGI::CMsgTimer&)
{
    // A tick that arrives after the second press does nothing.
    if (!m_pending) return;
    m_pending = false;
    if (!m_singleAction.isNull()) m_singleAction->execute(static_cast<PegThing*>(nullptr));
}

}  // namespace UICUtil
