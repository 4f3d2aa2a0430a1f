// The auto-reset event flag of the OS layer (initially not signalled), on the host's event flag.
#pragma once

#include "framework/OXF/OMOSEventFlag.h"
#include "platform/Sync.h"

namespace OXF {

class NTOSEventFlag final : public OMOSEventFlag {
public:
    NTOSEventFlag() = default;

    void* getHandle() override { return &flag_; }
    void reset() override { flag_.reset(); }
    void signal() override { flag_.signal(); }
    std::int32_t wait(std::uint32_t milliseconds) override;
    // True when signalled before the steady clock reached the time (nanoseconds).
    bool waitUntil(std::int64_t steadyNs);

private:
    host::EventFlag flag_;
};

}  // namespace OXF
