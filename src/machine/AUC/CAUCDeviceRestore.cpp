/*
 * Empties a device's folder tree and fills it again from the backup's catalogues. Both tasks move
 * one entry at a time and let the device's answer start the next step. For a restored entry the
 * path is restoreNext, onReceiveEntry, onReceiveWriter and back to restoreNext, with m_inHand
 * telling the answers which record they serve. Sub-folders wait in the pending list until the
 * current folder is done. The changed object ids pile up over the whole restore until
 * requestObjectIdPatch hands them over.
 */
#include "machine/AUC/CAUCDeviceRestore.h"

#include "framework/TCSI/Assertion.h"
#include "machine/AUC/AUCEvents.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCEntry.h"
#include "machine/AUC/CAUCEntryData.h"
#include "machine/AUC/IAUCTaskResult.h"
#include "machine/AUC/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "persistence/PLAI/IStorageHandler.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "persistence/SDDI/CEntryProperties.h"

namespace AUC {

namespace {

using TCSI::Category::Default;

// Takes the answers nobody waits for (a folder's changed properties).
class CDummyClientCB final : public SDDI::ILogicDeviceClientCB {
public:
    void logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>&) override {}
    void logicDeviceError() override {}
    void logicDeviceReceiveEntryName(const std::string&) override {}
    void logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>&) override {}
    void logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>&) override {}
    void logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>&) override {}
    void logicDeviceSuccess() override {}
};

CDummyClientCB& dummyClient()
{
    // A function-local static outlives the single tasks, so an answer that comes after a task has
    // ended still finds its client.
    static CDummyClientCB client;
    return client;
}

// A missing parameter, a missing value and a value that is not scalar all read as 0.
std::int32_t longOf(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    if (parameter.isNull()) return 0;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isScalar() ? value->getLong() : 0;
}

// The text after the first "::" of a stored device name; empty when there is none.
std::string patternOf(const std::string& deviceName)
{
    // In "Personal::12" the mark is at 8 and the text from 10 on, "12", is returned. A further
    // "::" stays part of the result.
    const std::size_t mark = deviceName.find("::");
    return mark == std::string::npos ? std::string() : deviceName.substr(mark + 2);
}

}  // namespace

// Erase.

void CAUCDeviceErase::onReceiveFolder(const FolderPtr& folder)
{
    folder->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
}

void CAUCDeviceErase::visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    enterOrPend(folder);
    postNextChild();
}

void CAUCDeviceErase::onGetNextChild()
{
    // Entries of the current folder come first, then the pending folders; success is reported only
    // when both have run out.
    const MMU::CRcPtrConst<PCC::CCatalogNode> child = nextChild();
    if (!child.isNull()) {
        child->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
    } else if (takePendingFolder()) {
        postNextChild();
    } else {
        reportSucceeded();
    }
}

void CAUCDeviceErase::visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "visitEntry( '", entry->getName(), "');");
    m_currentEntry = entry;
    // The walk stops here until logicDeviceSuccess posts the next child, so deletions do not
    // overlap.
    m_device->deleteEntry(entry->getName(), m_currentFolder.get(), this);
}

void CAUCDeviceErase::logicDeviceSuccess()
{
    postNextChild();
}

// Restore.

CAUCDeviceRestore::CAUCDeviceRestore(OXF::OMThread* thread, std::uint32_t maxEntries) : CAUCDevice(thread, maxEntries)
{
    dummyClient();
}

void CAUCDeviceRestore::onReceiveFolder(const FolderPtr& folder)
{
    QEL_ASSERT(!folder.isNull());
    m_currentFolder = folder.get();
    restoreFolder();
}

void CAUCDeviceRestore::restoreFolder()
{
    const std::string folderName = m_currentFolder->getName();
    // One catalogue that fails the check ends the whole task; the folder is not skipped.
    if (!checkCatalog()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "CAUCDeviceRestore: could not load file: ", folderName,
                  ".xml/.bin");
        clearEntries();
        reportFailed(IAUCTaskResult::eInvalidFiles);
        return;
    }
    // checkCatalog has just read the catalogue, so m_deviceName now holds the stored name, with
    // the pattern id if the folder had one.
    const std::string pattern = patternOf(m_deviceName);
    if (!pattern.empty() && !m_verifyOnly) {
        // Starts from a copy of the folder's present properties, so the set handed to the device
        // holds them along with the pattern id.
        SDDI::ILogicDevice::CPropertiesPtr properties(new SDDI::CEntryProperties(m_currentFolder->getProperties()));
        properties->add(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kPatternId, new PARI::CVariant(pattern))));
        m_device->changeCatalogFolder(m_currentFolder.get(), properties, &dummyClient());
    }
    m_next = 0;
    // This pass only gathers sub-folders, since visitEntry does nothing. It ends before the first
    // entry is created, because creating entries changes the folder being iterated.
    PCC::CCatalogFolder::CIterator children = m_currentFolder->getIterator(-1);
    while (children.hasNext()) m_currentFolder->nextChild(children)->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
    if (m_verifyOnly) {
        folderDone();
    } else {
        restoreNext();
    }
}

