// The content handles of a persistence device's entries: the content is one file per entry
// ("<object id>.dat" in the device's folder) holding the binary object stream of the object
// written (class name, id, version, attributes), or, for a plain serialisable, the bytes it
// wrote. A reader hands an object the stored id and version before the stored attributes,
// whatever class name was stored. A writer replaces the file whole and refuses content that
// would not fit into the device's user space.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "persistence/SDDI/CDeviceCatalogReader.h"

namespace PLA {

class CObjectEntryReader : public SDDI::CDeviceCatalogReader {
public:
    static constexpr std::size_t kMaxContent = 16u << 20;

    // file: below the data root.
    explicit CObjectEntryReader(std::string file) : m_file(std::move(file)) {}
    bool read(SERI::ISerializable& target) override;

private:
    std::string m_file;
};

class CObjectEntryWriter : public SDDI::CDeviceCatalogWriter {
public:
    // file: below the data root; folder: the device's folder on disk, whose ".dat" files
    // together may hold at most userSpace bytes.
    CObjectEntryWriter(std::string file, std::filesystem::path folder, std::uint64_t userSpace)
        : m_file(std::move(file)), m_folder(std::move(folder)), m_userSpace(userSpace)
    {
    }
    bool write(SERI::ISerializable& source) override;

    // The bytes of the ".dat" files in the folder, without the one named.
    static std::uint64_t usedBytes(const std::filesystem::path& folder, const std::string& except = {});

private:
    std::string m_file;
    std::filesystem::path m_folder;
    std::uint64_t m_userSpace;
};

}  // namespace PLA
