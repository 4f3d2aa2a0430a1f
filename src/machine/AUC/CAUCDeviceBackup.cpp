/*
 * Runs the backup as a chain of device answers: each step either posts a request for the next
 * child or asks the device for a reader, and the answer resumes the walk. A visited entry becomes
 * a record in m_entries, and the reader that arrives next fills the record m_currentBackupEntry
 * points to. When a folder has no children left, its records are written as one catalogue and
 * cleared before the next pending folder is taken.
 */
#include "machine/AUC/CAUCDeviceBackup.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCEntry.h"
#include "machine/AUC/IAUCTaskResult.h"
#include "machine/AUC/ObjectFiles.h"
#include "machine/AUC/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"

namespace AUC {

namespace {

using TCSI::Category::Default;

// Shared by the backup tasks of the process and not reset between backups, so numbers keep rising.
// Atomic, so two tasks on different threads draw different numbers.
std::atomic<std::uint32_t> s_entryCounter{0};

}  // namespace

std::uint32_t CAUCDeviceBackup::getEntryCounter()
{
    return s_entryCounter.load();
}

void CAUCDeviceBackup::onReceiveFolder(const FolderPtr& folder)
{
    folder->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
}

void CAUCDeviceBackup::visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "visitFolder( '", folder->getName(), "');");
    enterOrPend(folder);
    postNextChild();
}

void CAUCDeviceBackup::onGetNextChild()
{
    const MMU::CRcPtrConst<PCC::CCatalogNode> child = nextChild();
    if (child.isNull()) {
        folderFinished();
    } else {
        child->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
    }
}

void CAUCDeviceBackup::visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "visitEntry( '", entry->getName(), "');");
    m_currentEntry = entry;
    // Tested before a record is made: with a limit of 100, the 101st entry finds 100 records and
    // fails the backup. Entries left out as unreadable were removed from m_entries and do not
    // count.
    if (m_entries.size() >= m_maxEntries) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "There are more then ", m_maxEntries,
                  " Entries in Catalog - drop Entry ", entry->getName());
        fail("the folder " + m_currentFolder->getName() + " holds more entries than the backup takes");
        return;
    }
    CAUCEntry* backupEntry = makeCatalogEntry();
    QEL_ASSERT(backupEntry != nullptr);
    m_entries.push_back(backupEntry);
    m_currentBackupEntry = backupEntry;
    std::string name = entry->getName();
    // With the counter at 6, an entry in the folder "Personal" is named "Personal_7". The counter
    // keeps names apart even when entries share a parent.
    if (m_useUsdData && !m_isMyDesign) {
        const MMU::CRcPtr<PCC::CCatalogFolder> parent = entry->getParent();
        name = (parent.isNull() ? m_deviceName : parent->getName()) + "_" + std::to_string(++s_entryCounter);
    }
    backupEntry->setEntryName(name);
    backupEntry->setProperties(entry->getProperties());
    // Decision: an entry named after its content file keeps its own name in property 76, so a
    // restore gives it back under the name it had.
    if (name != entry->getName()) {
        backupEntry->addProperty(MMU::CRcPtr<PARI::CParameter>(
            new PARI::CParameter(CAUCEntry::kNodeName, new PARI::CVariant(entry->getName()))));
    }
    // No next child is posted here. The walk waits for onReceiveReader, so m_currentBackupEntry is
    // still the record this reader belongs to.
    m_device->openReader(entry.get(), this);
}

void CAUCDeviceBackup::onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    QEL_ASSERT(m_currentBackupEntry != nullptr && !reader.isNull());
    if (!m_currentBackupEntry->readData(*reader.get())) {
        // One entry that does not read (a tool may store any bytes there) costs only itself.
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "backup of ", m_deviceName, ": the entry ",
                  m_currentEntry->getName(), " of ", m_currentFolder->getName(),
                  " is left out: its content could not be read; the rest is backed up");
        // Entries are handled one at a time, so the unreadable record is the last one added. It is
        // deleted here, and the pointer to it must be dropped too.
        if (!m_entries.empty() && m_entries.back() == m_currentBackupEntry) {
            delete m_entries.back();
            m_entries.pop_back();
        }
        m_currentBackupEntry = nullptr;
    }
    postNextChild();
}

void CAUCDeviceBackup::folderFinished()
{
    const std::string stem = m_currentFolder->getName();
    const std::string deviceName = m_deviceName;
    const MMU::CRcPtr<PARI::CParameter> pattern = m_currentFolder->getProperty(kPatternId);
    const PARI::CVariant* value = pattern.isNull() ? nullptr : pattern->getValue(PARI::CParameter::Temp, true);
    // The device name is lengthened only while the catalogue is written: "Personal" with the
    // pattern "12" is stored as "Personal::12". Without putting it back, the next folder's id
    // would be appended to this one.
    if (value != nullptr && value->isString()) m_deviceName += "::" + value->getString();
    const bool binary = isBinaryCatalog();
    const bool written = writeObjectFile(makeBackupPath(stem + (binary ? ".bin" : ".xml"), true), *this, binary);
    m_deviceName = deviceName;
    clearEntries();
    m_currentBackupEntry = nullptr;
    if (!written) {
        fail("the catalogue of the folder " + stem + " could not be written");
    } else if (takePendingFolder()) {
        postNextChild();
    } else {
        reportSucceeded();
    }
}

// Ends the walk by posting no further child.
void CAUCDeviceBackup::fail(const std::string& what)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "backup of ", m_deviceName, " failed: ", what);
    clearEntries();
    m_currentBackupEntry = nullptr;
    reportFailed(IAUCTaskResult::eOperationFailed);
}

}  // namespace AUC
