// The folder devices of the memory card: a logic device that mirrors a folder below the data
// root, refreshed from the disk each time its catalogue is opened (nodes that stay keep their
// object ids; new ones get the next ids). Hidden files (a leading dot), symbolic links and
// files the device's filter does not admit are not listed. An entry is a file: creating it
// only takes the name (the file appears when a writer has put its content in place whole, so
// a store cut short leaves no empty file), a writer replaces it, discarding its content
// deletes it; an entry's size
// is that of its file when the catalogue was last opened. Free and total
// space are both the free space of the file system. Property 78 (read-only) tells whether the
// file or folder may be written.
//
// createDevices makes and registers the six devices, creating their folders when missing:
// "PC_CARD", "PC_CARD/Backup", "EBY_PC_CARD" (designs: .exp and .dst only) and
// "STITCH_PC_CARD", each the folder of its name, and the embroidery user designs
// "EmbroideryUserDesigns" (folder "EmbroideryUserDesigns") with its "MyDesign" (folder
// "EmbroideryUserDesigns/MyDesign"), both designs only.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "persistence/SDD/CCatalogDevice.h"

namespace SDDI {
class IDeviceMGR;
}

namespace SDDWin32 {

class IFileFilter;

class CWin32FsDevice : public SDD::CCatalogDevice {
public:
    // folder: below the data root (matched ignoring case when the exact name is missing); the
    // filter (none: every file) must outlive the device.
    CWin32FsDevice(std::string name, const std::string& folder, const std::filesystem::path& dataRoot,
                   const IFileFilter* filter, OXF::OMThread* thread);
    ~CWin32FsDevice() override;

    // On the installed device manager, for the data root of the installed file access; nothing
    // when either is missing.
    static void createDevices();
    static void createDevices(SDDI::IDeviceMGR& manager, const std::filesystem::path& dataRoot);
    // Unregisters the devices made by createDevices and lets them go.
    static void destroyDevices();

    double getFreeSpace() override;
    double getTotalSpace() override { return getFreeSpace(); }

protected:
    void refresh() override;
    bool admitsEntryName(const std::string& name) const override;
    bool storeEntry(const PCC::CCatalogFolder& parent, PCC::CCatalogEntry& entry) override;
    bool storeFolder(const PCC::CCatalogFolder& parent, PCC::CCatalogFolder& folder) override;
    bool eraseEntry(const std::string& path, PCC::CCatalogEntry& entry) override;
    bool eraseFolder(const std::string& path, PCC::CCatalogFolder& folder) override;
    bool renameNode(const std::string& oldPath, PCC::CCatalogNode& node, const std::string& newName) override;
    bool discardContent(PCC::CCatalogEntry& entry) override;
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> makeReader(const PCC::CCatalogEntry& entry) override;
    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> makeWriter(const PCC::CCatalogEntry& entry) override;

private:
    // The file-system path of a path of names below the device's folder.
    std::filesystem::path onDisk(const std::string& path) const;
    // The path of a child of the folder that is not in it yet.
    static std::string childPath(const PCC::CCatalogFolder& folder, const std::string& name);
    void mirror(PCC::CCatalogFolder& folder, const std::filesystem::path& directory);
    static void markReadOnly(PCC::CCatalogNode& node, const std::filesystem::path& file);

    // Entries made through the device whose file has not been written yet.
    std::set<const PCC::CCatalogNode*> m_unwritten;
    std::filesystem::path m_folder;      // absolute
    std::string m_relativeFolder;        // below the data root, with "/"
    const IFileFilter* m_filter;
};

}  // namespace SDDWin32
