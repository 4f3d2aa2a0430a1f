// The events of the remote script interpreter and its variable handler, posted by their
// protocol callbacks and by the manager's prepare-terminate step.
#pragma once

#include <atomic>
#include <cstdint>

#include "commands/CSI/TraceChannel.h"
#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"

namespace CSI {

// A message of protocol id 2 could not be sent, or the link has gone.
struct evCSIOnStreamError : OXF::OMEventOf<30601> {
    QEL_DECLARE_POOL(evCSIOnStreamError);
};

// Requests wait in the port of id 2.
struct evCSIOnStreamReceived : OXF::OMEventOf<30602> {
    QEL_DECLARE_POOL(evCSIOnStreamReceived);
};

// An answer has been sent.
struct evCSIOnStreamSent : OXF::OMEventOf<30603> {
    QEL_DECLARE_POOL(evCSIOnStreamSent);
};

// The system ends: requests are no longer handled.
struct evCSIdoPrepareTerminate : OXF::OMEventOf<30604> {
    QEL_DECLARE_POOL(evCSIdoPrepareTerminate);
};

// Variable requests wait in the port of id 22.
struct evCSIOnAbortStreamReceived : OXF::OMEventOf<30605> {
    QEL_DECLARE_POOL(evCSIOnAbortStreamReceived);
};

struct evCSIOnAbortStreamSent : OXF::OMEventOf<30606> {
    QEL_DECLARE_POOL(evCSIOnAbortStreamSent);
};

struct evCSIOnAbortStreamError : OXF::OMEventOf<30607> {
    QEL_DECLARE_POOL(evCSIOnAbortStreamError);
};

// Queues a new event of the class for the reactive; with a pending flag only while none waits
// (whoever takes the event clears the flag), so that callbacks on a busy thread never empty the
// event's pool. A refused event is traced.
template <class Event>
void postEvent(OXF::OMReactive& reactive, std::atomic<bool>* pending)
{
    if (pending != nullptr && pending->exchange(true)) return;
    auto* event = new Event;
    if (reactive.send(event)) return;
    delete event;
    if (pending != nullptr) pending->store(false);
    QEL_TRACE(CSI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "event ",
              static_cast<std::int32_t>(Event::eventId), " not queued");
}

}  // namespace CSI
