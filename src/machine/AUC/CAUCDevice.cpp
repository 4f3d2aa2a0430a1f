/*
 * Walks the catalogue of one storage device and holds the entries of one backup catalogue in the
 * same object. start clears what the last run left and asks for the device. The answers come as
 * callbacks, are posted as events, and the statechart passes each to a virtual handler that a task
 * overrides, until one of the report functions ends the run. The entries are raw pointers owned
 * here, deleted at each start and each readCatalog, and cut to two limits on reading and writing.
 */
#include "machine/AUC/CAUCDevice.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/AUC/AUCEvents.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCEntry.h"
#include "machine/AUC/CAUCEntryData.h"
#include "machine/AUC/IAUCTaskResult.h"
#include "machine/AUC/ObjectFiles.h"
#include "machine/AUC/TraceChannel.h"
#include "persistence/SDDI/CDeviceEnumerator.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace AUC {

namespace {

using TCSI::Category::Default;

// The stream state of a catalogue written without the entries over its limits.
constexpr std::int32_t kStateEntriesDropped = 4;
// Room reserved for the entries at most, whatever the limit.
constexpr std::uint32_t kMaxReserved = 1024;

void info(const char* text)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, text);
}

}  // namespace

// The statechart as its rows: running takes the device events, and none changes the state.
struct CAUCDevice::CChart : OXF::OMChartOf<CAUCDevice, CChart> {
    static constexpr OXF::OMStateNode states[] = {{ROOT}, {running, ROOT}};
    static constexpr CRow transitions[] = {
        // source trigger                                       guard  actions            target
        {running,  evAUCLogicDeviceReceiveFolder::eventId,      {},    &S::takeFolder,    OXF::OMStay},
        {running,  evAUCLogicDeviceReceiveWriter::eventId,      {},    &S::takeWriter,    OXF::OMStay},
        {running,  evAUCLogicDeviceReceiveReader::eventId,      {},    &S::takeReader,    OXF::OMStay},
        {running,  evAUCDeviceNotificationReiveDevice::eventId, {},    &S::takeDevice,    OXF::OMStay},
        {running,  evAUCGetNextChild::eventId,                  {},    &S::takeNextChild, OXF::OMStay},
        {running,  evAUCLogicDeviceReceiveEntry::eventId,       {},    &S::takeEntry,     OXF::OMStay},
    };
};

namespace {

// Appends the base's rows behind the task's own and returns a view of the whole vector. The view
// points into the vector's storage, so the rows must not grow or move once the table is built.
std::span<const CAUCDevice::CRow> joined(std::vector<CAUCDevice::CRow>& rows, std::span<const CAUCDevice::CRow> base)
{
    rows.insert(rows.end(), base.begin(), base.end());
    return rows;
}

}  // namespace

// m_rows is declared before m_table and so is filled first; the table is then built over the
// joined rows. With the order of the two members swapped, joined would work on a vector not yet
// constructed.
CAUCDevice::CRows::CRows(std::initializer_list<CRow> own)
    : m_rows(own), m_table(CChart::states, {}, joined(m_rows, CChart::transitions))
{
}

CAUCDevice::CAUCDevice(OXF::OMThread* thread, std::uint32_t maxEntries) : CAUCDevice(thread, maxEntries, CChart::table())
{
}

CAUCDevice::CAUCDevice(OXF::OMThread* thread, std::uint32_t maxEntries, const CTable& table)
    : OMTableReactive(thread), m_maxEntries(maxEntries)
{
    QEL_ASSERT(thread != nullptr);
    makeChart(table);
    // Only a reservation, not a limit: the default of 128 reserves 128, while a limit of 5000
    // reserves 1024 and the vector grows from there.
    m_entries.reserve(std::min(maxEntries, kMaxReserved));
}

CAUCDevice::~CAUCDevice()
{
    clearEntries();
}

