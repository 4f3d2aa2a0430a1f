// The table of condition items: the 70 fixed names that condition sets, condition messages and
// condition commands use, index 0 "UNDEFINED" (no item) to 69 "False", compared exactly.
#pragma once

#include <cstdint>
#include <string>

namespace CCVI {

constexpr std::int32_t kConditionItemCount = 70;
// Index 0, which names no item.
constexpr std::int32_t kNoConditionItem = 0;

// The index of the name; 0 for a name that is not in the table (and for "UNDEFINED").
std::int32_t conditionItemFromName(const std::string& name);
// The name of an index 0 to 69; "UNDEFINED" for any other.
const char* conditionItemName(std::int32_t item);
// 1 to 69.
inline bool isConditionItem(std::int32_t item) { return item > 0 && item < kConditionItemCount; }

}  // namespace CCVI
