// The framework's default memory manager: blocks of the global allocator. The framework reaches
// whichever manager is installed through OXF::getMemoryManager().
#pragma once

#include "framework/OXF/IOxfMemoryAllocator.h"

namespace OXF {

class OMMemoryManager final : public IOxfMemoryAllocator {
public:
    void* allocate(std::size_t size) override;
    void free(void* block, std::size_t size) override;

    // The process-wide default; it is never destroyed, so allocations at process exit still work.
    static OMMemoryManager& getDefault();
};

}  // namespace OXF
