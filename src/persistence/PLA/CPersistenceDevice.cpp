/*
 * Backs a catalogue device with a folder holding one catalogue file and one content file per
 * entry. Construction loads the catalogue into the tree of the base class; the overrides then keep
 * files and tree in step, and commit writes the whole tree with the next object id. Contents are
 * tied to entries by object id alone, so renaming or keeping an entry in another folder of the
 * tree needs no file work.
 */
#include "persistence/PLA/CPersistenceDevice.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <vector>

#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/PLA/CDeviceCatalogFile.h"
#include "persistence/PLA/CObjectEntryContent.h"
#include "persistence/PLA/TraceChannel.h"
#include "persistence/SDDI/IDeviceMGR.h"

namespace fs = std::filesystem;

namespace PLA {

namespace {

SDD::CRegisteredDevices& madeDevices()
{
    // Built at first use and shared, so that destroyDevices reaches the same devices createDevices
    // added.
    static SDD::CRegisteredDevices devices;
    return devices;
}

}  // namespace

CPersistenceDevice::CPersistenceDevice(std::string name, std::string folder, const fs::path& dataRoot,
                                       OXF::OMThread* thread, std::uint64_t userSpace)
    : CCatalogDevice(std::move(name), thread),
      m_folder(std::move(folder)),
      m_absoluteFolder(dataRoot / m_folder),
      m_userSpace(userSpace)
{
    // Runs last because it needs both folder fields. A commit made from here is this class's own,
    // as the base part is already built.
    load();
}

CPersistenceDevice::~CPersistenceDevice()
{
    // Called here and not left to the base destructor, by which time the overrides and folder
    // fields of this class would be gone.
    endRequests();
}

void CPersistenceDevice::createDevices()
{
    // The parameter's type selects the overload that takes a manager and a data root.
    SDD::CRegisteredDevices::createWithInstalled(&createDevices);
}

void CPersistenceDevice::createDevices(SDDI::IDeviceMGR& manager, const fs::path& dataRoot)
{
    for (const char* name : {"Personal", "MyCombination"}) {
        auto* device = new CPersistenceDevice(name, std::string("PLA/") + name, dataRoot, manager.getManagerThread());
        madeDevices().add(manager, device);
    }
}

void CPersistenceDevice::destroyDevices()
{
    madeDevices().removeAll();
}

void CPersistenceDevice::load()
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    // Without file access the device stays empty and no file is made.
    if (files == nullptr) return;
    if (!files->exists(catalogFile())) {
        // A folder that holds contents but no catalogue has lost it; a new device has neither.
        std::error_code error;
        if (fs::is_directory(m_absoluteFolder, error) && !fs::is_empty(m_absoluteFolder, error)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, getName(), ": the catalogue ",
                      catalogFile(), " is missing: the device starts empty, the files of its folder stay as they are");
        }
        // The folder must exist before commit can put the catalogue into it.
        if (!files->createFolder(m_folder) || !commit()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, getName(),
                      ": the catalogue could not be made: ", catalogFile());
        }
        return;
    }
    std::string bytes;
    // Stands as the reason when the read itself fails; decode supplies its own otherwise.
    std::string reason = "it could not be read";
    std::uint16_t nextObjectId = 1;
    if (FSAI::readFileBytes(catalogFile(), bytes, CDeviceCatalogFile::kMaxFileSize) &&
        CDeviceCatalogFile::decode(bytes, *root().get(), nextObjectId, reason)) {
        // Taken over only from a catalogue that decoded, so that numbering continues where the
        // stored tree left off.
        setNextObjectId(nextObjectId);
        return;
    }
    const std::string kept = catalogFile() + ".damaged";
    // Nothing is copied when no bytes were read. The copy is needed because the next commit writes
    // the empty device's catalogue over the damaged one.
    const bool copied = !bytes.empty() && FSAI::replaceFileBytes(kept, bytes);
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, getName(), ": the catalogue ", catalogFile(),
              " is damaged (", reason, ")", copied ? "; it is kept as " + kept : std::string(), "; the device starts empty");
}

