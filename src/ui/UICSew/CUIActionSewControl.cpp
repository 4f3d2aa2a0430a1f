/*
 * Gives the actions on the sewing control their shared life cycle: create and terminate pair one
 * self-reference, and connect only checks that a bus exists, keeping no pointer to it.
 */
#include "ui/UICSew/CUIActionSewControl.h"

#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "ui/UICSew/TraceChannel.h"

namespace UICSew {

CUIActionSewControl::CUIActionSewControl(CUICSewControl* control) : m_control(control)
{
    QEL_ASSERT(control != nullptr);
}

bool CUIActionSewControl::create()
{
    IUIAction::addRef();
    return true;
}

bool CUIActionSewControl::connect()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    if (manager != nullptr && manager->getMsgBus() != nullptr) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::FatalError, TCSI::Category::In, "CUIActionSewControl: no MSBI::IMsgBusMGR available!");
    return false;
}

void CUIActionSewControl::terminate()
{
    // This can be the last reference, so nothing may touch the action afterwards.
    IUIAction::release();
}

}  // namespace UICSew