void CAUCDevice::start(const std::string& deviceName, IAUCTaskResult* result)
{
    QEL_ASSERT(result != nullptr);
    // The statechart is started once in the object's life; later runs find it in running and only
    // reset the data below.
    if (!m_started) {
        const bool started = startBehavior();
        QEL_ASSERT(started);
        m_started = true;
    }
    // Nothing of an earlier run may stay: a current folder left over would make enterOrPend put
    // the new run's first folder on the pending list instead of entering it.
    clearEntries();
    m_pendingFolders.clear();
    m_currentFolder = nullptr;
    m_currentEntry = nullptr;
    m_children = PCC::CCatalogFolder::CIterator();
    m_device = nullptr;
    m_deviceName = deviceName;
    m_isMyDesign = deviceName == "MyDesign";
    m_isMyCombination = deviceName == "MyCombination";
    // Taken from the backup version in force at this moment and kept for the whole run, so the
    // version has to be set before start. For "MyCombination" this is true with version 5 and
    // false with version 4.
    m_useUsdData = !isElementTreePackerDevice(deviceName);
    m_result = result;
    SDDI::IDeviceMGR* devices = SDDI::IDeviceMGR::getInstance();
    QEL_ASSERT(devices != nullptr);
    // Asked last, because the answer starts the handlers, which use the members set above.
    devices->getDeviceByName(deviceName.c_str(), this);
}

void CAUCDevice::clearEntries()
{
    for (CAUCEntry* entry : m_entries) delete entry;
    m_entries.clear();
}

// The caller owns the entry until it hands it to addEntry. The choice rests on the flags set by
// start, and the test for "MyDesign" comes first: with version 2 both flags are set for that
// device, and it still gets the CAUCExpFileData record.
CAUCEntry* CAUCDevice::makeCatalogEntry()
{
    if (m_isMyDesign) return new CAUCEntry(new CAUCExpFileData);
    if (m_useUsdData) return new CAUCEntry(new CAUCUsdFileData);
    return new CAUCEntry(new CAUCElementTreePackerData);
}

// The catalogue object.

void CAUCDevice::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ImplementationVersion", m_implementationVersion);
    SERI::stream(context, "DeviceName", m_deviceName);
    // The object passes itself as the factory, so create picks the record class of each entry that
    // is read.
    SERI::stream(context, "Entries", m_entries, *this);
}

SERI::IComplexType* CAUCDevice::create(const std::string& typeName)
{
    if (typeName == CAUCEntry::kClassName) return makeCatalogEntry();
    QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "unknown entry class '", typeName, "' in the catalogue of ",
              m_deviceName);
    m_unknownClass = true;
    return nullptr;
}

// Entries go from the end of the list, so the earlier ones are kept. The cut by data blocks comes
// first, and the cut by number works on what it leaves.
bool CAUCDevice::trim()
{
    bool dropped = false;
    std::size_t total = 0;
    std::size_t counted = 0;
    for (CAUCEntry* entry : m_entries) {
        total += entry->getDataBlockCount();
        ++counted;
        if (total > m_maxDataBlocks) break;
    }
    if (counted < m_entries.size()) {
        for (std::size_t i = counted; i < m_entries.size(); ++i) delete m_entries[i];
        m_entries.resize(counted);
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "There are more then ", m_maxDataBlocks,
                  " Data Blocks in Catalog - drop Entries");
        dropped = true;
    }
    if (m_entries.size() > m_maxEntries) {
        // The vector holds plain pointers, so the entries are deleted before resize forgets them.
        // With a limit of 128 and 130 entries held, those at 128 and 129 go.
        for (std::size_t i = m_maxEntries; i < m_entries.size(); ++i) delete m_entries[i];
        m_entries.resize(m_maxEntries);
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "There are more then ", m_maxEntries,
                  " Entries in Catalog - drop Entries");
        dropped = true;
    }
    return dropped;
}

// The limits are applied after the whole stream has been read, so more entries than allowed can be
// in memory for a while. A cut made here shows only in the trace.
SERI::IInputStreamer& CAUCDevice::readFrom(SERI::IInputStreamer& streamer)
{
    IComplexType::readFrom(streamer);
    trim();
    return streamer;
}

