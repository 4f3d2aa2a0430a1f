/*
 * Serves the members of a zip archive through minizip, whose file callbacks are mapped onto an
 * FSAI::IReader. The public queries take m_lock and call load(), which does its work only while
 * m_zip is null: it opens the archive, builds the sorted entry table and unpacks each kept entry
 * once as a test. Look-ups then search that table, and openEntry unpacks the member again into a
 * buffer of its own. The cache at the end holds one count on each container it hands out by path;
 * where both locks are needed, the cache's lock is taken before the container's.
 */
#include "persistence/FSAWin32/CZipFileContainer.h"

#include <unzip.h>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <string>

#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/CMemoryReader.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAWin32/TraceChannel.h"

namespace FSAWin32 {

namespace {

// Whether an archive that does not read is to be said: once per archive as long as it keeps
// its size (every picture of a damaged picture archive asks for it again).
bool firstReportOf(const std::string& path, std::int32_t size)
{
    static std::mutex lock;
    // Allocated and not freed, so that it can still be used while static objects are destroyed at
    // exit.
    static auto* reported = new std::map<std::string, std::int32_t>;
    std::lock_guard guard(lock);
    // A first failure at size 1000 is inserted and reported; a second at 1000 is silent; one at
    // 1200 replaces the stored size and is reported again.
    const auto [it, added] = reported->try_emplace(path, size);
    if (added) return true;
    if (it->second == size) return false;
    it->second = size;
    return true;
}

// The unzip file functions over an FSAI::IReader (the opaque pointer).
FSAI::IReader* readerOf(voidpf stream)
{
    return static_cast<FSAI::IReader*>(stream);
}

// The reader passed as the opaque pointer becomes the stream of the other callbacks. The file name
// is ignored because load() has already opened the archive.
voidpf ZCALLBACK openArchive(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK readArchive(voidpf, voidpf stream, void* buffer, uLong size)
{
    // The reader counts in signed 32-bit values, so a larger request is cut to 2147483647 bytes
    // before the cast, which could otherwise turn it negative.
    const uLong limit = static_cast<uLong>(std::numeric_limits<std::int32_t>::max());
    const std::int32_t n = readerOf(stream)->read(buffer, static_cast<std::int32_t>(std::min(size, limit)));
    return static_cast<uLong>(n);
}

// The callback table has a slot for writing; an archive is only read here, so it reports zero
// bytes written.
uLong ZCALLBACK writeArchive(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellArchive(voidpf, voidpf stream)
{
    const std::int32_t position = readerOf(stream)->getPosition();
    return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

long ZCALLBACK seekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    // The offset is unsigned and 64 bits wide while the reader takes a signed 32-bit one. A larger
    // offset is refused, since the cast would send the seek to another place.
    if (offset > static_cast<ZPOS64_T>(std::numeric_limits<std::int32_t>::max())) return -1;
    std::int32_t from;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: from = FSAI::kFromStart; break;
    case ZLIB_FILEFUNC_SEEK_CUR: from = FSAI::kFromCurrent; break;
    case ZLIB_FILEFUNC_SEEK_END: from = FSAI::kFromEnd; break;
    default: return -1;
    }
    return readerOf(stream)->seek(static_cast<std::int32_t>(offset), from) ? 0 : -1;
}

// Closes nothing: the container holds the count on the reader, and unload() gives it back after
// unzClose.
int ZCALLBACK closeArchive(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK archiveError(voidpf, voidpf stream)
{
    return readerOf(stream)->isGood() ? 0 : 1;
}

// Entry names, asked names and cache keys all pass through here, so that comparing them byte by
// byte ignores case.
std::string lowered(std::string text)
{
    UTIL::toLower(text);
    return text;
}

constexpr std::uint32_t kEncrypted = 1;
constexpr std::uint32_t kStored = 0;

}  // namespace

CZipFileContainer::CZipFileContainer(std::string archivePath) : m_archivePath(std::move(archivePath)) {}

CZipFileContainer::~CZipFileContainer()
{
    // Taken without m_lock: by the time the destructor runs, no other thread may still be using
    // the object.
    unload();
}

bool CZipFileContainer::isOpen()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Not a passive query: it loads the archive when that has not happened yet, or again after
    // close().
    return load();
}

void CZipFileContainer::close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    unload();
}

void CZipFileContainer::unload()
{
    // The unzip handle reads through m_archive, so it is closed before the reader's count is
    // released. Both pointers may be null, as after a failed open or a second close().
    if (m_zip != nullptr) unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
    if (m_archive != nullptr) m_archive->release();
    m_archive = nullptr;
    m_entries.clear();
}

bool CZipFileContainer::load()
{
    // m_zip doubles as the loaded mark. Each failure below leaves it null, so the next call tries
    // the archive again.
    if (m_zip != nullptr) return true;
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "zip archive without file access: ", m_archivePath);
        return false;
    }
    FSAI::IReader* archive = files->openReader(m_archivePath);
    if (archive == nullptr) return false;
    archive->addRef();
    if (!archive->isGood()) {
        archive->release();
        return false;
    }
    // The size is measured only to let firstReportOf tell a changed archive from one already
    // reported.
    archive->seek(0, FSAI::kFromEnd);
    const std::int32_t size = archive->getPosition();
    archive->seek(0, FSAI::kFromStart);
    zlib_filefunc64_def functions{openArchive, readArchive, writeArchive, tellArchive,
                                  seekArchive, closeArchive, archiveError, archive};
    // The path reaches only openArchive, which ignores it. minizip copies the function table, so
    // the local one may go out of scope.
    unzFile zip = unzOpen2_64(m_archivePath.c_str(), &functions);
    // Both members are set before the check, so that unload() can release the reader when the open
    // failed.
    m_archive = archive;
    m_zip = zip;
    if (zip == nullptr) {
        unload();
        if (firstReportOf(m_archivePath, size)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "not a readable zip archive: ", m_archivePath);
        }
        return false;
    }

    unz_global_info64 global{};
    int status = unzGetGlobalInfo64(zip, &global);
    std::vector<CEntry> entries;
    // A zip header stores the name length in 16 bits, at most 65535, so the longest name fits with
    // its terminator.
    std::vector<char> name(65536);
    if (status == UNZ_OK && global.number_entry > 0) status = unzGoToFirstFile(zip);
    else if (status == UNZ_OK) status = UNZ_END_OF_LIST_OF_FILE;
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        unz64_file_pos position{};
        status = unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0);
        if (status == UNZ_OK) status = unzGetFilePos64(zip, &position);
        if (status != UNZ_OK) break;
        const std::string member(name.data(), std::min<std::size_t>(info.size_filename, name.size()));
        if (member.empty() || member.back() == '/') {
            // a folder entry: nothing to read
        } else if (member.size() > kMaxNameLength) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                      "zip member name too long, member left out: ", m_archivePath, "|", member);
        } else if (info.uncompressed_size > kMaxEntrySize) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                      "zip member too large, member left out: ", m_archivePath, "|", member);
        } else {
            // The directory position is kept so that unpack() can jump to the member without
            // walking the directory. The size fits 32 bits because larger ones were turned away
            // above.
            entries.push_back({lowered(member), position.pos_in_zip_directory, position.num_of_file,
                               static_cast<std::uint32_t>(info.uncompressed_size),
                               static_cast<std::uint32_t>(info.flag),
                               static_cast<std::uint32_t>(info.compression_method)});
        }
        status = unzGoToNextFile(zip);
    }
    // Only the end-of-list status means that the whole directory was read. After any other status
    // the partial list is dropped, not served.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        unload();
        if (firstReportOf(m_archivePath, size)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "damaged zip directory: ", m_archivePath);
        }
        return false;
    }
    // Stable, so that among equal lowered names the one first in the directory stays first and is
    // the one kept. find() also needs this order for its binary search.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CEntry& a, const CEntry& b) { return a.name < b.name; });
    // The index stays put after an erase, so longer runs are caught too: for a, a, a, b it erases
    // twice at index 1, then compares b with a and moves on.
    for (std::size_t i = 1; i < entries.size();) {
        if (entries[i].name != entries[i - 1].name) {
            ++i;
            continue;
        }
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "zip member name repeated, later member left out: ", m_archivePath, "|", entries[i].name);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Each member is checked once, at the first use of the archive: a damaged one is named
    // then and left out, whether it is asked for or not.
    std::string bytes;
    // Needs m_zip to be set already. The first use thus costs a full decompression of the archive,
    // one member at a time into the same buffer.
    std::erase_if(entries, [&](const CEntry& entry) { return !unpack(entry, bytes); });
    m_entries = std::move(entries);
    return true;
}