// Decision: a catalogue is used only when it read cleanly, and (checked before anything is
// erased) when every side file it names is there and its pattern id is plain text.
bool CAUCDeviceRestore::checkCatalog()
{
    // Has to come first: it supplies the device name and the records that the checks below look
    // at.
    if (!readCatalog(m_currentFolder->getName())) return false;
    if (!isPlainText(patternOf(m_deviceName))) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the pattern id of the catalogue is not plain text");
        return false;
    }
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    for (CAUCEntry* entry : m_entries) {
        // An empty name means the record refers to no side file. Only the presence of a file is
        // tested here, not its content.
        const std::string content = entry->getRecord().contentFile();
        if (!content.empty() && (files == nullptr || !files->exists(content))) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the content file ", content, " is missing");
            return false;
        }
    }
    return true;
}

void CAUCDeviceRestore::visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    m_pendingFolders.push_back(folder);
}

void CAUCDeviceRestore::visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>&) {}

void CAUCDeviceRestore::restoreNext()
{
    while (m_next < m_entries.size()) {
        // The index moves on before the entry is handled, so the call from onReceiveWriter picks
        // up the following one. The loop itself goes round only for skipped entries; a request to
        // the device leaves the method.
        CAUCEntry* entry = m_entries[m_next++];
        const SDDI::ILogicDevice::CPropertiesPtr properties(new SDDI::CEntryProperties(entry->getProperties()));
        // Three outcomes are possible here: a record without data or one whose name belongs to a
        // folder is skipped, an existing entry is changed, and a name not yet there falls through
        // to be created.
        if (m_isMyCombination) {
            if (!entry->hasData()) continue;
            const PCC::CCatalogFolder::CNodePtr existing = m_currentFolder->findChild(entry->getDeviceEntryName());
            if (!existing.isNull() && existing->isFolder()) {
                QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "a folder has the name of the backup entry ",
                          entry->getEntryName(), "; the entry is not restored");
                continue;
            }
            m_inHand = entry;
            if (!existing.isNull()) {
                m_device->changeCatalogEntry(static_cast<const PCC::CCatalogEntry*>(existing.get()), properties, true, this);
                return;
            }
        }
        // Set before the request, because onReceiveEntry and onReceiveWriter work on m_inHand when
        // the device answers.
        m_inHand = entry;
        m_device->createEntry(entry->getDeviceEntryName(), properties, m_currentFolder.get(), this);
        return;
    }
    folderDone();
}

void CAUCDeviceRestore::folderDone()
{
    // Dropped before clearEntries, as it points to one of the records being cleared.
    m_inHand = nullptr;
    clearEntries();
    if (takePendingFolder()) {
        restoreFolder();
    } else {
        reportSucceeded();
    }
}

void CAUCDeviceRestore::onReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry)
{
    QEL_ASSERT(!entry.isNull() && m_inHand != nullptr);
    m_device->openWriter(entry.get(), this);
    if (m_deviceName == "Personal") {
        // The stored properties hold the id from the time of the backup, the new entry the id it
        // has now. A stored 12 and a new 31 give the pair (12, 31); equal ids need no patch.
        const std::int32_t oldId = longOf(m_inHand->getProperties().getById(kPersistentObjectId));
        const std::int32_t newId = longOf(entry->getProperty(kPersistentObjectId).get());
        if (oldId != newId) m_idPairs.emplace_back(oldId, newId);
    }
}

void CAUCDeviceRestore::onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer)
{
    QEL_ASSERT(m_inHand != nullptr && !writer.isNull());
    // Decision: content that is not stored whole fails the restore instead of going on.
    if (!m_inHand->writeData(*writer.get())) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the content of ", m_inHand->getEntryName(),
                  " could not be restored");
        // No next entry is requested after this, so the restore stops at the first content that
        // cannot be written.
        m_inHand = nullptr;
        clearEntries();
        reportFailed(IAUCTaskResult::eOperationFailed);
        return;
    }
    restoreNext();
}

void CAUCDeviceRestore::requestObjectIdPatch()
{
    if (!m_idPairs.empty()) {
        PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
        PLAI::IStorageHandler* handler = persistence != nullptr ? persistence->getStorageHandler() : nullptr;
        if (handler != nullptr) {
            PLAI::IStorageHandler::CIdPairs pairs;
            for (const auto& [oldId, newId] : m_idPairs) {
                pairs.emplace_back(static_cast<std::uint16_t>(oldId), static_cast<std::uint16_t>(newId));
            }
            // Reset before the request, since a reset afterwards could wipe out an answer that had
            // already come. onStatus sets the flag for whatever status arrives, so isPatchDone
            // tells that the handler answered, not that the patch succeeded.
            m_done.store(false);
            handler->patchObjectIds(PLAI::IStorageHandler::kPropertyStream, pairs, this);
        }
    }
    // The pairs belong to one restore; kept, they would be sent again with those of the next.
    m_idPairs.clear();
}

}  // namespace AUC
