// The list of every framework thread, so that all of them can be ended at shut-down.
#pragma once

#include "framework/OXF/OMList.h"
#include "framework/OXF/OMProtected.h"

namespace OXF {

class OMThread;

class OMThreadManager {
public:
    // Each thread waits this long at most for its end at shut-down.
    static constexpr std::uint32_t endWaitMs = 1000;

    // The process-wide manager, built on first use and never destroyed.
    static OMThreadManager& instance();

    // Adds the thread when it is not yet listed.
    void addThread(OMThread* thread);
    void removeThread(OMThread* thread);
    bool containsThread(OMThread* thread) const;
    // Ends every thread but the main thread and the one given, waits up to 1000 ms for each,
    // then ends the main thread (unless it is the calling thread or was never started) and waits
    // for it. A thread that does not end in time is left running. Returns the thread object of
    // the calling OS thread when it is one of the others, else null.
    OMThread* endOtherThreads(OMThread* except);
    // Takes every thread off the list and destroys those that never started; a started thread
    // destroys itself when its loop ends. Returns the calling thread's object, if listed.
    OMThread* destroyAllThreads();
    // Runs action(thread) under the list's lock when the thread is listed (and so alive).
    template <class Action>
    bool withThread(OMThread* thread, Action action) const
    {
        OMResourceGuard guard(protection_);
        if (!threads_.contains(thread)) return false;
        action(thread);
        return true;
    }

private:
    OMThreadManager() = default;

    OMProtected protection_;
    OMList<OMThread*> threads_;
};

}  // namespace OXF
