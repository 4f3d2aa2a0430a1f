// The shared count of the CGenericRCPtr pointers to one object, kept outside the object.
// Holders come only from the process-wide pool "CCountHolder" of 5,000 blocks.
#pragma once

#include <cstdint>

#include "framework/MMU/ClassPool.h"

namespace MMU {

class CCountHolder {
    QEL_DECLARE_POOL(CCountHolder);

public:
    static constexpr std::uint32_t kPoolBlocks = 5000;

    CCountHolder() = default;
    explicit CCountHolder(void* object) : m_object(object) {}

    void* getObject() const { return m_object; }
    // Counts up under the OS service and answers the new count.
    std::uint16_t addRef();
    // Counts down; true when this was the last reference (an empty holder always answers true).
    bool release();

private:
    void* m_object = nullptr;
    std::uint16_t m_count = 0;
};

}  // namespace MMU
