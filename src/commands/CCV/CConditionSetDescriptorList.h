// The configured condition sets, the stored object "CCV_ConditionSets": a map from set name
// to a "ConditionSet" whose "Conditions" are the exact names of the items that must all be
// fulfilled. Loaded once at the configuration step and validated against the item table.
//
//     <CCV_ConditionSets ID="1" VERSION="0"><ConditionSets>
//       <e><Key>USC_Default</Key><Value v="ConditionSet"><Conditions>
//         <e>PresserFootLowered</e> ...
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace CCV {

class CConditionSetDescriptorList : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    class CConditionSetDescriptor : public SERI::IComplexType {
    public:
        CConditionSetDescriptor() = default;
        explicit CConditionSetDescriptor(std::vector<std::string> conditions) : m_conditions(std::move(conditions)) {}

        const char* getName() const override { return "ConditionSet"; }
        std::uint16_t getObjectId() const override { return 1; }
        void setObjectId(std::uint16_t) override {}
        void serialize(SERI::ISerContext& context) override;

        const std::vector<std::string>& getConditions() const { return m_conditions; }
        // The item indices of the condition strings in order, names that are no item left out
        // (resolved at the first call).
        const std::vector<std::int32_t>& getConditionItems();

    private:
        std::vector<std::string> m_conditions;
        std::vector<std::int32_t> m_items;
    };

    static constexpr const char* kClassName = "CCV_ConditionSets";

    CConditionSetDescriptorList() = default;
    CConditionSetDescriptorList(const CConditionSetDescriptorList&) = delete;
    CConditionSetDescriptorList& operator=(const CConditionSetDescriptorList&) = delete;
    ~CConditionSetDescriptorList() override;

    const char* getName() const override { return kClassName; }
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    void serialize(SERI::ISerContext& context) override;
    // A descriptor whatever the type name read.
    SERI::IComplexType* create(const std::string& typeName) override;

    // The set of that exact name, or null.
    CConditionSetDescriptor* find(const std::string& name) const;
    // Traces "Unknown Condition: <string>" for every string that names no item; true when
    // there was none.
    bool validate() const;
    // Takes the descriptor over (for building sets in code).
    void add(const std::string& name, CConditionSetDescriptor* descriptor);
    std::size_t size() const { return m_sets.size(); }

private:
    void clear();

    std::map<std::string, CConditionSetDescriptor*> m_sets;
};

}  // namespace CCV
