// The reference count of the UI framework's shared objects. An object starts with count 0 and
// belongs to nobody: whoever keeps a pointer to it calls addRef, and release when it drops or
// replaces the pointer (replacing it by the same object does nothing). The release that takes
// the count from 1 to 0 calls deleteSelf, which deletes the object. Objects handed to a
// constructor are held by the constructed object from then on. MMU::CRcPtr holds them.
//
// Window thread only: the count is a plain number.
#pragma once

#include <cstdint>

#include "ui/UIF/CUIFSmallObject.h"

namespace UIF {

class IUIFReferenceCounted : public CUIFSmallObject {
public:
    IUIFReferenceCounted() = default;
    // A copy starts uncounted; assignment keeps the count.
    IUIFReferenceCounted(const IUIFReferenceCounted&) : CUIFSmallObject() {}
    IUIFReferenceCounted& operator=(const IUIFReferenceCounted&) { return *this; }
    // A failed check while the object is still counted.
    ~IUIFReferenceCounted() override;

    virtual void addRef();
    // A failed check when the count is not above 0.
    virtual void release();
    // A failed check unless the count is 0; deletes the object.
    virtual void deleteSelf();

    std::int32_t getRefCount() const { return m_refCount; }

private:
    std::int32_t m_refCount = 0;
};

}  // namespace UIF
