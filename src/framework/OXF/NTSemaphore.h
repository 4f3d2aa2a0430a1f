// The counting semaphore of the OS layer, on the host's semaphore.
#pragma once

#include "framework/OXF/OMOSSemaphore.h"
#include "platform/Sync.h"

namespace OXF {

class NTSemaphore final : public OMOSSemaphore {
public:
    NTSemaphore(std::int32_t initialCount, std::int32_t maximumCount);

    void* getHandle() override { return &semaphore_; }
    void signal() override;
    bool wait(std::int32_t milliseconds) override;

private:
    host::Semaphore semaphore_;
};

}  // namespace OXF
