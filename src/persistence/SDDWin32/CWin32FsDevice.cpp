/*
 * Presents directories of the data root as storage devices whose catalogue mirrors the disk.
 * refresh brings the node tree in line with the directory through mirror, while the store, erase
 * and rename methods make or check one change on disk and report whether it worked. A new entry
 * has no file yet: storeEntry notes it in m_unwritten, the writer from makeWriter creates the
 * file, and the next refresh that finds the file drops the note. Readers and writers take paths
 * relative to the data root; the other operations use the resolved folder.
 */
#include "persistence/SDDWin32/CWin32FsDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <system_error>
#include <vector>

#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAWin32/CPathResolver.h"
#include "persistence/SDD/TraceChannel.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "persistence/SDDWin32/CFSExpFileFilter.h"
#include "persistence/SDDWin32/CFileEntryContent.h"

namespace fs = std::filesystem;

namespace SDDWin32 {

namespace {

SDD::CRegisteredDevices& madeDevices()
{
    static SDD::CRegisteredDevices devices;
    return devices;
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    std::string la = a, lb = b;
    UTIL::toLower(la);
    UTIL::toLower(lb);
    // Names that differ only in case fall back to byte order, so "A" and "a" still have a fixed
    // order and the comparison stays valid for std::sort.
    return la != lb ? la < lb : a < b;
}

// The folder below the root, resolved ignoring case; the path as given when it is refused.
fs::path resolvedFolder(const fs::path& dataRoot, const std::string& folder)
{
    fs::path resolved;
    return FSAWin32::CPathResolver(dataRoot).resolve(folder, resolved) ? resolved : dataRoot / folder;
}

bool removedOrMissing(int result)
{
    // errno belongs to the call whose result is passed in, so nothing that may change it can come
    // between. A missing file counts as removed, because an unwritten entry has none.
    return result == 0 || errno == ENOENT;
}

}  // namespace

CWin32FsDevice::CWin32FsDevice(std::string name, const std::string& folder, const fs::path& dataRoot,
                               const IFileFilter* filter, OXF::OMThread* thread)
    : CCatalogDevice(std::move(name), thread), m_folder(resolvedFolder(dataRoot, folder)), m_filter(filter)
{
    std::error_code ec;
    m_relativeFolder = fs::relative(m_folder, dataRoot, ec).generic_string();
    // Falls back to the folder as given when the path cannot be made relative or would lead out of
    // the data root.
    if (ec || m_relativeFolder.empty() || m_relativeFolder.rfind("..", 0) == 0) m_relativeFolder = folder;
}

CWin32FsDevice::~CWin32FsDevice()
{
    // Has to happen in this destructor: once it is left, the members and overrides that a request
    // uses are gone.
    endRequests();
}

void CWin32FsDevice::createDevices()
{
    SDD::CRegisteredDevices::createWithInstalled(&createDevices);
}

void CWin32FsDevice::createDevices(SDDI::IDeviceMGR& manager, const fs::path& dataRoot)
{
    // Static because the devices keep a plain pointer to it after this call returns.
    static const CFSExpFileFilter designs;
    const struct {
        const char* name;
        const char* folder;
        const IFileFilter* filter;
    } devices[] = {{"PC_CARD", "PC_CARD", nullptr},
                   {"PC_CARD/Backup", "PC_CARD/Backup", nullptr},
                   {"EBY_PC_CARD", "EBY_PC_CARD", &designs},
                   {"STITCH_PC_CARD", "STITCH_PC_CARD", nullptr},
                   {"EmbroideryUserDesigns", "EmbroideryUserDesigns", &designs},
                   {"MyDesign", "EmbroideryUserDesigns/MyDesign", &designs}};
    // Some folders lie inside others, so a file in PC_CARD/Backup shows up in two devices. A
    // folder that cannot be made is traced, and its device is registered all the same.
    for (const auto& made : devices) {
        const fs::path folder = resolvedFolder(dataRoot, made.folder);
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            QEL_TRACE(SDD::traceChannel(), ec ? TCSI::Level::Error : TCSI::Level::Info, TCSI::Category::Default,
                      ec ? "the folder of the device could not be made: " : "the folder of the device is made: ",
                      folder.string());
        }
        auto* device = new CWin32FsDevice(made.name, made.folder, dataRoot, made.filter, manager.getManagerThread());
        madeDevices().add(manager, device);
    }
}

