#include "ui/UIF/CUIFPendingArea.h"

#include "platform/peg/PegPresentationManager.h"

namespace UIF {

namespace {

PegRect s_area;
bool s_pending = false;

}  // namespace

void CUIFPendingArea::invalidateRect(const PegRect& rect)
{
    if (rect.IsEmpty()) return;
    s_area = s_pending ? (s_area | rect) : rect;
    s_pending = true;
}

bool CUIFPendingArea::isPending()
{
    return s_pending;
}

const PegRect& CUIFPendingArea::getArea()
{
    return s_area;
}

void CUIFPendingArea::flushInvalidArea()
{
    if (!s_pending) return;
    PegPresentationManager* presentation = PegThing::Presentation();
    if (!presentation) return;
    s_pending = false;
    presentation->Redraw(s_area);
}

}  // namespace UIF
