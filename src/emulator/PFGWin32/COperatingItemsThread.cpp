/*
 * Runs a message loop on its own thread and turns each posted message into a call on a control, a
 * piece of handed-over code or a drain of the waiting input. The constructor sets up queue and
 * desktop before the thread starts; from then on the window table, the list and the placement
 * cursor are used without a lock, on that thread. Pointers travel as integers in the messages, and
 * the receiving side frees the heap objects among them.
 */
#include "emulator/PFGWin32/COperatingItemsThread.h"

#include <future>

#include "emulator/PFGWin32/COperatingItemControl.h"
#include "emulator/PFGWin32/COperatingItemList.h"
#include "framework/TCSI/Assertion.h"
#include "platform/Clock.h"
#include "platform/ToolWindows.h"

namespace PFGWin32 {

namespace {

struct CCall {
    std::function<void()> code;
    std::promise<void> done;
};

}  // namespace

COperatingItemsThread::COperatingItemsThread()
{
    m_desktop = std::make_unique<host::ToolDesktop>(m_queue.id(), input);
    // Started suspended so that m_thread is assigned before run() can begin.
    m_thread = host::createSuspendedThread([this] { return run(); }, "OperatingItems", 0);
    QEL_ASSERT(m_thread);
    m_thread.resume();
}

COperatingItemsThread::~COperatingItemsThread()
{
    host::ThreadMessageQueue::postQuit(m_queue.id());
    m_thread.waitForEnd(host::forever);
}

void COperatingItemsThread::call(std::function<void()> code)
{
    auto* call = new CCall{std::move(code), {}};
    std::future<void> done = call->done.get_future();
    // A successful post hands the CCall to the thread, which deletes it; after a failed one it is
    // still ours and the code never runs.
    if (!host::ThreadMessageQueue::post(m_queue.id(), {runCode, reinterpret_cast<std::uintptr_t>(call), 0})) {
        delete call;
        return;
    }
    // Do not call this from the thread itself: it would wait for a message that only its own loop
    // can take.
    done.wait();
}

std::uint32_t COperatingItemsThread::run()
{
    host::ThreadMessage message;
    while (m_queue.get(message)) {
        handle(message);
        // Publishes once the queue is empty, so three waiting messages cost one publish, not
        // three.
        if (m_queue.pending() == 0) m_desktop->publish();
    }
    // The windows end with the thread.
    m_windows.clear();
    // The list holds plain pointers to tool windows, so it goes before the desktop.
    m_list.reset();
    m_desktop.reset();
    return 0;
}

void COperatingItemsThread::handle(const host::ThreadMessage& message)
{
    // Meaningful for the first three messages only; for runCode the same wParam is a CCall.
    auto* control = reinterpret_cast<COperatingItemControl*>(message.wParam);
    switch (message.message) {
    case createWindows:
        control->createWindows(*this);
        break;
    case showInput:
        control->showInput(*this);
        break;
    case setValue: {
        // Owned from here on, so the double is freed when the case ends.
        std::unique_ptr<double> value(reinterpret_cast<double*>(message.lParam));
        control->updateValue(*this, *value);
        break;
    }
    case input:
        dispatchInput();
        break;
    case runCode: {
        std::unique_ptr<CCall> call(reinterpret_cast<CCall*>(message.wParam));
        call->code();
        call->done.set_value();
        break;
    }
    default:
        break;
    }
}

void COperatingItemsThread::dispatchInput()
{
    host::ToolInput in;
    // Takes everything waiting, so one input message may serve several inputs.
    while (m_desktop->takeInput(in)) {
        // Enter goes to the parent of the window it was meant for: Enter in an item's edit box
        // reaches the item's own procedure.
        if (in.kind == host::ToolInput::Char && in.character == 13) {
            host::ToolWindow* focus = m_desktop->focus();
            m_desktop->sendChar(focus ? focus->parent() : nullptr, 13);
        } else {
            m_desktop->dispatch(in);
        }
    }
}

COperatingItemList& COperatingItemsThread::getList()
{
    if (!m_list) m_list = std::make_unique<COperatingItemList>(*this);
    return *m_list;
}

std::pair<int, int> COperatingItemsThread::nextDefaultPosition(bool input)
{
    if (m_screenHeight == 0) m_screenHeight = host::ToolDesktop::screenHeight();
    const std::pair<int, int> position{m_cursorX, m_cursorY};
    if (input) {
        if (m_cursorY != 0) m_cursorY += 25;
    } else {
        m_cursorY += 50;
    }
    // With a screen height of 600 the limit is 520: steps of 50 hand out y = 0 to 500, then 550
    // wraps to y = 0, 150 further right.
    if (m_cursorY >= m_screenHeight - 80) {
        m_cursorY = 0;
        m_cursorX += 150;
    }
    return position;
}

void COperatingItemsThread::enterWindow(host::ToolWindow& window, COperatingItemControl& control)
{
    QEL_ASSERT(m_windows.emplace(&window, &control).second);
}

COperatingItemControl* COperatingItemsThread::findControl(const host::ToolWindow& window) const
{
    auto it = m_windows.find(&window);
    return it == m_windows.end() ? nullptr : it->second;
}

void COperatingItemsThread::itemWindowProc(host::ToolWindow& window, const host::ToolMessage& message)
{
    // A message for a window not yet entered in the table is dropped.
    if (COperatingItemControl* control = findControl(window)) control->windowProc(*this, message);
}

}  // namespace PFGWin32