SERI::IOutputStreamer& CAUCDevice::writeTo(SERI::IOutputStreamer& streamer)
{
    // The cut changes the object itself: entries over the limits are deleted, not just left out of
    // the file. The stream state tells the writer's caller about it.
    if (trim()) streamer.setState(kStateEntriesDropped);
    return IComplexType::writeTo(streamer);
}

std::string CAUCDevice::catalogPath(const std::string& folderName)
{
    // For "MyDesign" this gives "PC_CARD/Backup/MyDesign.bin" with version 5 and
    // "PC_CARD/Backup/MyDesign.xml" with version 2; at the root of the stick the "Backup/" part is
    // absent.
    return makeBackupPath(folderName + (isBinaryCatalog() ? ".bin" : ".xml"), true);
}

bool CAUCDevice::readCatalog(const std::string& folderName)
{
    clearEntries();
    // create only ever sets this flag, so without the reset one damaged catalogue would make all
    // later ones count as damaged.
    m_unknownClass = false;
    const bool read = readObjectFile(catalogPath(folderName), *this, isBinaryCatalog());
    return read && isCatalogIntact();
}

bool CAUCDevice::isCatalogIntact() const
{
    if (m_unknownClass) return false;
    // An empty catalogue counts as intact.
    return std::all_of(m_entries.begin(), m_entries.end(), [](const CAUCEntry* entry) { return entry->isValid(); });
}

// Reports.

// A run that reports holds the device no longer: the device may go before the task does.
void CAUCDevice::reportSucceeded()
{
    m_device = nullptr;
    m_result->taskSucceeded();
}

void CAUCDevice::reportSucceededWithValue(float value)
{
    m_device = nullptr;
    m_result->taskSucceededWithValue(value);
}

void CAUCDevice::reportFailed(std::int32_t reason)
{
    m_device = nullptr;
    m_result->taskFailed(reason);
}

void CAUCDevice::postNextChild()
{
    // Each step of the walk is an event of its own, so the thread can take other events between
    // two children.
    sendOrFail(new evAUCGetNextChild);
}

// Pending folders form a stack. If A is current and its subfolders B and C are met, both wait; at
// the end of A, C is entered first, and the subfolders of C come before B.
void CAUCDevice::enterOrPend(const ConstFolderPtr& folder)
{
    if (m_currentFolder.isNull()) {
        m_currentFolder = folder;
        // The iterator belongs to the current folder, so the two are always set together.
        m_children = folder->getIterator(-1);
    } else {
        m_pendingFolders.push_back(folder);
    }
}

MMU::CRcPtrConst<PCC::CCatalogNode> CAUCDevice::nextChild()
{
    // Empty means either no current folder or no child left; in both cases takePendingFolder is
    // the way on.
    if (m_currentFolder.isNull() || !m_children.hasNext()) return {};
    return MMU::CRcPtrConst<PCC::CCatalogNode>(m_currentFolder->nextChild(m_children).get());
}

bool CAUCDevice::takePendingFolder()
{
    // Must be cleared before enterOrPend is called, which would otherwise push the folder straight
    // back. With nothing pending it stays empty, and nextChild then returns empty too.
    m_currentFolder = nullptr;
    if (m_pendingFolders.empty()) return false;
    // A counted copy, because pop_back destroys the element it came from.
    const ConstFolderPtr folder = m_pendingFolders.back();
    m_pendingFolders.pop_back();
    enterOrPend(folder);
    return true;
}

// The device manager's and the device's answers.

void CAUCDevice::deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator* devices)
{
    // The list is owned by the receiver and is freed even though a run asks for a single device
    // and expects no list.
    delete devices;
    QEL_ASSERT(false);
}

void CAUCDevice::deviceNotificationOnActivated(SDDI::ILogicDevice*)
{
    QEL_ASSERT(false);
}

