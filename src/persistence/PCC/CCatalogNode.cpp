/*
 * Keeps the fields of a catalogue node behind one mutex per node and answers properties from two
 * places. Ids 76 and 77 are routed to the name and size fields by both getProperty and
 * setProperty, while other ids live in the property map. The mutex is not recursive, so a method
 * that uses another locking method must do so without holding the lock. Entries add their visitor
 * calls and a way to name a folder before they are put into one.
 */
#include "persistence/PCC/CCatalogNode.h"

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CReadParamSet.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/PCC/ICatalogVisitor.h"
#include "persistence/PCC/IChildNodeFactory.h"

namespace PCC {

CCatalogNode::CCatalogNode(std::string name) : m_name(std::move(name)) {}

CCatalogNode::~CCatalogNode() = default;

std::string CCatalogNode::getName() const
{
    std::lock_guard lock(m_lock);
    return m_name;
}

void CCatalogNode::setName(const std::string& name)
{
    std::lock_guard lock(m_lock);
    m_name = name;
}

MMU::CRcPtr<CCatalogFolder> CCatalogNode::getParent() const
{
    std::lock_guard lock(m_lock);
    // The counted pointer is made under the lock, so setParent cannot clear m_parent between the
    // test and the count.
    return m_parent != nullptr ? MMU::CRcPtr<CCatalogFolder>(m_parent) : m_namedParent;
}

void CCatalogNode::setParent(CCatalogFolder* parent)
{
    // Declared before the lock and so destroyed after it: giving up the last hold on the named
    // folder destroys that folder, which must not happen while this node is locked.
    MMU::CRcPtr<CCatalogFolder> dropped;
    std::lock_guard lock(m_lock);
    m_parent = parent;
    // A null parent leaves m_namedParent as it is. An entry that was once in a folder has already
    // lost it, so it ends up with no parent.
    if (parent != nullptr) dropped = std::exchange(m_namedParent, {});
}

std::uint16_t CCatalogNode::getObjectId() const
{
    std::lock_guard lock(m_lock);
    return m_objectId;
}

void CCatalogNode::setObjectId(std::uint16_t id)
{
    std::lock_guard lock(m_lock);
    m_objectId = id;
}

std::uint32_t CCatalogNode::getSize() const
{
    std::lock_guard lock(m_lock);
    return m_size;
}

void CCatalogNode::setSize(std::uint32_t size)
{
    std::lock_guard lock(m_lock);
    m_size = size;
}

bool CCatalogNode::hasFlags(std::uint32_t bits) const
{
    std::lock_guard lock(m_lock);
    // All the bits must be set: flags 1 asked for bits 3 gives false, and asking for 0 gives true.
    return (m_flags & bits) == bits;
}

std::uint32_t CCatalogNode::getFlags() const
{
    std::lock_guard lock(m_lock);
    return m_flags;
}

void CCatalogNode::setFlags(std::uint32_t bits)
{
    std::lock_guard lock(m_lock);
    m_flags = bits;
}

CCatalogNode::CParameterPtr CCatalogNode::getProperty(std::int32_t id) const
{
    if (id == kNodeName) return CParameterPtr(new PARI::CParameter(id, new PARI::CVariant(getName())));
    if (id == kNodeSize) {
        return CParameterPtr(new PARI::CParameter(id, new PARI::CVariant(static_cast<std::int32_t>(getSize()))));
    }
    {
        std::lock_guard lock(m_lock);
        const auto found = m_properties.find(id);
        // This is the stored parameter itself, shared with the caller, whereas the name and size
        // parameters are made anew for each call.
        if (found != m_properties.end()) return found->second;
    }
    if (id == kNodeReadOnly) return CParameterPtr(new PARI::CParameter(id, new PARI::CVariant(false)));
    return {};
}

bool CCatalogNode::hasProperty(std::int32_t id) const
{
    // Read-only counts as present even when it is not stored, because getProperty then makes a
    // false one.
    if (id == kNodeName || id == kNodeSize || id == kNodeReadOnly) return true;
    std::lock_guard lock(m_lock);
    return m_properties.count(id) != 0;
}

PARI::CReadParamSet CCatalogNode::getProperties() const
{
    PARI::CReadParamSet copy;
    std::lock_guard lock(m_lock);
    for (const auto& [id, property] : m_properties) copy.add(property);
    return copy;
}

void CCatalogNode::setProperty(const CParameterPtr& property)
{
    if (property.isNull()) return;
    const std::int32_t id = property->getId();
    if (id == kNodeName || id == kNodeSize) {
        // The lock is not taken on this path, since setName and setSize take it themselves. A
        // value of the wrong type, such as a number for 76, is dropped without a change.
        const PARI::CVariant* value = property->getValue(PARI::CParameter::Temp, true);
        if (id == kNodeName && value != nullptr && value->isString()) setName(value->getString());
        if (id == kNodeSize && value != nullptr && value->isScalar()) setSize(static_cast<std::uint32_t>(value->getLong()));
        return;
    }
    CParameterPtr old;  // released outside the lock
    std::lock_guard lock(m_lock);
    CParameterPtr& slot = m_properties[id];
    old = slot;
    slot = property;
}

void CCatalogNode::removeProperty(std::int32_t id)
{
    // Takes over the map's hold, so that the parameter is released only after the lock is gone.
    CParameterPtr old;
    std::lock_guard lock(m_lock);
    const auto found = m_properties.find(id);
    if (found == m_properties.end()) return;
    old = found->second;
    m_properties.erase(found);
}

bool CCatalogNode::isReadOnly() const
{
    std::lock_guard lock(m_lock);
    // Searches the map directly, because getProperty would lock the same mutex a second time.
    const auto found = m_properties.find(kNodeReadOnly);
    if (found == m_properties.end()) return false;
    const PARI::CVariant* value = found->second->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isScalar() && value->getBool();
}

IChildNodeFactory* CCatalogNode::getChildNodeFactory() const
{
    // Holds the folder during the call. A folder that an entry only names as its parent is asked
    // too.
    const MMU::CRcPtr<CCatalogFolder> parent = getParent();
    return parent.isNull() ? &IChildNodeFactory::standard() : parent->getChildNodeFactory();
}

CCatalogEntry::CCatalogEntry(std::string name) : CCatalogNode(std::move(name)) {}

CCatalogEntry::~CCatalogEntry() = default;

CCatalogEntry::CCatalogEntry(std::string name, const MMU::CRcPtr<CCatalogFolder>& parent)
    : CCatalogNode(std::move(name))
{
    // Sets the named parent instead of m_parent, because the folder does not list this entry. The
    // entry keeps the folder alive until setParent is given a folder.
    m_namedParent = parent;
}

void CCatalogEntry::accept(ICatalogVisitor* visitor)
{
    QEL_ASSERT(visitor != nullptr);
    // The entry must already be held by a counted pointer, or the release of this temporary would
    // be the last one and destroy it.
    visitor->visitEntry(MMU::CRcPtr<CCatalogEntry>(this));
}

void CCatalogEntry::accept(IConstCatalogVisitor* visitor) const
{
    QEL_ASSERT(visitor != nullptr);
    visitor->visitEntry(MMU::CRcPtrConst<CCatalogEntry>(this));
}

}  // namespace PCC
