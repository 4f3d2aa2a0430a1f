/*
 * Stores the lit state before notifying, so that observers asking isSelected() read the new value.
 */
#include "ui/UICSim/CUISimModelKeyLED.h"

namespace UICSim {

CUISimModelKeyLED::~CUISimModelKeyLED()
{
    leaveAll();
}

void CUISimModelKeyLED::onActivateLED(const KICI::CMsgKICActivateLED& message)
{
    if (message.getLEDID() != m_ledId) return;
    m_ledOn = message.getActivate();
    notifyAll();
}

}  // namespace UICSim
