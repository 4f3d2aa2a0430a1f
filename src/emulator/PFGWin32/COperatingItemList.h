// The "List of Controls": a frame at the right edge of the screen, 280 pixels wide and as high
// as the screen, holding a sorted list box with one entry per item window (the item id) that
// selects with click, Ctrl+click and Shift+click. Every change of the selection, and the focus
// coming to the frame, shows the selected item windows, hides the others and writes "Visible"
// for every entry. Operating-items thread only.
#pragma once

#include <map>
#include <string>

namespace host {
class ToolDesktop;
class ToolWindow;
struct ToolMessage;
}  // namespace host

namespace PFGWin32 {

class COperatingItemControl;
class COperatingItemsThread;

class COperatingItemList {
public:
    static constexpr const char* title = "List of Controls";
    static constexpr int width = 280;

    explicit COperatingItemList(COperatingItemsThread& thread);

    // The entry of the control's window, selected when visible.
    void add(COperatingItemControl& control, bool visible);
    void applySelection();
    void windowProc(const host::ToolMessage& message);

    host::ToolWindow* getFrame() const { return m_frame; }
    host::ToolWindow* getListBox() const { return m_listBox; }

private:
    COperatingItemsThread& m_thread;
    host::ToolWindow* m_frame = nullptr;
    host::ToolWindow* m_listBox = nullptr;
    std::map<std::string, COperatingItemControl*> m_controls;
};

}  // namespace PFGWin32
