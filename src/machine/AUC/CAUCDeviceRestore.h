// The device tasks that change a device from a backup. CAUCDeviceErase deletes every entry of
// the device's folder tree, one at a time, each after the device confirmed the one before
// (folders stay). CAUCDeviceRestore walks the tree and, for every folder, reads the folder's
// catalogue file from the backup and creates its entries with their properties and content
// ("MyCombination" changes an entry of the same name instead); for "Personal" it collects how
// the persistent object ids changed, for the storage handler to patch afterwards.
//
// With verifyOnly set the restore task reads and checks every catalogue the restore will need
// (it opens, reads cleanly, names known classes and single entry names, a plain pattern id,
// and every content file is there) without touching the device, so a restore can refuse a
// damaged backup before anything of the user's is erased.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "machine/AUC/CAUCDevice.h"
#include "persistence/PCC/ICatalogVisitor.h"
#include "persistence/PLAI/IReceiveDataCB.h"

namespace AUC {

class CAUCDeviceErase : public CAUCDevice, public PCC::IConstCatalogVisitor {
public:
    using CAUCDevice::CAUCDevice;

    void visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry) override;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override;
    // The device deleted the entry: on to the next child.
    void logicDeviceSuccess() override;

protected:
    void onGetNextChild() override;
    void onReceiveFolder(const FolderPtr& folder) override;
};

class CAUCDeviceRestore : public CAUCDevice, public PCC::IConstCatalogVisitor, public PLAI::IReceiveDataCB {
public:
    static constexpr std::int32_t kPersistentObjectId = 45;  // QEL_PERSISTENT_OBJECT_ID
    using CIdPairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

    CAUCDeviceRestore(OXF::OMThread* thread, std::uint32_t maxEntries);

    void setVerifyOnly(bool verifyOnly) { m_verifyOnly = verifyOnly; }
    // Hands the collected id pairs to the storage handler ("PropertyStream"), then forgets them.
    void requestObjectIdPatch();
    const CIdPairs& getIdPairs() const { return m_idPairs; }
    bool isPatchDone() const { return m_done.load(); }

    void visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry) override;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override;
    void onResult(bool) override {}
    void onStatus(std::int32_t) override { m_done.store(true); }

protected:
    void onReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry) override;
    void onReceiveFolder(const FolderPtr& folder) override;
    void onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer) override;

private:
    void restoreFolder();
    bool checkCatalog();
    void restoreNext();
    void folderDone();

    std::size_t m_next = 0;
    std::atomic<bool> m_done{false};
    CIdPairs m_idPairs;
    CAUCEntry* m_inHand = nullptr;
    bool m_verifyOnly = false;
};

}  // namespace AUC
