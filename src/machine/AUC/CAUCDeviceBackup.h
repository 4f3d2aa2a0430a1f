// The device task that writes a device's backup: it walks the device's folder tree and writes,
// for every folder, one catalogue file into the backup folder with the folder's entries and
// their properties; each entry's content goes into its record (into a side file
// "<folder>_<n>.bin" for the Usd records of "Personal" and "MyCombination"). Sub-folders are
// written after their parent, the one found last first. A folder with a pattern id stores
// "<device>::<id>" as its device name. Decision: an entry over the entry limit or a catalogue
// that is not written whole fails the backup with reason 3, so a save never reports success
// while something it could take is missing; an entry whose content does not read (bytes a tool
// stored that are no object of the device) is left out with a Warning that names it, and the
// rest is backed up.
#pragma once

#include <cstdint>

#include "machine/AUC/CAUCDevice.h"
#include "persistence/PCC/ICatalogVisitor.h"

namespace AUC {

class CAUCDeviceBackup : public CAUCDevice, public PCC::IConstCatalogVisitor {
public:
    CAUCDeviceBackup(OXF::OMThread* thread, std::uint32_t maxEntries) : CAUCDevice(thread, maxEntries) {}

    void visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry) override;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override;

    // The process-wide counter of entries named after their folder.
    static std::uint32_t getEntryCounter();

protected:
    void onGetNextChild() override;
    void onReceiveFolder(const FolderPtr& folder) override;
    void onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) override;

private:
    void folderFinished();
    void fail(const std::string& what);

    CAUCEntry* m_currentBackupEntry = nullptr;
};

}  // namespace AUC
