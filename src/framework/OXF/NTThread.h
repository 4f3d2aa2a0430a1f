// An OS thread of the OS layer on a host thread: either one it created (suspended until start)
// or one that stands for an existing thread (wrapped), which it never ends.
#pragma once

#include <atomic>

#include "framework/OXF/OMOSThread.h"
#include "platform/Thread.h"

namespace OXF {

class NTThread final : public OMOSThread {
public:
    // Creates a suspended OS thread running entry(parameter), named name.
    NTThread(OMOSThreadEntry entry, void* parameter, const char* name, std::uint32_t stackSize);
    // Stands for the calling thread; its id is osThreadId, or the calling thread's when 0.
    explicit NTThread(OMOSThreadId osThreadId);
    // Unless wrapped or told otherwise (setEndOnDestroy), ends the thread through its end
    // procedure: a thread that has not started never runs; a running one is left to finish.
    ~NTThread() override;
    NTThread(const NTThread&) = delete;
    NTThread& operator=(const NTThread&) = delete;

    std::uint32_t getAffinity() override;
    OMOSThreadId getHandle(OMOSThreadHandle& handle) override;
    OMOSThreadId getId() override;
    void getEndFunction(OMOSEndFunction& function, OMOSThreadHandle& argument, bool fromOwnThread) override;
    void resume() override;
    void setAffinity(std::uint32_t mask) override;
    void setEndOnDestroy(bool endOnDestroy) override;
    void setPriority(std::int32_t priority) override;
    void start() override;
    void suspend() override;

    bool isWrapped() const { return wrapped_; }

private:
    host::ThreadHandle handle_;
    OMOSThreadId id_ = 0;
    bool wrapped_ = false;
    std::atomic<bool> endOnDestroy_{true};
};

}  // namespace OXF
