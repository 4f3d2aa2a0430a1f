/*
 * Reads the named condition sets from a serialisation context, owns their descriptors through raw
 * pointers in a map, and resolves condition names to item indices on demand. Only the names are
 * streamed; the indices are a cache derived from them.
 */
#include "commands/CCV/CConditionSetDescriptorList.h"

#include "commands/CCV/TraceChannel.h"
#include "commands/CCVI/ConditionItems.h"
#include "serialisation/SERI/Serialize.h"

namespace CCV {

void CConditionSetDescriptorList::CConditionSetDescriptor::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Conditions", m_conditions);
}

const std::vector<std::int32_t>& CConditionSetDescriptorList::CConditionSetDescriptor::getConditionItems()
{
    // An empty cache means not yet resolved, so a set without a known name is searched again at
    // each call. Once filled, the cache is not rebuilt, so the names must be loaded before the
    // first call.
    if (m_items.empty()) {
        for (const std::string& condition : m_conditions) {
            const std::int32_t item = CCVI::conditionItemFromName(condition);
            if (item != CCVI::kNoConditionItem) m_items.push_back(item);
        }
    }
    return m_items;
}

CConditionSetDescriptorList::~CConditionSetDescriptorList()
{
    clear();
}

void CConditionSetDescriptorList::clear()
{
    for (auto& [name, descriptor] : m_sets) delete descriptor;
    m_sets.clear();
}

void CConditionSetDescriptorList::serialize(SERI::ISerContext& context)
{
    // The list passes itself as the factory, so create() supplies the descriptors for the map's
    // values.
    SERI::stream(context, "ConditionSets", m_sets, *this);
}

SERI::IComplexType* CConditionSetDescriptorList::create(const std::string&)
{
    return new CConditionSetDescriptor;
}

CConditionSetDescriptorList::CConditionSetDescriptor* CConditionSetDescriptorList::find(const std::string& name) const
{
    const auto found = m_sets.find(name);
    return found == m_sets.end() ? nullptr : found->second;
}

bool CConditionSetDescriptorList::validate() const
{
    bool valid = true;
    for (const auto& [name, descriptor] : m_sets) {
        // An entry may lack a descriptor. The loops do not stop at the first unknown name, so one
        // run traces them all.
        if (descriptor == nullptr) continue;
        for (const std::string& condition : descriptor->getConditions()) {
            if (CCVI::conditionItemFromName(condition) != CCVI::kNoConditionItem) continue;
            QEL_TRACE(CCV::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Unknown Condition: ",
                      condition);
            valid = false;
        }
    }
    return valid;
}

void CConditionSetDescriptorList::add(const std::string& name, CConditionSetDescriptor* descriptor)
{
    // A new name gets a null slot, which delete ignores. An existing descriptor is freed, which
    // invalidates pointers obtained from find(); the new one must come from new, since clear()
    // deletes it.
    auto& slot = m_sets[name];
    delete slot;
    slot = descriptor;
}

}  // namespace CCV
