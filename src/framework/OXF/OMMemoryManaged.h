// A base for framework classes whose objects come from the installed framework memory manager
// (OXF::getMemoryManager): events, reactive objects and leaf states.
#pragma once

#include <cstddef>

namespace OXF {

class OMMemoryManaged {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
};

}  // namespace OXF
