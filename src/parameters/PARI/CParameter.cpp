#include "parameters/PARI/CParameter.h"

#include <array>
#include <atomic>

namespace PARI {

namespace {

constinit std::array<std::atomic<std::int32_t>, CParameter::liveCountIds> s_liveCounts{};

std::atomic<std::int32_t>* counterOf(std::int32_t id)
{
    if (id < 0 || id >= CParameter::liveCountIds) return nullptr;
    return &s_liveCounts[static_cast<std::size_t>(id)];
}

}  // namespace

CParameter::CParameter(std::uint16_t id) : m_id(id)
{
    if (auto* counter = counterOf(id)) counter->fetch_add(1, std::memory_order_relaxed);
}

CParameter::~CParameter()
{
    if (auto* counter = counterOf(m_id)) counter->fetch_sub(1, std::memory_order_relaxed);
}

std::int32_t CParameter::getLiveCount(std::int32_t id)
{
    const auto* counter = counterOf(id);
    return counter != nullptr ? counter->load(std::memory_order_relaxed) : 0;
}

}  // namespace PARI
