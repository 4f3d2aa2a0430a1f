// The operating-items thread: a thread of its own, outside the framework, that owns every window
// of the operating-items window (the item windows and the list of controls) and serves their
// input. The window thread hands it work only through three thread messages posted to its id:
// create a control's windows, show a control's input part, set a control's value (the value
// travels as a new double that the thread frees). It publishes the windows' pictures after
// each batch of messages; the host window's pump shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/Thread.h"
#include "platform/ThreadMessages.h"

namespace host {
class ToolDesktop;
class ToolWindow;
struct ToolMessage;
}  // namespace host

namespace PFGWin32 {

class COperatingItemControl;
class COperatingItemList;

class COperatingItemsThread {
public:
    // The thread messages: wParam the control; for setValue lParam a new double.
    static constexpr std::uint32_t createWindows = 1024;
    static constexpr std::uint32_t showInput = 1025;
    static constexpr std::uint32_t setValue = 1026;

    // The queue exists before the thread starts, so nothing posted early is lost.
    COperatingItemsThread();
    // Asks the thread to end and waits for it; its windows go with it.
    ~COperatingItemsThread();
    COperatingItemsThread(const COperatingItemsThread&) = delete;
    COperatingItemsThread& operator=(const COperatingItemsThread&) = delete;

    std::uint32_t getThreadId() const { return m_queue.id(); }
    // Runs the code on the thread, after what is queued, and waits for it (tests).
    void call(std::function<void()> code);

    // On the thread.
    host::ToolDesktop& getDesktop() { return *m_desktop; }
    // Made with the first item window.
    COperatingItemList& getList();
    // The next default position of an item window (x, y); then moves the placement cursor:
    // 25 down for a window that shows its input part (not at the top of a column), else 50;
    // a column ends at the screen height minus 80 and the next starts 150 to the right.
    std::pair<int, int> nextDefaultPosition(bool input);
    // The window table: the control of each item window.
    void enterWindow(host::ToolWindow& window, COperatingItemControl& control);
    COperatingItemControl* findControl(const host::ToolWindow& window) const;
    // The procedure of every item window.
    void itemWindowProc(host::ToolWindow& window, const host::ToolMessage& message);

private:
    static constexpr std::uint32_t input = 0x8000;  // the presenter's input is waiting
    static constexpr std::uint32_t runCode = 0x8001;

    std::uint32_t run();
    void handle(const host::ThreadMessage& message);
    void dispatchInput();

    host::ThreadMessageQueue m_queue;
    std::unique_ptr<host::ToolDesktop> m_desktop;
    std::unique_ptr<COperatingItemList> m_list;
    std::map<const host::ToolWindow*, COperatingItemControl*> m_windows;
    int m_cursorX = 0;
    int m_cursorY = 0;
    int m_screenHeight = 0;  // read on the cursor's first use
    host::ThreadHandle m_thread;
};

}  // namespace PFGWin32
