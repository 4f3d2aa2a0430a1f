// The slots of the parameter records: a 16-bit value handle that holds one reference on its
// value (CVariant::kNoHandle: no value).
#pragma once

#include <cstdint>

#include "parameters/PARI/CVariant.h"

namespace PARI::handles {

inline CVariant* valueOf(std::uint16_t slot)
{
    return CVariant::fromHandle(slot);
}

// Empties the slot and releases its value.
inline void release(std::uint16_t& slot)
{
    const std::uint16_t old = slot;
    slot = CVariant::kNoHandle;
    if (old != CVariant::kNoHandle) valueOf(old)->release();
}

// The slot takes the value of another slot (one more reference).
inline void share(std::uint16_t& slot, std::uint16_t from)
{
    if (from != CVariant::kNoHandle) valueOf(from)->addRef();
    release(slot);
    slot = from;
}

// The slot takes the value (one reference; null empties it). False, with the slot unchanged,
// for a value without a handle (served from the heap once the pool was exhausted); that is
// reported once on "PARI" until a value is stored again.
bool store(std::uint16_t& slot, CVariant* value);

}  // namespace PARI::handles
