/*
 * Answers questions about parameters by binary search in constant tables. A name is searched
 * directly in the records, which must be sorted by the byte order of their names; an id is
 * searched in a separate index sorted by id, whose entry leads to the record. The getters by id
 * all go through findRecord and turn a miss into their own fixed answer.
 */
#include "parameters/PARI/CParamInfo.h"

namespace PARI {

namespace {

// Byte order of the wanted name against a record's name.
int compareName(std::string_view wanted, const catalogue::CRecord& record)
{
    return wanted.compare(std::string_view(record.name, record.nameLength));
}

}  // namespace

std::int32_t CParamInfo::getCount()
{
    return catalogue::kCount;
}

// The answer is an index into the id index, not a record position; findRecord makes the second
// step. A count of 0 skips the loop and gives -1.
std::int32_t CParamInfo::findPositionById(const catalogue::CIdIndexEntry* index, std::int32_t id,
                                          std::int32_t count)
{
    // Ids are 16-bit: anything outside is in no table (and does not wrap onto one that is).
    if (id < 0 || id > 0xFFFF) return -1;
    std::int32_t low = 0;
    std::int32_t high = count - 1;
    while (high >= low) {
        const std::int32_t middle = (low + high) / 2;
        const std::int32_t here = index[middle].id;
        if (here < id) {
            low = middle + 1;
        } else if (id < here) {
            high = middle - 1;
        } else {
            return middle;
        }
    }
    return -1;
}

std::int32_t CParamInfo::findPositionByName(const catalogue::CRecord* records, std::string_view name,
                                            std::int32_t count)
{
    std::int32_t low = 0;
    std::int32_t high = count - 1;
    while (high >= low) {
        const std::int32_t middle = (low + high) / 2;
        const int order = compareName(name, records[middle]);
        // A positive order means the wanted name sorts after the middle record, so the lower half
        // drops out. A name that is a prefix of another sorts before it.
        if (order > 0) {
            low = middle + 1;
        } else if (order < 0) {
            high = middle - 1;
        } else {
            return middle;
        }
    }
    return -1;
}

const catalogue::CRecord* CParamInfo::findRecord(std::int32_t id)
{
    const std::int32_t entry = findPositionById(catalogue::kIdIndex, id, catalogue::kCount);
    return entry < 0 ? nullptr : &catalogue::kRecords[catalogue::kIdIndex[entry].position];
}

std::int32_t CParamInfo::getId(std::string_view name)
{
    const std::int32_t position = findPositionByName(catalogue::kRecords, name, catalogue::kCount);
    return position < 0 ? -1 : catalogue::kRecords[position].id;
}

const char* CParamInfo::getName(std::int32_t id)
{
    const catalogue::CRecord* record = findRecord(id);
    return record != nullptr ? record->name : kUnknownName;
}

const char* CParamInfo::getNameByPosition(std::int32_t position)
{
    if (position < 0 || position >= catalogue::kCount) return kUnknownName;
    return catalogue::kRecords[position].name;
}

std::uint32_t CParamInfo::getType(std::int32_t id)
{
    const catalogue::CRecord* record = findRecord(id);
    return record != nullptr ? record->type : 0;
}

std::uint32_t CParamInfo::getFlags(std::int32_t id)
{
    const catalogue::CRecord* record = findRecord(id);
    // The answer 0x0F has kUserClearable and kStoredWithSet set, so an unknown id passes tests for
    // these bits; exists tells the cases apart.
    return record != nullptr ? record->flags : kUnknownFlags;
}

bool CParamInfo::exists(std::int32_t id)
{
    return findRecord(id) != nullptr;
}

}  // namespace PARI
