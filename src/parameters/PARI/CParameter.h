// The value holder of one catalogue parameter, in its least form: an object of a parameter id
// whose life is counted per id, so that the exception manager can list the parameters with many
// live objects when a memory pool runs empty. Values, layers and observers are not built yet.
#pragma once

#include <cstdint>

namespace PARI {

class CParameter {
public:
    // The ids the live-count table covers: 0 to 707.
    static constexpr std::int32_t liveCountIds = 708;

    // An id outside the table is not counted.
    explicit CParameter(std::uint16_t id);
    ~CParameter();
    CParameter(const CParameter&) = delete;
    CParameter& operator=(const CParameter&) = delete;

    std::uint16_t getId() const { return m_id; }

    // The number of parameter objects of the id alive now; 0 for an id outside the table.
    static std::int32_t getLiveCount(std::int32_t id);

private:
    std::uint16_t m_id;
};

}  // namespace PARI
