// Stored sewing programs for the tests of setup's reset: the catalogue and content files of a
// persistence device ("Personal", "MyCombination") written into a data root before the devices
// are made, and the content files a device's folder holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/PLA/CDeviceCatalogFile.h"
#include "persistence/PLA/CPersistenceDevice.h"
#include "serialisation/BTI/CByteArray.h"
#include "support/FileAccessTesting.h"

namespace stored_programs {

// One stored entry: its name, folder ("" for the top) and whether it has a thumbnail.
struct Stored {
    const char* name;
    const char* folder;
    bool thumbnail;
};

inline void store(const std::filesystem::path& root, const std::string& device, const std::vector<Stored>& entries)
{
    const std::filesystem::path folder = root / "PLA" / device;
    std::filesystem::create_directories(folder);
    PCC::CCatalogFolder top(device);
    std::uint16_t id = 1;
    for (const Stored& stored : entries) {
        PCC::CCatalogFolder* parent = &top;
        if (*stored.folder != '\0') {
            PCC::CCatalogFolder::CNodePtr found = top.findChild(stored.folder);
            if (found.isNull()) {
                auto* sub = new PCC::CCatalogFolder(stored.folder);
                sub->setObjectId(id++);
                found = PCC::CCatalogFolder::CNodePtr(sub);
                top.addChild(found);
            }
            parent = static_cast<PCC::CCatalogFolder*>(found.get());
        }
        auto* entry = new PCC::CCatalogEntry(stored.name);
        entry->setObjectId(id);
        if (stored.thumbnail) {
            entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(44, new PARI::CVariant(BTI::CByteArray(4)))));
        }
        parent->addChild(PCC::CCatalogFolder::CNodePtr(entry));
        testing_support::writeFile(folder / (std::to_string(id) + ".dat"), "program");
        ++id;
    }
    testing_support::writeFile(folder / PLA::CPersistenceDevice::kCatalogFile, PLA::CDeviceCatalogFile::encode(top, id));
}

// The content files left in the device's folder.
inline std::set<std::string> contents(const std::filesystem::path& root, const std::string& device)
{
    std::set<std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(root / "PLA" / device)) {
        if (file.path().filename() != PLA::CPersistenceDevice::kCatalogFile) files.insert(file.path().filename().string());
    }
    return files;
}

}  // namespace stored_programs
