/*
 * Puts off an action until the safety circuit is free: execute asks for the stop and starts a
 * periodic timer, and each tick either runs the wrapped action, waits on or gives up.
 */
#include "ui/UICZorva/CUIActionStopUSC.h"

#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

CUIActionStopUSC::CUIActionStopUSC(UICI::IUIAction* action) : m_action(action) {}

CUIActionStopUSC::~CUIActionStopUSC()
{
    leaveAll();
}

void CUIActionStopUSC::execute(float)
{
    if (isWaiting()) return;
    if (!USSI::CMsgUSSSet::getLastActivate()) {
        runWrapped();
        return;
    }
    send(kStopRunControl);
    m_looks = 0;
    startPeriodic(kLookMs);
}

void CUIActionStopUSC::receive(const MSGI::CMsgTimer&)
{
    if (!isWaiting()) return;
    ++m_looks;
    if (!USSI::CMsgUSSSet::getLastActivate()) {
        stop();
        // The waiting ends before the wrapped action runs, so a new execute from within it is not
        // taken for a repeat.
        m_looks = -1;
        runWrapped();
        return;
    }
    // The first look comes one period after the start, so the 15th falls at about 1500 ms.
    if (m_looks < kLooks) return;
    stop();
    m_looks = -1;
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
              "CUIActionStopUSC: the run control did not stop within 1500 ms; the action is dropped");
}

void CUIActionStopUSC::runWrapped()
{
    // Held while it runs: the action may end the screen that holds this one.
    MMU::CRcPtr<CUIActionStopUSC> self(this);
    if (!m_action.isNull()) m_action->execute(0.0f);
}

}  // namespace UICZorva
