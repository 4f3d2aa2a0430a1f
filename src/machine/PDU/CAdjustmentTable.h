// A stored table that maps an integer input to an integer output ("CAdjustmentTable", entries
// "CAdjustmentTableEntry"): with a resolution, the input picks an entry by its index
// ((input - Min) / Resolution, the input at or below Min giving 0 and above Max taken as Max);
// without one, the output is that of the first entry whose InValue lies above the input, or of
// the last entry. A resolution travels as a long in which 0 stands for none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parameters/PARI/CNullableValue.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace PDU {

class CAdjustmentTableEntry : public SERI::IComplexType {
public:
    static constexpr const char* kClassName = "CAdjustmentTableEntry";

    CAdjustmentTableEntry() = default;
    CAdjustmentTableEntry(std::int32_t index, std::int32_t inValue, std::int32_t outValue)
        : m_index(index), m_inValue(inValue), m_outValue(outValue)
    {
    }

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    std::int32_t getIndex() const { return m_index; }
    std::int32_t getInValue() const { return m_inValue; }
    std::int32_t getOutValue() const { return m_outValue; }

private:
    std::int32_t m_index = 0;
    std::int32_t m_inValue = 0;
    std::int32_t m_outValue = 0;
    std::uint16_t m_objectId = 1;
};

class CAdjustmentTable : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* kClassName = "CAdjustmentTable";

    CAdjustmentTable() = default;
    ~CAdjustmentTable() override;
    CAdjustmentTable(const CAdjustmentTable&) = delete;
    CAdjustmentTable& operator=(const CAdjustmentTable&) = delete;

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    // The entries' class only.
    SERI::IComplexType* create(const std::string& typeName) override;

    // Without a resolution by InValue, else by Index, both ascending.
    void sortEntries();
    // The direct index of the input. False above Min without a resolution (or with one that
    // is not positive) and when Max lies below Min.
    bool getIndex(std::int32_t input, std::int32_t& index) const;
    // The entry at the direct index (the last entry for an index beyond the table), else the
    // walk by InValue. False, with the output unchanged, only for an empty table.
    bool lookup(std::int32_t input, std::int32_t& output) const;

    void setRange(std::int32_t min, std::int32_t max)
    {
        m_min = min;
        m_max = max;
    }
    void setResolution(const PARI::CNullableValue<std::int32_t>& resolution) { m_resolution = resolution; }
    const PARI::CNullableValue<std::int32_t>& getResolution() const { return m_resolution; }
    // Takes the entry.
    void addEntry(CAdjustmentTableEntry* entry) { m_entries.push_back(entry); }
    const std::vector<CAdjustmentTableEntry*>& getEntries() const { return m_entries; }

private:
    std::int32_t m_max = 0;
    std::int32_t m_min = 0;
    PARI::CNullableValue<std::int32_t> m_resolution;
    std::vector<CAdjustmentTableEntry*> m_entries;
    std::uint16_t m_objectId = 1;
};

}  // namespace PDU
