// The persistence devices "Personal" (personal stitch programs) and "MyCombination" (stitch
// combinations): logic devices whose catalogue lives in the device's folder below the data
// root ("PLA/<device>/catalog.oba", CDeviceCatalogFile.h) and whose entry contents are files
// there named by the entries' object ids ("<id>.dat", CObjectEntryContent.h). Every change
// replaces the catalogue file whole (temporary file, flush, rename) before it is answered, so
// a process that dies at any moment leaves the old or the new catalogue. A new entry gets an
// object id no node of the device has, also as its property 45 (QEL_PERSISTENT_OBJECT_ID).
// A catalogue that does not read is kept as "catalog.oba.damaged" and the device starts empty.
// The user space (free and total space) is a budget of the device, 16 MiB by default. Each
// opening of the catalogue gives every entry the size of its content file (0 without one).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "persistence/SDD/CCatalogDevice.h"

namespace SDDI {
class IDeviceMGR;
}

namespace PLA {

class CPersistenceDevice : public SDD::CCatalogDevice {
public:
    static constexpr const char* kCatalogFile = "catalog.oba";
    static constexpr std::uint64_t kDefaultUserSpace = 16u << 20;
    static constexpr std::int32_t kPersistentObjectId = 45;

    // folder: below the data root, which is absolute.
    CPersistenceDevice(std::string name, std::string folder, const std::filesystem::path& dataRoot,
                       OXF::OMThread* thread, std::uint64_t userSpace = kDefaultUserSpace);
    ~CPersistenceDevice() override;

    // Makes and registers "Personal" and "MyCombination" (folders "PLA/Personal" and
    // "PLA/MyCombination") on the installed device manager and file access; nothing when
    // either is missing.
    static void createDevices();
    static void createDevices(SDDI::IDeviceMGR& manager, const std::filesystem::path& dataRoot);
    static void destroyDevices();

    double getFreeSpace() override;
    double getTotalSpace() override { return static_cast<double>(m_userSpace); }

protected:
    void refresh() override;
    bool storeEntry(const PCC::CCatalogFolder& parent, PCC::CCatalogEntry& entry) override;
    bool storeFolder(const PCC::CCatalogFolder&, PCC::CCatalogFolder&) override { return true; }
    bool eraseEntry(const std::string& path, PCC::CCatalogEntry& entry) override;
    bool eraseFolder(const std::string&, PCC::CCatalogFolder&) override { return true; }
    bool renameNode(const std::string&, PCC::CCatalogNode&, const std::string&) override { return true; }
    bool discardContent(PCC::CCatalogEntry& entry) override;
    bool commit() override;
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> makeReader(const PCC::CCatalogEntry& entry) override;
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> makeWriter(const PCC::CCatalogEntry& entry) override;

private:
    void takeContentSizes(const PCC::CCatalogFolder& folder);
    void load();
    std::string catalogFile() const { return m_folder + "/" + kCatalogFile; }
    std::string contentOf(const PCC::CCatalogEntry& entry) const;

    const std::string m_folder;  // below the data root
    const std::filesystem::path m_absoluteFolder;
    const std::uint64_t m_userSpace;
};

}  // namespace PLA
