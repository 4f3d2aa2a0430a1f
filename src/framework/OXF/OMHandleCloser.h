// The handle closer: a reactive object on its own thread "_omCloseHandle" that takes the handles
// of threads ending themselves (OMCloseHandleEvent, id -7) and closes each once its thread has
// really ended.
#pragma once

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMOSTypes.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMThread.h"
#include "platform/Thread.h"

namespace OXF {

// Carries a handle to the handle closer; deleting it drops the handle it still holds. Its sender
// marks it as a framework event.
class OMCloseHandleEvent final : public OMEvent {
public:
    explicit OMCloseHandleEvent(OMOSThreadHandle handle) : OMEvent(OMCloseHandleEventId), handle_(std::move(handle)) {}
    OMOSThreadHandle& getHandle() { return handle_; }

private:
    OMOSThreadHandle handle_;
};

class OMHandleCloser final : public OMReactive {
public:
    using CloseProcedure = void (*)(OMOSThreadHandle& handle);

    explicit OMHandleCloser(CloseProcedure close);
    ~OMHandleCloser() override;

    // Also starts the thread.
    bool startBehavior() override;
    // One state: entering it is all there is.
    void rootEnterDefault() override { inState_ = true; }
    // Consumes close-handle events by closing their handle; nothing else.
    int rootTakeEvent() override;

    OMThread& getOwnThread() { return thread_; }

private:
    OMThread thread_;
    CloseProcedure close_;
    bool inState_ = false;
};

}  // namespace OXF
