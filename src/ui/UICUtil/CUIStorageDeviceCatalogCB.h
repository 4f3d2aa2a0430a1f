// The client of a storage device catalogue: it sends its storage requests through the request
// operations below and hears the results, the user's picks, the shown folder, a veto over the
// listed nodes and the thumbnails of entries through its virtual operations. Every call comes
// on the catalogue's thread; a client may make requests from inside them. A catalogue has at
// most one client, which detaches itself (setCatalogCB(nullptr)) before it goes.
#pragma once

#include "parameters/PARI/CParameter.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"

namespace UICUtil {

class CUIStorageDeviceCatalog::ICatalogCB : public PCC::IConstCatalogVisitor {
public:
    using CConstEntryPtr = MMU::CRcPtrConst<PCC::CCatalogEntry>;

    ~ICatalogCB() override = default;

    // The user picked the entry or folder (the catalogue does not open a picked folder).
    void visitEntry(const CConstEntryPtr& entry) override = 0;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override = 0;
    // First step of every error report.
    virtual void onCatalogError() {}
    // A delete, delete-all, recursive delete, empty-all or change has succeeded.
    virtual void onCatalogSuccess() {}
    virtual void onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>&, const CConstEntryPtr&) {}
    virtual void onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>&, const CConstEntryPtr&) {}
    // False keeps the child out of the list.
    virtual bool acceptEntry(const CConstEntryPtr&) { return true; }
    virtual bool acceptFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>&) { return true; }
    // The shown folder (may be empty), on every refresh and once when attached.
    virtual void onFolderChanged(const CFolderPtr&) {}
    // A parameter 44 holding the picture of an entry without one; empty when there is none.
    virtual CParameterPtr getThumbnail(SDDI::ILogicDevice*, const CFolderPtr&, const CConstEntryPtr&) { return {}; }
    virtual void onReceiveEntryName(const std::string&) {}

    // Requests; nothing while no catalogue is attached.
    void openEntryReader(const CEntryPtr& entry);
    void openEntryWriter(const CEntryPtr& entry);
    void changeEntry(const CEntryPtr& entry, const CPropertiesPtr& properties, bool discard);
    void overwriteEntry(const CEntryPtr& entry, const CPropertiesPtr& properties);
    void createEntry(const std::string& name, const CPropertiesPtr& properties);
    void deleteEntry(const std::string& name);
    void deleteAllEntries();
    void emptyAllEntries();
    void makeUniqueEntryName();

    CUIStorageDeviceCatalog* getCatalog() const { return m_catalog; }
    // For the catalogue only.
    void setCatalog(CUIStorageDeviceCatalog* catalog) { m_catalog = catalog; }
    // The entry the current reader or writer belongs to.
    const CConstEntryPtr& getRememberedEntry() const { return m_rememberedEntry; }
    void rememberEntry(const CConstEntryPtr& entry) { m_rememberedEntry = entry; }

private:
    CConstEntryPtr m_rememberedEntry;
    CUIStorageDeviceCatalog* m_catalog = nullptr;
};

// Tells entries from folders; used by the catalogue and by its clients.
class CUIStorageDeviceCatalog::CCheckCatalogNodeType : public PCC::IConstCatalogVisitor {
public:
    void visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry) override { m_entry = entry; }
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override { m_folder = folder; }

    // The node as an entry; empty for a folder or no node.
    MMU::CRcPtrConst<PCC::CCatalogEntry> check(const PCC::CCatalogNode* node);
    // The node as a folder; empty for an entry or no node.
    MMU::CRcPtrConst<PCC::CCatalogFolder> checkFolder(const PCC::CCatalogNode* node);
    // False for no folder; otherwise whether none of its children is a folder.
    static bool hasNoSubfolders(const PCC::CCatalogFolder* folder);

private:
    MMU::CRcPtrConst<PCC::CCatalogEntry> m_entry;
    MMU::CRcPtrConst<PCC::CCatalogFolder> m_folder;
};

}  // namespace UICUtil
