// The kinds table: the 32 kind codes of exceptions and their names ("QEL_HwError" for 2 ...),
// kept in ascending byte order of the names, which is the order of the indices of getNameAt
// and findIndex. The table is constant data, readable from any thread at any time.
#pragma once

#include <cstdint>
#include <string>

namespace EXMI {

class CExceptionInfo {
public:
    // The name of the kind code; "UNDEF" for a code outside the table.
    static std::string getNameOf(std::int32_t id);
    // The name at an index of the name order; "UNDEF" below 0 or from 32 on.
    static std::string getNameAt(std::int16_t index);
    static std::int32_t getCount();
    // The index of exactly that name (case-sensitive), or -1.
    static std::int16_t findIndex(const char* name);
};

}  // namespace EXMI