std::string CPersistenceDevice::contentOf(const PCC::CCatalogEntry& entry) const
{
    // The path is relative to the data root, as the file access takes it: id 7 in "PLA/Personal"
    // gives "PLA/Personal/7.dat".
    return m_folder + "/" + std::to_string(entry.getObjectId()) + ".dat";
}

void CPersistenceDevice::refresh()
{
    takeContentSizes(*root().get());
}

void CPersistenceDevice::takeContentSizes(const PCC::CCatalogFolder& folder)
{
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (folder.hasNext(it)) {
        const PCC::CCatalogFolder::CNodePtr node = folder.nextChild(it);
        if (node->isFolder()) {
            // The cast relies on isFolder having answered true. Folders get no size of their own
            // here.
            takeContentSizes(static_cast<const PCC::CCatalogFolder&>(*node.get()));
            continue;
        }
        std::error_code error;
        // The standard file functions need the absolute folder, so contentOf does not serve here.
        const std::uintmax_t size = fs::file_size(m_absoluteFolder / (std::to_string(node->getObjectId()) + ".dat"), error);
        // An entry without a readable file gets 0, and a size beyond 32 bits is held at the
        // maximum instead of wrapping to a small number.
        node->setSize(error ? 0 : static_cast<std::uint32_t>(std::min<std::uintmax_t>(size, UINT32_MAX)));
    }
}

double CPersistenceDevice::getFreeSpace()
{
    const std::uint64_t used = CObjectEntryWriter::usedBytes(m_absoluteFolder);
    // The comparison guards the unsigned subtraction: with 17 MiB used of 16 MiB the answer is 0,
    // not a huge number.
    return used >= m_userSpace ? 0.0 : static_cast<double>(m_userSpace - used);
}

bool CPersistenceDevice::storeEntry(const PCC::CCatalogFolder&, PCC::CCatalogEntry& entry)
{
    // Content an earlier entry of the id left behind (a process that ended in between) goes.
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    // If the old file cannot be removed the entry is refused, since a reader would otherwise take
    // the leftover for the new entry's content.
    if (files != nullptr && files->exists(contentOf(entry)) && !files->removeFile(contentOf(entry))) return false;
    entry.setProperty(MMU::CRcPtr<PARI::CParameter>(
        new PARI::CParameter(kPersistentObjectId, new PARI::CVariant(static_cast<std::int32_t>(entry.getObjectId())))));
    return true;
}

bool CPersistenceDevice::eraseEntry(const std::string&, PCC::CCatalogEntry& entry)
{
    // The result is ignored on purpose of the flow here: the entry goes even when its file stays,
    // and storeEntry removes such a leftover if the id is used again.
    discardContent(entry);
    return true;
}

bool CPersistenceDevice::discardContent(PCC::CCatalogEntry& entry)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return false;
    // A file that does not exist counts as discarded, so a repeated call succeeds.
    if (!files->exists(contentOf(entry)) || files->removeFile(contentOf(entry))) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, getName(), ": ", contentOf(entry),
              " could not be removed");
    return false;
}

bool CPersistenceDevice::commit()
{
    // The next object id is stored with the tree, so numbering survives a restart.
    if (FSAI::replaceFileBytes(catalogFile(), CDeviceCatalogFile::encode(*root().get(), getNextObjectId()))) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, getName(), ": the catalogue ",
              catalogFile(), " could not be written");
    return false;
}

MMU::CRcPtr<SDDI::CDeviceCatalogReader> CPersistenceDevice::makeReader(const PCC::CCatalogEntry& entry)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    // An entry that has no content yet gives an empty pointer, not a reader that fails later.
    if (files == nullptr || !files->exists(contentOf(entry))) return {};
    return MMU::CRcPtr<SDDI::CDeviceCatalogReader>(new CObjectEntryReader(contentOf(entry)));
}

MMU::CRcPtr<SDDI::CDeviceCatalogWriter> CPersistenceDevice::makeWriter(const PCC::CCatalogEntry& entry)
{
    // No file needs to exist, as the first write creates it. The writer gets the relative path for
    // storing and the absolute folder for adding up the space used.
    return MMU::CRcPtr<SDDI::CDeviceCatalogWriter>(new CObjectEntryWriter(contentOf(entry), m_absoluteFolder, m_userSpace));
}

}  // namespace PLA