void CWin32FsDevice::destroyDevices()
{
    madeDevices().removeAll();
}

double CWin32FsDevice::getFreeSpace()
{
    std::error_code ec;
    const fs::space_info space = fs::space(m_folder, ec);
    return ec ? -1 : static_cast<double>(space.available);
}

fs::path CWin32FsDevice::onDisk(const std::string& path) const
{
    // Appending an empty path would leave a trailing separator, so the device's root is returned
    // as it is.
    return path.empty() ? m_folder : m_folder / path;
}

std::string CWin32FsDevice::childPath(const PCC::CCatalogFolder& folder, const std::string& name)
{
    const std::string parent = pathOf(folder);
    return parent.empty() ? name : parent + "/" + name;
}

void CWin32FsDevice::markReadOnly(PCC::CCatalogNode& node, const fs::path& file)
{
    // access() also fails for a file that does not exist, which would mark an unwritten entry
    // read-only; callers therefore pass its folder or skip it.
    const bool readOnly = ::access(file.c_str(), W_OK) != 0;
    if (node.hasProperty(PCC::kNodeReadOnly) && node.isReadOnly() == readOnly) return;
    node.setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(PCC::kNodeReadOnly, new PARI::CVariant(readOnly))));
}

void CWin32FsDevice::refresh()
{
    // mirror marks only the children of the folder it is given, so the root is marked here.
    markReadOnly(*root().get(), m_folder);
    mirror(*root().get(), m_folder);
}

// Works in steps: list the directory, drop nodes that are gone, add new ones, then update the
// children and descend. Nodes still on disk are kept with their object ids. With nodes "a" and "b"
// and files "b" and "c", "a" is removed, "b" stays and is struck from found, and "c" is left there
// to be added.
void CWin32FsDevice::mirror(PCC::CCatalogFolder& folder, const fs::path& directory)
{
    std::map<std::string, bool> found;  // name, whether it is a folder
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        const fs::file_status status = it->symlink_status(typeError);
        // Links are left out, so the recursion cannot follow one out of the folder or round in a
        // loop.
        if (typeError || fs::is_symlink(status)) continue;
        if (fs::is_directory(status)) {
            found[name] = true;
        } else if (fs::is_regular_file(status) && (m_filter == nullptr || m_filter->admits(name))) {
            found[name] = false;
        }
    }
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (it.hasNext()) {
        const PCC::CCatalogFolder::CNodePtr child = folder.nextChild(it);
        const auto kept = found.find(child->getName());
        // An entry from storeEntry whose file is not written yet must survive the refresh. Once
        // the file is found, the erase below makes it an ordinary entry that goes when its file
        // goes.
        if (kept == found.end() && m_unwritten.count(child.get()) != 0) continue;
        m_unwritten.erase(child.get());
        // When a file has become a folder of the same name, or the reverse, the name stays in
        // found and gets a new node below.
        if (kept == found.end() || kept->second != child->isFolder()) {
            folder.removeChild(child.get());
            if (child->isFolder()) static_cast<PCC::CCatalogFolder&>(*child.get()).clear();
        } else {
            found.erase(kept);
        }
    }
    std::vector<std::pair<std::string, bool>> added(found.begin(), found.end());
    // The map is in byte order, which puts "B" before "a"; new nodes are added ignoring case.
    std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return lessIgnoringCase(a.first, b.first); });
    for (const auto& [name, isFolder] : added) {
        PCC::CCatalogFolder::CNodePtr node(isFolder ? static_cast<PCC::CCatalogNode*>(new PCC::CCatalogFolder(name))
                                                    : new PCC::CCatalogEntry(name));
        node->setObjectId(newObjectId());
        folder.addChild(node);
    }
    it = folder.getIterator();
    while (it.hasNext()) {
        const PCC::CCatalogFolder::CNodePtr child = folder.nextChild(it);
        if (m_unwritten.count(child.get()) != 0) continue;
        const fs::path file = directory / child->getName();
        markReadOnly(*child.get(), file);
        if (child->isFolder()) {
            mirror(static_cast<PCC::CCatalogFolder&>(*child.get()), file);
        } else {
            std::error_code sizeError;
            const std::uintmax_t size = fs::file_size(file, sizeError);
            // The size is held in 32 bits: a file of 5368709120 bytes shows as 4294967295 instead
            // of wrapping to 1073741824.
            child->setSize(sizeError ? 0 : static_cast<std::uint32_t>(std::min<std::uintmax_t>(size, UINT32_MAX)));
        }
    }
}

