// The stitch-counter record the EEPROM keeps with a backup copy: nine signed 32-bit values
// (stitches and working minutes per run mode, power-on minutes, lubrication and
// maintenance references), numbered 1 to 9, all 0 when made.
#pragma once

#include <array>
#include <cstdint>

namespace SDDI {

class CStitchCounterData {
public:
    static constexpr int kValueCount = 9;

    // index 1 to 9; any other index is a failed check.
    std::int32_t getValue(int index) const;
    void setValue(int index, std::int32_t value);

    bool operator==(const CStitchCounterData& other) const = default;

private:
    std::array<std::int32_t, kValueCount> m_values{};
};

}  // namespace SDDI