const CZipFileContainer::CEntry* CZipFileContainer::find(const std::string& name) const
{
    const std::string key = lowered(name);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const CEntry& e, const std::string& k) { return e.name < k; });
    // lower_bound gives the first name not less than the key, so equality must still be checked.
    // The pointer leads into m_entries and holds only until unload(), so callers use it under
    // m_lock.
    return it != m_entries.end() && it->name == key ? &*it : nullptr;
}

std::uint32_t CZipFileContainer::getEntrySize(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!load()) return 0;
    const CEntry* entry = find(name);
    // Zero stands for an empty member as well as for a missing one or an archive that does not
    // load.
    return entry ? entry->size : 0;
}

MMU::CRcPtr<FSAI::IFileEnumerator> CZipFileContainer::enumerateEntries(const std::string& pattern)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!load()) return {};
    std::vector<std::string> names;
    for (const CEntry& entry : m_entries) {
        if (FSAI::matchesPattern(pattern, entry.name)) names.push_back(entry.name);
    }
    // The names are copied, so the enumerator does not depend on the table after the lock is
    // released.
    return MMU::CRcPtr<FSAI::IFileEnumerator>(new FSAI::CNameListEnumerator(std::move(names)));
}

MMU::CRcPtr<FSAI::IReader> CZipFileContainer::openEntry(const std::string& name)
{
    std::string bytes;
    {
        // The lock covers the unpacking too, because the unzip handle has a single current member
        // that another thread would move. The reader is then built from the local bytes without
        // the lock.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!load()) return {};
        const CEntry* entry = find(name);
        if (entry == nullptr || !unpack(*entry, bytes)) return {};
    }
    return MMU::CRcPtr<FSAI::IReader>(new FSAI::CMemoryReader(std::move(bytes)));
}

