/*
 * Finds the window to show content in, wraps content in a modeless dialog, and closes it again
 * through the dialog that became its parent.
 */
#include "ui/UICUtil/CUIWinContent.h"

#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFDialog.h"
#include "ui/UUII/IUUIMGR.h"

namespace UICUtil {

PegThing* CUIWinContent::currentWindow()
{
    if (UUII::IUUIMGR* manager = UUII::IUUIMGR::getInstance()) {
        if (UUII::IUUIWindowManager* windows = manager->getWindowManager()) {
            if (PegThing* display = windows->getDisplayThing()) return display;
        }
    }
    return PegThing::Presentation();
}

PegThing* CUIWinContent::showModeless(PegThing* content, PegThing* window)
{
    if (content == nullptr || window == nullptr) {
        // Ownership passes to this function even on failure, so the caller must not use content
        // after a null result.
        delete content;
        return nullptr;
    }
    (new UIF::CUIFDialog(content))->showIn(window);
    return content;
}

void CUIWinContent::close(PegThing* content)
{
    if (content == nullptr) return;
    PegThing* dialog = content->Parent();
    PegMessageQueue* queue = PegThing::MessageQueue();
    if (dialog != nullptr && queue != nullptr) {
        // The close is queued, so dialog and content still exist when this returns.
        queue->Push(PegMessage(PM_CLOSE, dialog));
    } else {
        content->Destroy(content);
    }
}

}  // namespace UICUtil
