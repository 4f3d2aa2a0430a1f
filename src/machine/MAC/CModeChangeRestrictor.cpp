/*
 * Loads the mode-change white list through the persistence manager and owns the entries it reads.
 * While streaming, serialize() hands this object over as the factory, so that create() supplies
 * the map's elements by class name. create() can only answer an unknown class with null, so it
 * also sets m_unknownClassRead, which load() turns into a failure.
 */
#include "machine/MAC/CModeChangeRestrictor.h"

#include "framework/TCSI/Assertion.h"
#include "machine/MAC/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace MAC {

void CWhiteListEntry::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ToModes", m_toModes);
}

bool CWhiteListEntry::permits(std::uint16_t targetRunMode) const
{
    QEL_ASSERT(targetRunMode < m_toModes.size());
    // With the values {1, 0}, target 0 is permitted and target 1 is not; target 2 fails the check
    // above.
    return m_toModes[targetRunMode] != 0;
}

CModeChangeRestrictor::~CModeChangeRestrictor()
{
    clear();
}

void CModeChangeRestrictor::clear()
{
    // The map holds plain pointers, so the entries must be deleted before it forgets them.
    for (auto& [from, entry] : m_entries) delete entry;
    m_entries.clear();
}

void CModeChangeRestrictor::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "WhiteMap", m_entries, *this);
}

SERI::IComplexType* CModeChangeRestrictor::create(const std::string& typeName)
{
    if (typeName == CWhiteListEntry::kClassName) return new CWhiteListEntry;
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "ModeChangeWhiteList: unknown element class '", typeName, "'");
    m_unknownClassRead = true;
    return nullptr;
}

bool CModeChangeRestrictor::resolveRelations()
{
    return PLAI::IPersistenceMGR::getInstance() != nullptr;
}

bool CModeChangeRestrictor::load()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    if (persistence == nullptr) return false;
    // Reset first, or an unknown class met in an earlier load would fail this one too.
    m_unknownClassRead = false;
    const bool loaded = persistence->loadObject(*this);
    if (!loaded) {
        QEL_TRACE(MAC::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "Failed to load ModeChangeWhiteList");
    }
    return loaded && !m_unknownClassRead;
}

bool CModeChangeRestrictor::isAllowed(std::int32_t, std::int32_t) const
{
    return true;
}

const CWhiteListEntry* CModeChangeRestrictor::find(std::uint16_t fromRunMode) const
{
    const auto found = m_entries.find(fromRunMode);
    return found == m_entries.end() ? nullptr : found->second;
}

}  // namespace MAC