bool CZipFileContainer::unpack(const CEntry& entry, std::string& bytes)
{
    const char* fault = nullptr;
    unzFile zip = static_cast<unzFile>(m_zip);
    unz64_file_pos position{entry.directoryOffset, entry.fileNumber};
    if ((entry.flags & kEncrypted) != 0) {
        fault = "is encrypted";
    } else if (entry.method != kStored && entry.method != Z_DEFLATED) {
        fault = "uses an unknown compression method";
    } else if (unzGoToFilePos64(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
        fault = "cannot be opened";
    } else {
        bytes.resize(entry.size);
        std::size_t got = 0;
        // Starts at 1 to enter the loop. An empty member skips the loop and still passes the
        // length check below.
        int n = 1;
        while (got < bytes.size() && n > 0) {
            // At most 1 MiB a call: a member of 2.5 MiB takes reads of 1, 1 and 0.5 MiB if each is
            // filled. A result of zero or less ends the loop early.
            const std::size_t chunk = std::min<std::size_t>(bytes.size() - got, 1u << 20);
            n = unzReadCurrentFile(zip, bytes.data() + got, static_cast<unsigned>(chunk));
            if (n > 0) got += static_cast<std::size_t>(n);
        }
        // minizip reports a CRC mismatch on closing, and only once the member was read to its end,
        // so a short read is judged first.
        const int closed = unzCloseCurrentFile(zip);
        if (n < 0 || got != bytes.size()) {
            fault = "is damaged";
        } else if (closed == UNZ_CRCERROR) {
            fault = "fails its CRC check";
        } else if (closed != UNZ_OK) {
            fault = "is damaged";
        }
    }
    if (fault == nullptr) return true;
    // Drops partial data, and what the caller's buffer still held from an earlier member.
    bytes.clear();
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "zip member ", fault, ": ",
              m_archivePath, "|", entry.name);
    return false;
}

namespace {

// The containers handed out by the kind "zip", one per archive path, each counted once
// by the cache. The cache is never destroyed: counts go through the OS service, which
// may be gone when the process exits.
struct CZipCache {
    std::mutex lock;
    std::map<std::string, CZipFileContainer*> containers;
};

CZipCache& zipCache()
{
    static CZipCache* cache = new CZipCache;
    return *cache;
}

// One key for the spellings of one archive path.
std::string cacheKey(const std::string& archivePath)
{
    // "V:\Data\Pics.zip", "v:/data/pics.zip" and "data/pics.zip" all give "data/pics.zip".
    // Lowering comes first, so one prefix test serves both spellings of the drive.
    std::string key = lowered(FSAI::IAbstractFactory::toForwardSlashes(archivePath));
    if (key.starts_with("v:")) key.erase(0, 2);
    key.erase(0, key.find_first_not_of('/'));
    return key;
}

MMU::CRcPtr<SERI::IFileContainer> createZipContainer(const std::string& archivePath)
{
    CZipCache& cache = zipCache();
    // Held through the load, so two threads asking for the same new archive get one container;
    // requests for other archives wait meanwhile.
    std::lock_guard<std::mutex> guard(cache.lock);
    const std::string key = cacheKey(archivePath);
    if (auto it = cache.containers.find(key); it != cache.containers.end())
        return MMU::CRcPtr<SERI::IFileContainer>(it->second);
    auto* zip = new CZipFileContainer(archivePath);
    // Wrapped before isOpen(), so that the early return for a failed load also frees the
    // container.
    MMU::CRcPtr<SERI::IFileContainer> container(zip);
    if (!zip->isOpen()) return {};  // not cached: the archive may appear or be mended later
    // The cache's own count, given back in releaseZipContainer.
    zip->addRef();
    cache.containers[key] = zip;
    return container;
}

void releaseZipContainer(const std::string& archivePath)
{
    std::vector<CZipFileContainer*> released;
    {
        CZipCache& cache = zipCache();
        std::lock_guard<std::mutex> guard(cache.lock);
        // An empty path means all cached containers.
        if (archivePath.empty()) {
            for (auto& [key, container] : cache.containers) released.push_back(container);
            cache.containers.clear();
        } else if (auto it = cache.containers.find(cacheKey(archivePath)); it != cache.containers.end()) {
            released.push_back(it->second);
            cache.containers.erase(it);
        }
    }
    // Closed outside the cache's lock, as close() may wait for a member being unpacked. Someone
    // who still holds the container can go on using it: its next query loads the archive again.
    for (CZipFileContainer* container : released) {
        container->close();
        container->release();
    }
}

}  // namespace

void CZipFileContainer::registerContainerType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        SERI::IFileContainer::CFactory::getInstance().registerContainerType("zip", &createZipContainer,
                                                                            &releaseZipContainer);
    });
}

}  // namespace FSAWin32
