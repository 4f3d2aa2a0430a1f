// The read-only storage devices of the stitch categories ("Practical", "Decorative", "KMT", ...,
// "PatternFamilies", "Utility"): each mirrors the folder "SEW/<device>" of the data root,
// described by its index "catalog.txt" there, one line per node:
//
//     # a comment
//     folder NAME                     a sub-folder; the lines up to "end" go into it
//     end
//     entry FILE ID=VALUE ...         an entry: the file FILE of the folder, with properties
//
// A property value is "true" or "false" (a flag), a whole number, a real number (with a "."),
// "@FILE" (the picture file FILE of the folder, a single name, as a thumbnail: "bmp" and the
// file's bytes) or a text.
// Every entry gets its object id as property 45 and, unless given, its place in its folder
// (from 1) as property 195. A missing folder or index gives an empty device; a line that does
// not read is traced and skipped. An entry's content is its file, read as it is.
#pragma once

#include <filesystem>
#include <string>

#include "persistence/SDD/CCatalogDevice.h"

namespace SDDI {
class IDeviceMGR;
}

namespace UICSew {

class CSewStitchDevice : public SDD::CCatalogDevice {
public:
    static constexpr const char* kIndexFile = "catalog.txt";

    CSewStitchDevice(std::string name, std::string folder, const std::filesystem::path& dataRoot, OXF::OMThread* thread);
    ~CSewStitchDevice() override;

    // Reads the index text into the tree; false (traced) for a line that does not read.
    bool loadIndex(const std::string& text);

    // Makes and registers the devices on the installed device manager and file access.
    static void createDevices();
    static void createDevices(SDDI::IDeviceMGR& manager, const std::filesystem::path& dataRoot);
    static void destroyDevices();

protected:
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> makeReader(const PCC::CCatalogEntry& entry) override;

private:
    const std::string m_folder;
    const std::filesystem::path m_dataRoot;
};

}  // namespace UICSew
