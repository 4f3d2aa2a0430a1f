/*
 * Queues bus messages to the bus thread and hands them there to the handlers that accept them.
 * send wraps a message in an evMSBDispatch, rootTakeEvent unwraps it and dispatch walks the
 * handler list. m_lock guards that list; isListed does not take it, so its callers must already
 * hold it.
 */
#include "messaging/MSB/CMsgBus.h"

#include <algorithm>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMEvent.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSB/TraceChannel.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/IMsg.h"

namespace MSB {

namespace {

// A message waiting for the bus thread; holds a reference.
struct evMSBDispatch : OXF::OMEventOf<4101> {
    explicit evMSBDispatch(const MSBI::IMsg& message) : message(&message) {}
    MMU::CRcPtrConst<MSBI::IMsg> message;
};

}  // namespace

CMsgBus::CMsgBus(OXF::OMThread* thread) : OMReactive(thread) {}

// Handlers still subscribed no longer reach the bus.
CMsgBus::~CMsgBus()
{
    OXF::OMResourceGuard guard(m_lock);
    for (const Entry& entry : m_handlers) forget(*entry.handler);
    m_handlers.clear();
}

void CMsgBus::send(MSBI::IMsg* message)
{
    QEL_ASSERT(message != nullptr);
    auto* event = new evMSBDispatch(*message);
    const bool queued = OMReactive::send(event);
    QEL_ASSERT(queued);
}

bool CMsgBus::subscribe(MSBI::CMsgHandler& handler, std::int32_t priority)
{
    OXF::OMResourceGuard guard(m_lock);
    // A second subscription is refused and leaves the handler at its first priority.
    if (isListed(handler)) return false;
    // Finds the first entry that is not of higher priority. With 10, 5, 1 listed, a new 5 goes
    // before the old 5; a new 0 finds no place and goes to the end.
    auto place = std::find_if(m_handlers.begin(), m_handlers.end(),
                              [&](const Entry& entry) { return entry.priority <= priority; });
    m_handlers.insert(place, Entry{&handler, priority});
    return true;
}

void CMsgBus::unsubscribe(MSBI::CMsgHandler& handler)
{
    OXF::OMResourceGuard guard(m_lock);
    std::erase_if(m_handlers, [&](const Entry& entry) { return entry.handler == &handler; });
}

bool CMsgBus::isListed(const MSBI::CMsgHandler& handler) const
{
    return std::any_of(m_handlers.begin(), m_handlers.end(),
                       [&](const Entry& entry) { return entry.handler == &handler; });
}

int CMsgBus::rootTakeEvent()
{
    OXF::IOxfEvent* event = getCurrentEvent();
    if (!event->isTypeOf(evMSBDispatch::eventId)) return eventNotConsumed;
    dispatch(*static_cast<evMSBDispatch*>(event)->message.get());
    return eventConsumed;
}

void CMsgBus::dispatch(const MSBI::IMsg& message)
{
    // A handler that subscribes or unsubscribes from inside its handling takes this lock again on
    // the same thread, so it must be recursive. Another thread's unsubscribe waits until the whole
    // walk is over.
    OXF::OMResourceGuard guard(m_lock);
    const std::int32_t kind = message.getKind();
    // A handler may change the list from inside its handling: each one is looked up again.
    const std::vector<Entry> handlers = m_handlers;
    bool taken = false;
    for (const Entry& entry : handlers) {
        MSBI::CMsgHandler& handler = *entry.handler;
        // isListed must come first: it compares only the pointer, while isAccepting would use a
        // handler that an earlier one may have unsubscribed and deleted. A handler added during
        // the walk is not in the copy and starts with the next message.
        if (!isListed(handler) || !handler.isAccepting(kind)) continue;
        taken = true;
        QEL_TRACE(MSB::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, handler.getName(), ": ",
                  message.getTraceText());
        handler.dispatchMsg(message);
    }
    if (!taken) {
        QEL_TRACE(MSB::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, message.getTraceText(),
                  ": no handler");
    }
}

}  // namespace MSB
