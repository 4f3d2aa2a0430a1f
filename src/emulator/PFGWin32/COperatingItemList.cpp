/*
 * Lets the user choose the visible item windows through the selection in a list box. add enters a
 * control's title and remembers the control under the same text; windowProc answers focus and
 * selection changes with applySelection, which finds the controls by that text and shows or hides
 * them.
 */
#include "emulator/PFGWin32/COperatingItemList.h"

#include "emulator/PFGWin32/COperatingItemControl.h"
#include "emulator/PFGWin32/COperatingItemsThread.h"
#include "platform/Registry.h"
#include "platform/ToolWindows.h"

namespace PFGWin32 {

COperatingItemList::COperatingItemList(COperatingItemsThread& thread) : m_thread(thread)
{
    host::ToolDesktop& desktop = thread.getDesktop();
    const int screenWidth = host::ToolDesktop::screenWidth();
    const int screenHeight = host::ToolDesktop::screenHeight();
    m_frame = desktop.createFrame(title, host::ToolRect{screenWidth - width, 0, width, screenHeight}, true,
                                  [this](host::ToolWindow&, const host::ToolMessage& message) { windowProc(message); });
    // windowProc ignores messages while the user data is null.
    m_frame->setUserData(this);
    m_listBox = desktop.createChild(*m_frame, host::ToolClass::ListBox, "", host::ToolRect{0, 0, 275, screenHeight - 15}, true,
                                    true, true);
}

void COperatingItemList::add(COperatingItemControl& control, bool visible)
{
    const std::string& text = control.getTitle();
    const std::size_t index = m_thread.getDesktop().addEntry(*m_listBox, text);
    // The selection has to match the stored visibility, or the next applySelection would hide a
    // visible window.
    if (visible) m_thread.getDesktop().select(*m_listBox, index, true);
    m_controls[text] = &control;
}

void COperatingItemList::applySelection()
{
    // One rewrite of the store for all entries.
    host::Registry::Batch batch(host::currentUserRegistry());
    const std::vector<host::ToolWindow::Entry> entries = m_listBox->entries();
    for (const host::ToolWindow::Entry& entry : entries) {
        auto it = m_controls.find(entry.text);
        // Handles unchanged entries too, so focusing the list also raises the selected windows
        // again.
        if (it != m_controls.end()) it->second->setVisible(m_thread, entry.selected);
    }
}

void COperatingItemList::windowProc(const host::ToolMessage& message)
{
    if (!m_frame->userData()) return;
    if (message.type == host::ToolMessage::SetFocus ||
        (message.type == host::ToolMessage::Command && message.code == host::ToolMessage::selectionChanged)) {
        applySelection();
    }
}

}  // namespace PFGWin32
