// A test of a run mode and a sub mode against two lists of mode names, as script commands
// give them in their attributes: "Sewing, Service" or "*" (every mode). A plain value.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace SYMI {

class CRunModeFilter {
public:
    CRunModeFilter() = default;

    // Parse a comma-separated list of names; an empty text or "*" means every mode. A name
    // not in the table is reported on "SYMI" and skipped. True when at least one name was
    // accepted or every mode is set.
    bool setRunModes(std::string_view names);
    bool setSubModes(std::string_view names);

    // True when the number is in the list, or else when every mode is set.
    bool containsRunMode(std::int32_t runMode) const;
    bool containsSubMode(std::int32_t subMode) const;

private:
    bool m_allRunModes = false;
    std::vector<std::int32_t> m_runModes;
    bool m_allSubModes = false;
    std::vector<std::int32_t> m_subModes;
};

}  // namespace SYMI
