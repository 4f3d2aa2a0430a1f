/*
 * Creates the main-thread object on demand and runs its loop in place or on a new OS thread.
 */
#include "framework/OXF/OMMainThread.h"

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSThread.h"
#include "framework/OXF/OXF.h"

namespace OXF {

OMMainThread* OMMainThread::instance(bool create)
{
    if (OMThread* installed = getMainThread()) return static_cast<OMMainThread*>(installed);
    if (!create) return nullptr;
    auto* thread = new OMMainThread();
    // A refused install means this object is discarded and the one already installed is returned.
    if (!setMainThread(thread)) {
        delete thread;
        return static_cast<OMMainThread*>(getMainThread());
    }
    return thread;
}

void OMMainThread::startThread(bool fork)
{
    if (isStarted()) return;
    markStarted();
    if (!fork) {
        execute();
        markEnded();
        return;
    }
    OMOSThread* wrapper = getOSThread();
    // Threads are created suspended, so the wrapper can be swapped before the loop runs.
    OMOSThread* own = getOSFactory()->createThread(threadEntry, this, "mainThread", stackSize_);
    setOSThread(own);
    delete wrapper;
    if (own) own->start();
}

}  // namespace OXF
