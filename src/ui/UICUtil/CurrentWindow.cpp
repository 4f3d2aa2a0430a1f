/*
 * Finds the window to open over and moves contents in and out of dialogs there, falling back to
 * the kit's root at each missing step.
 */
#include "ui/UICUtil/CurrentWindow.h"

#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFDialog.h"
#include "ui/UUII/IUUIMGR.h"

namespace UICUtil {

PegThing* currentWindow()
{
    if (UUII::IUUIMGR* manager = UUII::IUUIMGR::getInstance()) {
        if (UUII::IUUIWindowManager* windows = manager->getWindowManager()) {
            if (PegThing* display = windows->getDisplayThing()) return display;
        }
    }
    return PegThing::Presentation();
}

void closeContent(PegThing* content)
{
    if (content == nullptr) return;
    if (PegThing* parent = content->Parent()) {
        // The close goes to the parent, not the content; without a queue nothing happens.
        if (PegMessageQueue* queue = PegThing::MessageQueue()) queue->Push(PegMessage(PM_CLOSE, parent));
    } else {
        content->Destroy(content);
    }
}

PegThing* showModeless(PegThing* content, PegThing* window)
{
    if (content == nullptr || window == nullptr) {
        // The content is taken over even on failure, so a caller must not use it after null.
        if (content != nullptr) content->Destroy(content);
        return nullptr;
    }
    (new UIF::CUIFDialog(content))->showIn(window);
    return content;
}

}  // namespace UICUtil
