// A system mode: the pair of run mode and sub-mode of the system manager's tables. (9, 170)
// names no mode; it answers refused returns to an earlier mode.
#pragma once

#include <cstdint>
#include <string>

namespace MAC {

struct CSystemMode {
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;

    bool operator==(const CSystemMode&) const = default;

    // Whether the system manager can enter it: run modes 0 to 6 and 8, sub-modes 0 to 169.
    bool isEnterable() const;
    // "Service::Idle", or the run mode's name alone for sub-mode 0; numbers outside the tables
    // are written as numbers.
    std::string getName() const;
};

inline constexpr CSystemMode kNoSystemMode{9, 170};

}  // namespace MAC
