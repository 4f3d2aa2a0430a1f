// The OS factory of this platform: makes the NT* objects of the OS layer on the host layer.
#pragma once

#include "framework/OXF/OMOSFactory.h"

namespace OXF {

// Holds no state of its own. Callers must check each created object for null and own it from then
// on.
class NTOSFactory final : public OMOSFactory {
public:
    OMOSEventFlag* createEventFlag() override;
    OMOSTimer* createIdleTimer(OMOSTimerCallback callback, void* parameter) override;
    OMOSMessageQueue* createMessageQueue(bool dynamic, std::int32_t initialSize) override;
    OMOSMutex* createMutex() override;
    // Neither the first parameter nor the name has an effect here.
    OMOSSemaphore* createSemaphore(std::uint32_t unused, std::int32_t initialCount, std::int32_t maximumCount,
                                   const char* name) override;
    OMOSThread* createThread(OMOSThreadEntry entry, void* parameter, const char* name,
                             std::uint32_t stackSize) override;
    OMOSTimer* createTimer(std::uint32_t tickMs, OMOSTimerCallback callback, void* parameter) override;
    // Builds the thread object from an existing thread's id, with no entry function or stack size.
    OMOSThread* wrapThread(OMOSThreadId osThreadId) override;
    void sleep(std::uint32_t milliseconds) override;
    OMOSThreadId getCurrentThreadId() override;
    // On true the handle has been reset, so it cannot be used for a second wait.
    bool waitForThreadEnd(OMOSThreadHandle& handle, std::uint32_t milliseconds) override;
};

}  // namespace OXF
