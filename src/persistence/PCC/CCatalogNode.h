// The nodes of a storage catalogue: folders holding entries and folders, each with a name, an
// object id, flags and properties (parameters by id). Nodes are counted. A folder holds its
// children; a child knows its folder without holding it, and the link is cleared when the
// child leaves the folder or the folder goes, so a link never outlives its folder. A device
// builds and changes its tree on its own thread while other threads read it: every node guards
// its own fields, and a folder hands out snapshots of its children (CCatalogFolder.h).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CRefCounted.h"
#include "parameters/PARI/CParameter.h"

namespace PARI {
class CReadParamSet;
}

namespace PCC {

class CCatalogFolder;
class ICatalogVisitor;
class IChildNodeFactory;
class IConstCatalogVisitor;

// Property ids a node answers from itself, and the index a sorted snapshot may keep.
constexpr std::int32_t kNodeName = 76;      // QEL_CATALOG_NODE_NAME, a string
constexpr std::int32_t kNodeSize = 77;      // QEL_CATALOG_NODE_SIZE, a long
constexpr std::int32_t kNodeReadOnly = 78;  // QEL_CATALOG_IS_READ_ONLY, a bool
constexpr std::int32_t kNodeIndex = 195;    // QEL_CATALOG_NODE_INDEX

class CCatalogNode : public MMU::CRefCounted {
public:
    using CParameterPtr = MMU::CRcPtr<PARI::CParameter>;
    // The synthetic "Empty" row of a catalogue list.
    static constexpr std::uint32_t kFlagEmptyRow = 1;

    ~CCatalogNode() override;
    CCatalogNode(const CCatalogNode&) = delete;
    CCatalogNode& operator=(const CCatalogNode&) = delete;

    std::string getName() const;
    void setName(const std::string& name);
    // The folder that holds the node; empty for a root and a node in no folder.
    MMU::CRcPtr<CCatalogFolder> getParent() const;
    std::uint16_t getObjectId() const;
    void setObjectId(std::uint16_t id);
    // 0 unless set.
    std::uint32_t getSize() const;
    void setSize(std::uint32_t size);
    bool hasFlags(std::uint32_t bits) const;
    std::uint32_t getFlags() const;
    void setFlags(std::uint32_t bits);

    // The property of that id, empty when the node has none; 76 (the name) and 77 (the size)
    // are made from the node, 78 (read-only) is the stored one or else made from isReadOnly.
    CParameterPtr getProperty(std::int32_t id) const;
    bool hasProperty(std::int32_t id) const;
    // A copy of the stored properties (without 76 and 77).
    PARI::CReadParamSet getProperties() const;
    // Adds or replaces the property of its id; 76 sets the name and 77 the size; an empty
    // pointer is ignored.
    void setProperty(const CParameterPtr& property);
    void removeProperty(std::int32_t id);
    // Property 78's value (TEMP with fall-back); false without it.
    bool isReadOnly() const;

    virtual bool isFolder() const = 0;
    // Calls visitFolder or visitEntry with the node; a null visitor is a failed check.
    virtual void accept(ICatalogVisitor* visitor) = 0;
    virtual void accept(IConstCatalogVisitor* visitor) const = 0;
    // The factory of the node's children (for an entry: that of its folder).
    virtual IChildNodeFactory* getChildNodeFactory() const;

protected:
    explicit CCatalogNode(std::string name);

private:
    friend class CCatalogEntry;
    friend class CCatalogFolder;
    void setParent(CCatalogFolder* parent);

    mutable std::mutex m_lock;
    std::string m_name;
    CCatalogFolder* m_parent = nullptr;
    // The folder named when an entry was made outside it; held, and dropped once the entry
    // is put into a folder.
    MMU::CRcPtr<CCatalogFolder> m_namedParent;
    std::uint16_t m_objectId = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_flags = 0;
    std::map<std::int32_t, CParameterPtr> m_properties;
};

class CCatalogEntry : public CCatalogNode {
public:
    // A new entry; it is not put into the folder, which it names as its parent until it is
    // put into one.
    explicit CCatalogEntry(std::string name);
    CCatalogEntry(std::string name, const MMU::CRcPtr<CCatalogFolder>& parent);
    ~CCatalogEntry() override;

    bool isFolder() const override { return false; }
    void accept(ICatalogVisitor* visitor) override;
    void accept(IConstCatalogVisitor* visitor) const override;
};

}  // namespace PCC
