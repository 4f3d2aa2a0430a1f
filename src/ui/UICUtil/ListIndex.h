// The entry of a list model's list at a value truncated to an integer (-0.5 is entry 0); null
// for a value that is not a number or lies outside the list.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"

namespace UICUtil {

template <class T>
T* entryAt(const std::vector<MMU::CRcPtr<T>>& list, float value)
{
    if (!(value > -1.0f) || value >= static_cast<float>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(static_cast<std::int64_t>(value))].get();
}

}  // namespace UICUtil
