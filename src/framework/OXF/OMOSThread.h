// An OS thread as the framework sees it: start and resume, priority and affinity, its id and
// handle, and the procedure that ends it.
#pragma once

#include <cstdint>

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

class OMOSThread {
public:
    virtual ~OMOSThread() = default;

    // True when the calling thread is this thread.
    virtual bool isCurrentThread();
    virtual std::uint32_t getAffinity() = 0;
    // Writes a handle of the thread; returns its id.
    virtual OMOSThreadId getHandle(OMOSThreadHandle& handle) = 0;
    virtual OMOSThreadId getId() = 0;
    // The procedure that ends the thread and the handle to give it: from the thread itself, one
    // that hands the handle to the framework's handle closer; from another thread, one that
    // ends the thread if it has not started yet.
    virtual void getEndFunction(OMOSEndFunction& function, OMOSThreadHandle& argument, bool fromOwnThread) = 0;
    virtual void resume() = 0;
    virtual void setAffinity(std::uint32_t mask) = 0;
    // Whether deleting this object ends the OS thread (initially true).
    virtual void setEndOnDestroy(bool endOnDestroy) = 0;
    // The value is already an OS priority; it is recorded.
    virtual void setPriority(std::int32_t priority) = 0;
    virtual void start() = 0;
    virtual void suspend() = 0;
};

}  // namespace OXF
