// The lookups of the parameter catalogue: the machine's 706 parameters, each with a fixed id,
// a name, a value type code (1 bool, 2 long, 3 float, 4 string, 5 long vector, 6 double vector,
// 7 string vector, 8 byte array) and flag bits. Constant tables, no lock, no allocation;
// names are returned as pointers to constant text that lives as long as the program.
#pragma once

#include <cstdint>
#include <string_view>

#include "parameters/PARI/ParamCatalogueTables.h"

namespace PARI {

class CParamInfo {
public:
    // Flag bits of the catalogue.
    static constexpr std::uint32_t kStoredWithSet = 0x01;
    static constexpr std::uint32_t kUserClearable = 0x02;
    static constexpr std::uint32_t kScopeMask = 0x3C;
    static constexpr std::uint32_t kInEeprom = 0x40;
    // The answers for an id or name that is not in the catalogue.
    static constexpr std::uint32_t kUnknownFlags = 0x0F;
    static constexpr const char* kUnknownName = "UNDEF";

    static std::int32_t getCount();
    // The id of the record with exactly this name (case-sensitive); -1 when there is none.
    static std::int32_t getId(std::string_view name);
    // "UNDEF" for an id that is not in the catalogue.
    static const char* getName(std::int32_t id);
    // The name at a catalogue position (0 to 705, in byte order of the names); "UNDEF" outside.
    static const char* getNameByPosition(std::int32_t position);
    // 0 for an id that is not in the catalogue.
    static std::uint32_t getType(std::int32_t id);
    // 0x0F for an id that is not in the catalogue.
    static std::uint32_t getFlags(std::int32_t id);
    static bool exists(std::int32_t id);

    // The halving searches: an index into the id index, or a catalogue position; -1 when absent.
    static std::int32_t findPositionById(const catalogue::CIdIndexEntry* index, std::int32_t id, std::int32_t count);
    static std::int32_t findPositionByName(const catalogue::CRecord* records, std::string_view name,
                                           std::int32_t count);

private:
    // The record of an id, or none.
    static const catalogue::CRecord* findRecord(std::int32_t id);
};

}  // namespace PARI
