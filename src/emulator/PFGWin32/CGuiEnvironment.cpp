/*
 * Works as the hand-over between two threads: each message is matched to a control by item id, and
 * the window work is posted as a thread message that carries the control's pointer. The controls
 * stay in the table behind create and find, so an output description has to be handled before the
 * input description or any value of the same id.
 */
#include "emulator/PFGWin32/CGuiEnvironment.h"

#include "emulator/PFGWin32/COperatingItemControl.h"
#include "emulator/PFGWin32/COperatingItemsThread.h"
#include "emulator/PFGWin32/TraceChannel.h"
#include "platform/ThreadMessages.h"

namespace PFGWin32 {

CGuiEnvironment::CGuiEnvironment(std::uint32_t itemsThreadId) : m_itemsThreadId(itemsThreadId) {}

void CGuiEnvironment::offered(const PFEI::CMsgPFEItemInitialized& message)
{
    if (message.isOutput()) observeItem(message.getItemId(), true);
}

void CGuiEnvironment::receive(const PFEI::CMsgPFEItemInitialized& message)
{
    const std::string& id = message.getItemId();
    if (message.isOutput()) {
        // Repeats the subscription made in offered, because an earlier queued description of the
        // same id with an unknown kind may have ended it in the meantime.
        observeItem(id, true);
        COperatingItemControl* control =
            COperatingItemControl::create(id, message.getItemType(), message.getDescription(), message.getValue(), message.getFactor(),
                                          message.getRangeMin(), message.getRangeMax(), message.getUnit());
        // Null means a duplicate id or an unknown kind. For a duplicate, find still returns the
        // first control, which needs the subscription.
        if (!control) {
            // An unknown kind: nothing will show its values.
            if (!COperatingItemControl::find(id)) observeItem(id, false);
            return;
        }
        // Set before the post, since the other thread may use the control as soon as the message
        // is queued.
        control->setSender(this);
        post(COperatingItemsThread::createWindows, control);
        return;
    }
    COperatingItemControl* control = COperatingItemControl::find(id);
    if (!control) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "the input side of the operating item \"", id,
                  "\" is described before its output side, or the item has no control; it cannot be set");
        return;
    }
    post(COperatingItemsThread::showInput, control);
}

void CGuiEnvironment::receive(const PFEI::CMsgPFEItemValueChanged& message)
{
    COperatingItemControl* control = COperatingItemControl::find(message.getItemId());
    if (!control) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "a value of the operating item \"",
                  message.getItemId(), "\", which has no control, is not shown");
        return;
    }
    post(COperatingItemsThread::setValue, control, new double(message.getValue()));
}

void CGuiEnvironment::post(std::uint32_t message, void* control, double* value)
{
    const host::ThreadMessage posted{message, reinterpret_cast<std::uintptr_t>(control), reinterpret_cast<std::intptr_t>(value)};
    // Once posted, the value belongs to the receiving thread; on failure it is freed here, where
    // null is harmless.
    if (host::ThreadMessageQueue::post(m_itemsThreadId, posted)) return;
    delete value;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "the operating-items thread takes no more work");
}

}  // namespace PFGWin32
