// The framework main thread ("mainThread"): wraps the process thread at initialisation and runs,
// once started, every reactive object created without a thread of its own.
#pragma once

#include <cstdint>

#include "framework/OXF/OMThread.h"

namespace OXF {

class OMMainThread final : public OMThread {
public:
    // The installed main thread; when there is none and create is true, wraps the calling
    // thread as the main thread and installs it.
    static OMMainThread* instance(bool create = true);

    // Without fork, runs the loop on the calling thread and returns when it ends; with fork,
    // moves the thread (and its queue, with everything queued so far) to a new OS thread
    // "mainThread" with the stack size of OXF::start.
    void startThread(bool fork) override;
    // Only cleans up: the main-thread object is removed by OXF::cleanup.
    void destroyThread() override { cleanup(); }

    void setStackSize(std::uint32_t stackSize) { stackSize_ = stackSize; }

private:
    OMMainThread() : OMThread(WrapCurrentThread{}) { setDeleteOnExit(false); }

    std::uint32_t stackSize_ = 0;
};

}  // namespace OXF
