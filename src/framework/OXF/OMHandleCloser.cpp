#include "framework/OXF/OMHandleCloser.h"

namespace OXF {

OMHandleCloser::OMHandleCloser(CloseProcedure close)
    : thread_("_omCloseHandle", 0, 0, OMThread::defaultQueueCapacity, true), close_(close)
{
    thread_.setDeleteOnExit(false);
    setThread(&thread_, true);
}

OMHandleCloser::~OMHandleCloser()
{
    // The embedded thread goes before the base part; nothing is left to cancel on it.
    setThreadMember(nullptr);
}

bool OMHandleCloser::startBehavior()
{
    const bool started = OMReactive::startBehavior();
    thread_.start();
    return started;
}

int OMHandleCloser::rootTakeEvent()
{
    IOxfEvent* event = getCurrentEvent();
    if (!inState_ || !event || event->getId() != OMCloseHandleEventId) return eventNotConsumed;
    close_(static_cast<OMCloseHandleEvent*>(event)->getHandle());
    return eventConsumed;
}

}  // namespace OXF
