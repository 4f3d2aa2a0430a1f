/*
 * Streams, orders and searches a table of integer entries that it owns. A lookup either calculates
 * the entry's place with getIndex or walks the entries by InValue. Both ways rely on the order of
 * the vector, which neither streaming nor lookup establishes, so sortEntries has to run first
 * unless the entries already come in order.
 */
#include "machine/PDU/CAdjustmentTable.h"

#include <algorithm>

#include "serialisation/SERI/Serialize.h"

namespace PDU {

void CAdjustmentTableEntry::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Index", m_index);
    SERI::stream(context, "InValue", m_inValue);
    SERI::stream(context, "OutValue", m_outValue);
}

CAdjustmentTable::~CAdjustmentTable()
{
    for (CAdjustmentTableEntry* entry : m_entries) delete entry;
}

void CAdjustmentTable::serialize(SERI::ISerContext& context)
{
    // Written as it is, read as it comes: 0 both ways for none.
    std::int32_t resolution = m_resolution.isNull() ? 0 : m_resolution.getValue();
    SERI::stream(context, "Resolution", resolution);
    m_resolution = resolution == 0 ? PARI::CNullableValue<std::int32_t>() : PARI::CNullableValue<std::int32_t>(resolution);
    SERI::stream(context, "Min", m_min);
    SERI::stream(context, "Max", m_max);
    SERI::stream(context, "Table", m_entries, *this);
}

SERI::IComplexType* CAdjustmentTable::create(const std::string& typeName)
{
    return typeName == CAdjustmentTableEntry::kClassName ? new CAdjustmentTableEntry : nullptr;
}

void CAdjustmentTable::sortEntries()
{
    // The sort key follows the search that the resolution selects, so sort again after setting or
    // removing a resolution.
    const bool byInValue = m_resolution.isNull();
    std::sort(m_entries.begin(), m_entries.end(), [byInValue](const CAdjustmentTableEntry* a, const CAdjustmentTableEntry* b) {
        return byInValue ? a->getInValue() < b->getInValue() : a->getIndex() < b->getIndex();
    });
}

bool CAdjustmentTable::getIndex(std::int32_t input, std::int32_t& index) const
{
    // Tested before the resolution, so an input at or below Min gives the first entry even in a
    // table without one.
    if (input <= m_min) {
        index = 0;
        return true;
    }
    if (input > m_max) input = m_max;
    if (m_resolution.isNull() || m_resolution.getValue() <= 0) return false;
    // Reached after the clamp only when Max lies below Min: with Min 10 and Max 5, input 12
    // becomes 5 and is refused.
    if (input < m_min || input > m_max) return false;
    // The 64-bit difference cannot overflow, however far apart input and Min are. The division
    // drops the remainder: Min 10, resolution 5 and input 22 give 12 / 5 = 2.
    index = static_cast<std::int32_t>((std::int64_t(input) - m_min) / m_resolution.getValue());
    return true;
}

bool CAdjustmentTable::lookup(std::int32_t input, std::int32_t& output) const
{
    if (m_entries.empty()) return false;
    std::int32_t index = 0;
    if (getIndex(input, index)) {
        output = m_entries[std::min<std::size_t>(std::size_t(index), m_entries.size() - 1)]->getOutValue();
        return true;
    }
    // The output is set before the test, so the last entry answers when no InValue is larger. An
    // equal InValue does not stop the walk: with 10, 20 and 30, input 20 gives the entry of 30.
    for (const CAdjustmentTableEntry* entry : m_entries) {
        output = entry->getOutValue();
        if (entry->getInValue() > input) break;
    }
    return true;
}

}  // namespace PDU
