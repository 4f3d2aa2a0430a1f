// The recursive mutex of the OS layer, on the host's recursive mutex.
#pragma once

#include "framework/OXF/OMOSMutex.h"
#include "platform/Sync.h"

namespace OXF {

class NTMutex final : public OMOSMutex {
public:
    NTMutex() = default;
    NTMutex(const NTMutex&) = delete;
    NTMutex& operator=(const NTMutex&) = delete;

    void* getHandle() override { return &mutex_; }
    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }

private:
    host::RecursiveMutex mutex_;
};

}  // namespace OXF
