#include "framework/OXF/OMThreadManager.h"

#include <vector>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "platform/Thread.h"

namespace OXF {

OMThreadManager& OMThreadManager::instance()
{
    static OMThreadManager* manager = new OMThreadManager();
    return *manager;
}

void OMThreadManager::addThread(OMThread* thread)
{
    OMResourceGuard guard(protection_);
    if (!threads_.contains(thread)) threads_.add(thread);
}

void OMThreadManager::removeThread(OMThread* thread)
{
    OMResourceGuard guard(protection_);
    threads_.remove(thread);
}

bool OMThreadManager::containsThread(OMThread* thread) const
{
    OMResourceGuard guard(protection_);
    return threads_.contains(thread);
}

OMThread* OMThreadManager::endOtherThreads(OMThread* except)
{
    OMThread* const mainThread = getMainThread();
    OMThread* calling = nullptr;
    std::vector<OMOSThreadHandle> ending;
    {
        // Listed threads cannot delete themselves meanwhile: their clean-up first takes them
        // off the list under this lock.
        OMResourceGuard guard(protection_);
        const OMList<OMThread*> threads(threads_);
        for (ContainerIterator<OMThread*> it(threads); *it; ++it) {
            OMThread* thread = *it;
            if (thread == mainThread || thread == except) continue;
            if (thread->isCallingThread()) {
                calling = thread;
                continue;
            }
            // A thread that never started has nothing to end; it is destroyed later.
            if (!thread->isStarted()) continue;
            OMOSThreadHandle handle;
            thread->getOSHandle(handle);
            thread->endThread();
            ending.push_back(std::move(handle));
        }
    }
    for (OMOSThreadHandle& handle : ending) getOSFactory()->waitForThreadEnd(handle, endWaitMs);

    if (mainThread && mainThread != calling && mainThread != except) {
        OMOSThreadHandle handle;
        const bool running = withThread(mainThread, [&](OMThread* thread) {
            if (!thread->isStarted() || thread->hasEnded() || thread->isCallingThread()) return;
            thread->getOSHandle(handle);
            thread->endThread();
        });
        if (running && handle) getOSFactory()->waitForThreadEnd(handle, endWaitMs);
    }
    return calling;
}

OMThread* OMThreadManager::destroyAllThreads()
{
    OMThread* const mainThread = getMainThread();
    OMThread* calling = nullptr;
    std::vector<OMThread*> unstarted;
    {
        OMResourceGuard guard(protection_);
        for (ContainerIterator<OMThread*> it(threads_); *it; ++it) {
            OMThread* thread = *it;
            if (thread == mainThread) continue;
            if (thread->isCallingThread()) {
                calling = thread;
            } else if (!thread->isStarted()) {
                unstarted.push_back(thread);
            }
            // A started thread is still running its loop (or it would have left the list):
            // it destroys itself when the loop ends, so it is never destroyed under its feet.
        }
        threads_.removeAll();
    }
    for (OMThread* thread : unstarted) thread->destroyThread();
    return calling;
}

}  // namespace OXF
