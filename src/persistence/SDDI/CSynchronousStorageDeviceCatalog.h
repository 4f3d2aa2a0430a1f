// A logic storage device's catalogue for a client that waits: made from a device name, it
// asks the device manager for the device and the device for its catalogue, and waits for each
// answer. Without a catalogue it traces the Error "StorageDevice: <name> not available" and
// holds an empty root; without a device manager "CUIStorageDevice: no SDDI::IDeviceMGR
// available!". It must not be used on the thread of the device or of the manager, which would
// wait for itself (a failed check).
//
//     SDDI::CSynchronousStorageDeviceCatalog personal("Personal");
//     std::int32_t stored = personal.countEntries(personal.openCatalog().get(), true);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "persistence/SDDI/CEntryProperties.h"

namespace PARI {
class CParameter;
}

namespace SDDI {

class ILogicDevice;

class CSynchronousStorageDeviceCatalog {
public:
    static constexpr const char* kNoManagerText = "CUIStorageDevice: no SDDI::IDeviceMGR available!";

    explicit CSynchronousStorageDeviceCatalog(const std::string& deviceName);
    // A device and a root already at hand; the catalogue holds the device.
    CSynchronousStorageDeviceCatalog(ILogicDevice* device, const MMU::CRcPtr<PCC::CCatalogFolder>& root);
    // Gives the device up.
    ~CSynchronousStorageDeviceCatalog();
    CSynchronousStorageDeviceCatalog(const CSynchronousStorageDeviceCatalog&) = delete;
    CSynchronousStorageDeviceCatalog& operator=(const CSynchronousStorageDeviceCatalog&) = delete;

    // Null when the device is not available.
    ILogicDevice* getDevice() const { return m_device; }
    // The root folder; empty when the device is not available.
    MMU::CRcPtr<PCC::CCatalogFolder> openCatalog() const { return m_root; }

    // The entries (not folders) of the folder, and with recursive those of its sub-folders;
    // 0 for none or no folder.
    static std::int32_t countEntries(const PCC::CCatalogFolder* folder, bool recursive);
    // The first node, the start node first and then depth first in catalogue order, whose
    // property of the key's id equals the key; empty when there is none, or no start or key.
    static MMU::CRcPtr<PCC::CCatalogNode> find(const PCC::CCatalogNode* start, const PARI::CParameter* key);

    // The reader of the entry's content; empty when the device refuses it.
    MMU::CRcPtr<CDeviceCatalogReader> openReader(const PCC::CCatalogEntry* entry);
    // Sets properties of a folder; the changed folder, empty when it failed.
    MMU::CRcPtr<PCC::CCatalogFolder> changeFolder(const PCC::CCatalogFolder* folder,
                                                  const MMU::CRcPtr<CEntryProperties>& properties);

    // Deletes the entries below a folder one by one, each waited for.
    class CDeleteEntries {
    public:
        // Collects the entries of the folder (and of its sub-folders when recursive).
        CDeleteEntries(ILogicDevice* device, const PCC::CCatalogFolder* start, bool recursive);
        // Deletes the next collected entry; true while entries remain after it.
        bool deleteNext();
        // Entries whose deletion failed.
        std::int32_t getFailures() const { return m_failures; }

    private:
        ILogicDevice* m_device;
        std::vector<MMU::CRcPtr<PCC::CCatalogEntry>> m_entries;
        std::size_t m_next = 0;
        std::int32_t m_failures = 0;
    };

private:
    void notAvailable(const std::string& deviceName) const;

    ILogicDevice* m_device = nullptr;
    MMU::CRcPtr<PCC::CCatalogFolder> m_root;
};

}  // namespace SDDI
