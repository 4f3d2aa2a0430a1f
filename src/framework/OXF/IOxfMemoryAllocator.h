// The allocator interface of the framework: the memory manager and the timeout pool implement it.
#pragma once

#include <cstddef>

namespace OXF {

class IOxfMemoryAllocator {
public:
    virtual ~IOxfMemoryAllocator() = default;
    virtual void* allocate(std::size_t size) = 0;
    // Gives back a block of allocate(size).
    virtual void free(void* block, std::size_t size) = 0;
};

}  // namespace OXF