void CAUCDevice::deviceNotificationOnPassivated(SDDI::ILogicDevice*)
{
    QEL_ASSERT(false);
}

void CAUCDevice::deviceNotificationReceiveDevice(SDDI::ILogicDevice* device)
{
    info("deviceNotificationReiveDevice();");
    // A null device is passed on as well; onReceiveDevice turns it into the failure report on the
    // task's thread.
    sendOrFail(new evAUCDeviceNotificationReiveDevice(device));
}

void CAUCDevice::logicDeviceCatalogChanged(const FolderPtr&)
{
    QEL_ASSERT(false);
}

void CAUCDevice::logicDeviceError()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "Logic Device: ", m_deviceName,
              " has received an error! Check if is in catalog");
    // Before the first start there is no result to report to, and the error is only traced.
    if (m_result != nullptr) m_result->taskFailed(IAUCTaskResult::eOperationFailed);
}

void CAUCDevice::logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry)
{
    info("logicDeviceReceiveEntry();");
    sendOrFail(new evAUCLogicDeviceReceiveEntry(entry));
}

void CAUCDevice::logicDeviceReceiveEntryName(const std::string&)
{
    QEL_ASSERT(false);
}

void CAUCDevice::logicDeviceReceiveFolder(const FolderPtr& folder)
{
    info("logicDeviceReceiveFolder();");
    sendOrFail(new evAUCLogicDeviceReceiveFolder(folder));
}

void CAUCDevice::logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    info("logicDeviceReceiveReader();");
    sendOrFail(new evAUCLogicDeviceReceiveReader(reader));
}

void CAUCDevice::logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer)
{
    info("logicDeviceReceiveWriter();");
    sendOrFail(new evAUCLogicDeviceReceiveWriter(writer));
}

void CAUCDevice::logicDeviceSuccess()
{
    QEL_ASSERT(false);
}

// The handlers.

void CAUCDevice::onReceiveDevice(SDDI::ILogicDevice* device)
{
    if (device == nullptr) {
        // Decision: a device name that no device has ends the run with failure 3.
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "no storage device named ", m_deviceName);
        reportFailed(IAUCTaskResult::eOperationFailed);
        return;
    }
    // The task holds its own reference before it opens the catalogue, since the event's reference
    // ends with the event. The report functions release it.
    m_device = device;
    device->openCatalog(this);
}

void CAUCDevice::onReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>&)
{
    QEL_ASSERT(false);
}

// postNextChild leads here, so a task that uses it has to override this handler.
void CAUCDevice::onGetNextChild()
{
    QEL_ASSERT(false);
}

void CAUCDevice::onReceiveFolder(const FolderPtr&)
{
    QEL_ASSERT(false);
}

void CAUCDevice::onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>&)
{
    QEL_ASSERT(false);
}

void CAUCDevice::onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>&)
{
    QEL_ASSERT(false);
}

// The statechart's actions.

void CAUCDevice::takeFolder()
{
    // The handler gets a reference to the pointer inside the event, so one that needs the folder
    // later has to copy it.
    onReceiveFolder(OXF::takenEvent<evAUCLogicDeviceReceiveFolder>(*this).folder);
}

void CAUCDevice::takeWriter()
{
    onReceiveWriter(OXF::takenEvent<evAUCLogicDeviceReceiveWriter>(*this).writer);
}

void CAUCDevice::takeReader()
{
    onReceiveReader(OXF::takenEvent<evAUCLogicDeviceReceiveReader>(*this).reader);
}

void CAUCDevice::takeDevice()
{
    // A plain pointer is enough here: the event keeps the device alive until the handler has
    // returned.
    onReceiveDevice(OXF::takenEvent<evAUCDeviceNotificationReiveDevice>(*this).device.get());
}

void CAUCDevice::takeNextChild()
{
    onGetNextChild();
}

void CAUCDevice::takeEntry()
{
    onReceiveEntry(OXF::takenEvent<evAUCLogicDeviceReceiveEntry>(*this).entry);
}

}  // namespace AUC
