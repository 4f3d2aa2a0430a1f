/*
 * Keeps the ordered child list of a catalogue folder and the parent links that go with it. The
 * folder's m_lock guards the list and the factory pointer; readers copy the list under it and then
 * sort or search the copy unlocked. Changes to the list and calls of setParent are separate steps,
 * so the folder's lock is not held while a child is being changed.
 */
#include "persistence/PCC/CCatalogFolder.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "persistence/PCC/ICatalogVisitor.h"
#include "persistence/PCC/IChildNodeFactory.h"

namespace PCC {

namespace {

// Changes only the letters a to z, whatever the locale; other bytes keep their value in the sort
// key.
std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

CCatalogFolder::~CCatalogFolder()
{
    // A child may be held elsewhere and outlive the folder, and its parent link would then dangle.
    for (const CNodePtr& child : m_children) child->setParent(nullptr);
}

std::vector<CCatalogFolder::CNodePtr> CCatalogFolder::children() const
{
    std::lock_guard lock(m_lock);
    return m_children;
}

CCatalogFolder::CIterator CCatalogFolder::getIterator(std::int32_t propertyId, bool ascending) const
{
    CIterator iterator;
    iterator.m_children = children();
    std::vector<CNodePtr>& nodes = iterator.m_children;
    // Descending kNodeIndex is not caught here; it goes through the property sort below.
    if (propertyId == -1 || (propertyId == kNodeIndex && ascending)) return iterator;
    if (propertyId == kNodeName) {
        std::vector<std::pair<std::string, CNodePtr>> named;
        for (const CNodePtr& node : nodes) named.emplace_back(upper(node->getName()), node);
        // Descending swaps the operands instead of reversing the result, so ties keep catalogue
        // order: b, a, B comes out as b, B, a.
        std::stable_sort(named.begin(), named.end(), [&](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i] = named[i].second;
        return iterator;
    }
    std::vector<std::pair<CCatalogNode::CParameterPtr, CNodePtr>> keyed;
    for (const CNodePtr& node : nodes) keyed.emplace_back(node->getProperty(propertyId), node);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        // Ignores the direction, so nodes without the property come last either way. Two such
        // nodes compare as equal, which the sort needs for a consistent order.
        if (a.first.isNull() || b.first.isNull()) return !a.first.isNull() && b.first.isNull();
        return ascending ? a.first->isLess(*b.first.get()) : b.first->isLess(*a.first.get());
    });
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i] = keyed[i].second;
    return iterator;
}

CCatalogFolder::CNodePtr CCatalogFolder::nextChild(CIterator& iterator) const
{
    return iterator.hasNext() ? iterator.m_children[iterator.m_next++] : CNodePtr();
}

CCatalogFolder::CNodePtr CCatalogFolder::findChild(const std::string& name) const
{
    for (const CNodePtr& child : children()) {
        if (child->getName() == name) return child;
    }
    return {};
}

bool CCatalogFolder::hasSubFolders() const
{
    const std::vector<CNodePtr> nodes = children();
    return std::any_of(nodes.begin(), nodes.end(), [](const CNodePtr& node) { return node->isFolder(); });
}

std::size_t CCatalogFolder::getChildCount() const
{
    std::lock_guard lock(m_lock);
    return m_children.size();
}

void CCatalogFolder::accept(ICatalogVisitor* visitor)
{
    QEL_ASSERT(visitor != nullptr);
    visitor->visitFolder(MMU::CRcPtr<CCatalogFolder>(this));
}

void CCatalogFolder::accept(IConstCatalogVisitor* visitor) const
{
    QEL_ASSERT(visitor != nullptr);
    visitor->visitFolder(MMU::CRcPtrConst<CCatalogFolder>(this));
}

IChildNodeFactory* CCatalogFolder::getChildNodeFactory() const
{
    std::lock_guard lock(m_lock);
    // The folder does not own the set factory, so it must outlive its use here; null brings back
    // the standard one.
    return m_factory != nullptr ? m_factory : &IChildNodeFactory::standard();
}

void CCatalogFolder::setChildNodeFactory(IChildNodeFactory* factory)
{
    std::lock_guard lock(m_lock);
    m_factory = factory;
}

void CCatalogFolder::addChild(const CNodePtr& child, std::size_t position)
{
    QEL_ASSERT(!child.isNull() && child.get() != this);
    {
        std::lock_guard childLock(child->m_lock);
        QEL_ASSERT(child->m_parent == nullptr);
    }
    child->setParent(this);
    std::lock_guard lock(m_lock);
    // The position is clamped to the end: with three children, 7 or the default SIZE_MAX inserts
    // at 3.
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_children.size())), child);
}

std::size_t CCatalogFolder::removeChild(const CCatalogNode* child)
{
    CNodePtr removed;
    std::size_t position = SIZE_MAX;
    {
        std::lock_guard lock(m_lock);
        const auto found = std::find_if(m_children.begin(), m_children.end(),
                                        [&](const CNodePtr& node) { return node.get() == child; });
        if (found == m_children.end()) return SIZE_MAX;
        position = static_cast<std::size_t>(found - m_children.begin());
        // This count keeps the child alive after the erase, so that its parent link can still be
        // cleared.
        removed = *found;
        m_children.erase(found);
    }
    removed->setParent(nullptr);
    return position;
}

void CCatalogFolder::clear()
{
    std::vector<CNodePtr> nodes;
    {
        std::lock_guard lock(m_lock);
        // Empties the list in one step, so the recursion below runs without this folder's lock.
        nodes.swap(m_children);
    }
    for (const CNodePtr& node : nodes) {
        node->setParent(nullptr);
        // The cast relies on isFolder() being true only for CCatalogFolder and classes derived
        // from it. Subfolders are emptied even when someone else still holds them.
        if (node->isFolder()) static_cast<CCatalogFolder*>(node.get())->clear();
    }
}

}  // namespace PCC
