// The three process-wide pools for container nodes, "listNodePool", "setNodePool" and
// "mapNodePool", of 1,000 blocks each, sized for nodes of three, five and seven pointers.
#pragma once

#include <array>
#include <cstddef>

#include "framework/MMU/CUntypedMemPool.h"

namespace MMU {

class CContainerPoolCollection {
public:
    static constexpr std::uint32_t kBlockCount = 1000;
    static constexpr std::size_t kListNodeSize = 3 * sizeof(void*);
    static constexpr std::size_t kSetNodeSize = 5 * sizeof(void*);
    static constexpr std::size_t kMapNodeSize = 7 * sizeof(void*);

    static void createPools();
    static void deletePools();
    // A block from the smallest pool that fits; a larger size is reported and gives null.
    static void* allocate(std::size_t size);
    static void free(void* block, std::size_t size);
    // The statistics of the list, set and map pools, in this order.
    static std::array<CUntypedMemPool::Statistics, 3> getStatistics();
};

}  // namespace MMU
