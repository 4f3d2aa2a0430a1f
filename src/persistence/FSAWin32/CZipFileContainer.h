// The file container of a zip archive (kind "zip"), read through the file-access
// factory, so a bare archive name is a file of the data root. Members may be stored or
// deflated; a member is unpacked whole into memory and its CRC checked before a reader
// is handed out. Member names are kept in lower case and sorted, and look-ups lower the
// asked name, so they ignore case. The directory is loaded on first use; members the
// container cannot serve (names of 128 characters or more, sizes above kMaxEntrySize) are
// left out with a Warning. A container may be used from several threads.
//
// registerContainerType registers the kind "zip" with IFileContainer::CFactory: its
// creator caches one container per archive path, its releaser closes and forgets them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "serialisation/SERI/IFileContainer.h"

namespace FSAWin32 {

class CZipFileContainer : public SERI::IFileContainer {
public:
    static constexpr std::size_t kMaxNameLength = 127;
    static constexpr std::uint32_t kMaxEntrySize = 64u * 1024 * 1024;

    explicit CZipFileContainer(std::string archivePath);
    ~CZipFileContainer() override;
    CZipFileContainer(const CZipFileContainer&) = delete;
    CZipFileContainer& operator=(const CZipFileContainer&) = delete;

    using IFileContainer::enumerateEntries;
    void close() override;
    std::uint32_t getEntrySize(const std::string& name) override;
    // In the container's order: sorted lower-case names.
    MMU::CRcPtr<FSAI::IFileEnumerator> enumerateEntries(const std::string& pattern) override;
    // Empty also when the member cannot be unpacked or fails its CRC check (traced).
    MMU::CRcPtr<FSAI::IReader> openEntry(const std::string& name) override;
    bool isOpen() override;

    // Registers the kind "zip" once per process; later calls do nothing.
    static void registerContainerType();

private:
    struct CEntry {
        std::string name;  // lower case
        std::uint64_t directoryOffset;
        std::uint64_t fileNumber;
        std::uint32_t size;
        std::uint32_t flags;
        std::uint32_t method;
    };

    bool load();    // under m_lock
    void unload();  // under m_lock
    const CEntry* find(const std::string& name) const;
    bool unpack(const CEntry& entry, std::string& bytes);

    std::mutex m_lock;
    const std::string m_archivePath;
    FSAI::IReader* m_archive = nullptr;  // counted by this container while loaded
    void* m_zip = nullptr;               // the unzip handle while loaded
    std::vector<CEntry> m_entries;       // sorted by name
};

}  // namespace FSAWin32
