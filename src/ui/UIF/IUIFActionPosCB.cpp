/*
 * Supplies empty defaults so that a callback overrides only what it needs, an adapter that passes
 * pointer events to a plain action, and the numbering of gesture messages.
 */
#include "ui/UIF/IUIFActionPosCB.h"

#include "platform/peg/PegMessage.h"

namespace UIF {

void IUIFActionPosCB::onPosition(PegThing*, std::int32_t, std::int32_t) {}

void CUIFActionPosToActionCB::onPosition(PegThing* widget, std::int32_t, std::int32_t)
{
    if (!m_target.isNull()) m_target->execute(widget);
}

void IUIFActionGestureCB::onGesture(PegThing*, const CUIFGestureEvent&) {}

std::int32_t IUIFActionGestureCB::gestureKind(std::uint16_t messageType)
{
    if (messageType < PM_ZOOM_BEGIN || messageType > PM_TWO_FINGER_TAP) return 0;
    return messageType - (PM_ZOOM_BEGIN - 1);
}

}  // namespace UIF
