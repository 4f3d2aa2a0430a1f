/*
 * Stacks dialogs in a parent by hiding what lies below on the way in and showing it again on the
 * way out. The constructor gives the dialog its content's rectangle and marks it with the dialog
 * status, which Remove later uses to know where to stop. Remove handles two cases: the content
 * leaving, which ends the dialog, and another thing going, which may uncover those beneath it.
 */
#include "ui/UIF/CUIFDialog.h"

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UIF/CUIFWidget.h"

namespace UIF {

CUIFDialog::CUIFDialog(PegThing* content) : PegDialog(nullptr, FF_RAISED), m_content(content)
{
    QEL_ASSERT(content != nullptr);
    AddStatus(CUIFWidget::kStatusDialog);
    Style(FF_NONE);
    mReal = content->mReal;
    InitClient();
    UpdateClip();
    Add(content, false);
}

void CUIFDialog::showIn(PegThing* parent)
{
    QEL_ASSERT(parent != nullptr);
    m_modal = false;
    if (parent->First() && !parent->First()->StatusIs(CUIFWidget::kStatusKeepBelow)) {
        for (PegThing* child = parent->First(); child;) {
            PegThing* next = child->Next();
            if (child->StatusIs(PSF_VISIBLE)) child->Message(PegMessage(PM_HIDE, child));
            child = next;
        }
    }
    parent->Center(this);
    parent->Add(this, true);
}

int CUIFDialog::executeFullScreen(PegThing* parent)
{
    showIn(parent);
    // Set after showIn, which clears it; Remove reads it to choose how the dialog ends.
    m_modal = true;
    // Over the whole of the screen it runs on: the window that stands for the display (the
    // kit's whole screen without one). Its content keeps its place when it is shown again.
    mReal = parent->mReal;
    InitClient();
    UpdateClip();
    return Execute();
}

PegThing* CUIFDialog::Remove(PegThing* what, bool draw)
{
    if (what && what == m_content) {
        PegDialog::Remove(what, false);
        m_content = nullptr;
        if (m_modal) {
            // The modal loop is still running on this object, so it is told to close by message
            // instead of being destroyed here.
            if (PegMessageQueue* queue = MessageQueue()) queue->Push(PegMessage(PM_CLOSE, this));
        } else {
            Destroy(this);
        }
        return what;
    }
    PegThing* parent = what ? what->Parent() : nullptr;
    // Read before the removal, which changes the parent's child list.
    const bool wasTop = parent && parent->First() == what;
    PegThing* removed = PegDialog::Remove(what, draw);
    if (wasTop) {
        for (PegThing* child = parent->First(); child;) {
            PegThing* next = child->Next();
            const bool shown = !child->StatusIs(PSF_VISIBLE);
            if (shown) child->Message(PegMessage(PM_SHOW, child));
            // What a dialog hid must stay hidden while it is up: with dialog B over A over a
            // panel, removing B shows A, and removing A shows the panel.
            if (child->StatusIs(CUIFWidget::kStatusDialog) && child->StatusIs(PSF_VISIBLE)) break;
            child = next;
        }
    }
    if (PegPresentationManager* presentation = Presentation()) {
        if (PegMessageQueue* queue = MessageQueue()) queue->Push(PegMessage(PM_DRAW, presentation));
    }
    return removed;
}

}  // namespace UIF
