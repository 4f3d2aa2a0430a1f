// What few parameters need, kept out of the parameter record: a dynamic minimum and maximum
// that override MIN and MAX while set, the TEMP value cut to that range, and the observers.
// One block of the "CParameterAdditionalData" pool (1,000 blocks) per parameter that needs
// it, named by its 16-bit handle; it lives as long as its parameter.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/ClassPool.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace PARI {

class CParameterAdditionalData {
    QEL_DECLARE_POOL(CParameterAdditionalData);

public:
    static constexpr std::uint32_t kPoolSize = 1000;

    CParameterAdditionalData() = default;
    CParameterAdditionalData(const CParameterAdditionalData&) = delete;
    CParameterAdditionalData& operator=(const CParameterAdditionalData&) = delete;
    // Releases the three values it holds.
    ~CParameterAdditionalData();

    // kNoHandle for none or a record the pool served from the heap.
    static std::uint16_t toHandle(const CParameterAdditionalData* data);
    static CParameterAdditionalData* fromHandle(std::uint16_t handle);

    std::uint16_t dynamicMax = CVariant::kNoHandle;
    std::uint16_t dynamicMin = CVariant::kNoHandle;
    std::uint16_t clamped = CVariant::kNoHandle;
    std::vector<CParameter::CParameterCB*> observers;
};

}  // namespace PARI
