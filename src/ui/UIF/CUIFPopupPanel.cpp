/*
 * Turns a pointer release or a close message, addressed to the panel or to nobody, into the
 * panel's removal from its parent, and passes other messages to the base panel.
 */
#include "ui/UIF/CUIFPopupPanel.h"

#include "framework/TCSI/Assertion.h"

namespace UIF {

QEL_DEFINE_POOL(CUIFPopupPanel, CUIFPopupPanel::kPoolBlocks);

void CUIFPopupPanel::close()
{
    invalidate(false);
    if (Parent()) Parent()->Remove(this, false);
}

int CUIFPopupPanel::Message(const PegMessage& mesg)
{
    if ((mesg.wType == PM_CLOSE || mesg.wType == PM_LBUTTONUP) && (!mesg.pTarget || mesg.pTarget == this)) {
        close();
        return 1000;
    }
    return CUIFPanel::Message(mesg);
}

}  // namespace UIF