bool CWin32FsDevice::admitsEntryName(const std::string& name) const
{
    return m_filter == nullptr || m_filter->admits(name);
}

bool CWin32FsDevice::storeEntry(const PCC::CCatalogFolder& parent, PCC::CCatalogEntry& entry)
{
    const fs::path file = onDisk(childPath(parent, entry.getName()));
    struct stat existing {};
    // Makes no file, only checks that the name is free. lstat sees a dangling link as taken too,
    // and any error other than a missing file refuses the entry.
    if (::lstat(file.c_str(), &existing) == 0 || errno != ENOENT) return false;
    // Writable when its folder is.
    markReadOnly(entry, file.parent_path());
    m_unwritten.insert(&entry);
    return true;
}

bool CWin32FsDevice::storeFolder(const PCC::CCatalogFolder& parent, PCC::CCatalogFolder& folder)
{
    const fs::path directory = onDisk(childPath(parent, folder.getName()));
    // mkdir fails on an existing name, so no separate check is needed.
    if (::mkdir(directory.c_str(), 0777) != 0) return false;
    markReadOnly(folder, directory);
    return true;
}

bool CWin32FsDevice::eraseEntry(const std::string& path, PCC::CCatalogEntry& entry)
{
    // The set holds plain addresses; one left behind could match a later node at the same place.
    m_unwritten.erase(&entry);
    return removedOrMissing(::unlink(onDisk(path).c_str()));
}

bool CWin32FsDevice::eraseFolder(const std::string& path, PCC::CCatalogFolder&)
{
    // rmdir refuses a directory that still holds files the catalogue does not show, such as those
    // the filter rejects.
    return removedOrMissing(::rmdir(onDisk(path).c_str()));
}

bool CWin32FsDevice::renameNode(const std::string& oldPath, PCC::CCatalogNode&, const std::string& newName)
{
    const fs::path from = onDisk(oldPath);
    const fs::path to = from.parent_path() / newName;
    struct stat existing {};
    // rename() would silently replace an existing file, so a taken name is refused first.
    if (::lstat(to.c_str(), &existing) == 0) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool CWin32FsDevice::discardContent(PCC::CCatalogEntry& entry)
{
    return removedOrMissing(::unlink(onDisk(pathOf(entry)).c_str()));
}

MMU::CRcPtr<SDDI::CDeviceCatalogReader> CWin32FsDevice::makeReader(const PCC::CCatalogEntry& entry)
{
    std::error_code ec;
    // An entry that was created but never written has no file, and so no reader.
    if (!fs::is_regular_file(onDisk(pathOf(entry)), ec)) return {};
    return MMU::CRcPtr<SDDI::CDeviceCatalogReader>(new CFileEntryReader(m_relativeFolder + "/" + pathOf(entry)));
}

MMU::CRcPtr<SDDI::CDeviceCatalogWriter> CWin32FsDevice::makeWriter(const PCC::CCatalogEntry& entry)
{
    // No check for the file here, since the first write creates it.
    return MMU::CRcPtr<SDDI::CDeviceCatalogWriter>(new CFileEntryWriter(m_relativeFolder + "/" + pathOf(entry)));
}

}  // namespace SDDWin32
