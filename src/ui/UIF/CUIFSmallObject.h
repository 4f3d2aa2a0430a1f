// The base of the UI framework's small objects (models, providers, descriptors, actions): their
// memory comes from the small-object allocator. The allocator finds a block's size class by the
// size alone, so every object of the family is destroyed through the virtual destructor, which
// hands the dynamic type's size to operator delete.
#pragma once

#include <cstddef>

namespace UIF {

class CUIFSmallObject {
public:
    CUIFSmallObject() = default;
    CUIFSmallObject(const CUIFSmallObject&) = default;
    CUIFSmallObject& operator=(const CUIFSmallObject&) = default;
    virtual ~CUIFSmallObject();

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
};

}  // namespace UIF
