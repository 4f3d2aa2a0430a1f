// A folder of a storage catalogue: its children in catalogue order, sorted snapshots of them,
// the look-up of a child by name, and the operations with which the device that owns the tree
// puts children in and takes them out.
//
//     PCC::CCatalogFolder::CIterator it = folder->getIterator(PCC::kNodeName, true);
//     while (folder->hasNext(it)) {
//         MMU::CRcPtr<PCC::CCatalogNode> child = folder->nextChild(it);
//         ...
//     }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "persistence/PCC/CCatalogNode.h"

namespace PCC {

class CCatalogFolder : public CCatalogNode {
public:
    using CNodePtr = MMU::CRcPtr<CCatalogNode>;

    // A snapshot of the children taken when it was made; later changes of the folder do not
    // reach it.
    class CIterator {
    public:
        bool hasNext() const { return m_next < m_children.size(); }

    private:
        friend class CCatalogFolder;
        std::vector<CNodePtr> m_children;
        std::size_t m_next = 0;
    };

    explicit CCatalogFolder(std::string name) : CCatalogNode(std::move(name)) {}
    // The children that are left lose their link to the folder.
    ~CCatalogFolder() override;

    // The children in catalogue order for the id -1, and for 195 ascending; sorted by the
    // upper-cased names for 76; otherwise by the value of that property (nodes without it
    // follow, in catalogue order). Ascending or descending; equal keys keep catalogue order.
    CIterator getIterator(std::int32_t propertyId = -1, bool ascending = true) const;
    bool hasNext(const CIterator& iterator) const { return iterator.hasNext(); }
    // The next child of the snapshot, and on; empty at the end.
    CNodePtr nextChild(CIterator& iterator) const;
    // The first child, in catalogue order, whose name is exactly that; empty when none.
    CNodePtr findChild(const std::string& name) const;
    bool hasSubFolders() const;
    std::size_t getChildCount() const;

    bool isFolder() const override { return true; }
    void accept(ICatalogVisitor* visitor) override;
    void accept(IConstCatalogVisitor* visitor) const override;
    IChildNodeFactory* getChildNodeFactory() const override;
    void setChildNodeFactory(IChildNodeFactory* factory);

    // For the owner of the tree. A child must be in no folder (a failed check otherwise);
    // it goes to the position (the end when past it).
    void addChild(const CNodePtr& child, std::size_t position = SIZE_MAX);
    // The position the child had; SIZE_MAX when it is not a child of this folder.
    std::size_t removeChild(const CCatalogNode* child);
    // Takes every child out, and their children out of them, down the whole tree.
    void clear();

private:
    std::vector<CNodePtr> children() const;

    std::vector<CNodePtr> m_children;
    IChildNodeFactory* m_factory = nullptr;
};

}  // namespace PCC
