// The constant tables behind the catalogue lookups (CParamInfo), generated from
// ParameterCatalogue.txt into CParamInfoTable.cpp by tools/MakeParamTable.cpp: the records
// sorted by name in byte order (a record's index is its catalogue position) and the id index
// sorted by id, the one way from an id to its record.
#pragma once

#include <cstdint>

namespace PARI::catalogue {

struct CRecord {
    std::uint16_t id;
    std::uint32_t flags;
    const char* name;
    std::uint32_t type;
    // The length of the name, so that searches compare without measuring it.
    std::uint16_t nameLength;
};

struct CIdIndexEntry {
    std::uint16_t id;
    std::uint16_t position;
};

extern const std::int32_t kCount;
extern const CRecord kRecords[];
extern const CIdIndexEntry kIdIndex[];

}  // namespace PARI::catalogue
