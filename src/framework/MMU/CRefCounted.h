// The count that an object reached through CRcPtr keeps itself. addRef and release
// count through the OS service; the release that brings the count to zero deletes the
// object. A new object starts at 0, so an owner that never shares it may delete it.
#pragma once

#include <cstdint>

namespace MMU {

class CRefCounted {
public:
    virtual ~CRefCounted();

    void addRef();
    void release();
    // Gives up a reference taken to keep the object alive while nothing owned it yet: the
    // count goes down, and the object stays even at zero.
    void releaseUnowned();

protected:
    CRefCounted() = default;
    // A copy is a new object with a count of its own.
    CRefCounted(const CRefCounted&) {}
    CRefCounted& operator=(const CRefCounted&) { return *this; }

private:
    std::uint16_t m_refCount = 0;
};

}  // namespace MMU
