/*
 * Turns requests that a device answers by callback into calls that block until the answer is
 * there. One constructor looks the device up by name and opens its catalogue, the other takes both
 * ready made; either way the object holds its own reference on the device. Requests to the device
 * go through askAndWait, with a fresh answer object for each. Counting and finding walk the folder
 * tree in the calling thread and ask the device nothing.
 */
#include "persistence/SDDI/CSynchronousStorageDeviceCatalog.h"

#include "framework/OXF/OMThread.h"
#include "framework/TCSI/Assertion.h"
#include "persistence/PCC/CCatalogWalker.h"
#include "persistence/SDDI/CDeviceAnswer.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "persistence/SDDI/TraceChannel.h"

namespace SDDI {

namespace {

// Runs the request with a new answer, waits for it and hands it to take.
template <class Request, class Take>
void askAndWait(ILogicDevice& device, Request request, Take take)
{
    // The wait has no time limit, so on the device's own thread it would block the thread that has
    // to answer.
    QEL_ASSERT(!device.isOnDeviceThread());
    auto* answer = new CDeviceAnswer;
    request(answer);
    answer->await();
    // take must copy what it needs, since done() deletes the answer right after.
    take(*answer);
    answer->done();
}

// Appends entries in child order, descending into a subfolder where it stands; folders themselves
// are not added. Children a, a folder holding b, and c give a, b, c, or just a, c without
// recursive.
void collect(const PCC::CCatalogFolder& folder, bool recursive, std::vector<MMU::CRcPtr<PCC::CCatalogEntry>>& entries)
{
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (it.hasNext()) {
        const PCC::CCatalogFolder::CNodePtr child = folder.nextChild(it);
        if (!child->isFolder()) {
            entries.emplace_back(static_cast<PCC::CCatalogEntry*>(child.get()));
        } else if (recursive) {
            collect(static_cast<const PCC::CCatalogFolder&>(*child.get()), true, entries);
        }
    }
}

}  // namespace

CSynchronousStorageDeviceCatalog::CSynchronousStorageDeviceCatalog(const std::string& deviceName)
{
    IDeviceMGR* manager = IDeviceMGR::getInstance();
    if (manager == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kNoManagerText);
        // Device and root stay null, so later requests return null pointers.
        return;
    }
    const OXF::OMThread* managerThread = manager->getManagerThread();
    QEL_ASSERT(managerThread == nullptr || !managerThread->isCallingThread());
    auto* lookup = new CDeviceLookup;
    manager->getDeviceByName(deviceName.c_str(), lookup);
    lookup->await();
    if (lookup->getDevice() != nullptr) {
        m_device = lookup->getDevice();
        // Taken before done(), which deletes the lookup and with it the lookup's own reference.
        m_device->addRef();
    }
    lookup->done();
    if (m_device != nullptr) {
        askAndWait(*m_device, [&](CDeviceAnswer* answer) { m_device->openCatalog(answer); },
                   [&](CDeviceAnswer& answer) { m_root = answer.getFolder(); });
    }
    // An unknown name and a device that answers without a folder both end here; in the second case
    // m_device stays set.
    if (m_root.isNull()) notAvailable(deviceName);
}

CSynchronousStorageDeviceCatalog::CSynchronousStorageDeviceCatalog(ILogicDevice* device,
                                                                   const MMU::CRcPtr<PCC::CCatalogFolder>& root)
    : m_device(device), m_root(root)
{
    if (m_device != nullptr) m_device->addRef();
}

CSynchronousStorageDeviceCatalog::~CSynchronousStorageDeviceCatalog()
{
    if (m_device != nullptr) m_device->release();
}

void CSynchronousStorageDeviceCatalog::notAvailable(const std::string& deviceName) const
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "StorageDevice: ", deviceName,
              " not available");
}

// Counts entries, not folders; a null folder counts as 0.
std::int32_t CSynchronousStorageDeviceCatalog::countEntries(const PCC::CCatalogFolder* folder, bool recursive)
{
    if (folder == nullptr) return 0;
    std::vector<MMU::CRcPtr<PCC::CCatalogEntry>> entries;
    collect(*folder, recursive, entries);
    return static_cast<std::int32_t>(entries.size());
}

// Depth first, testing the start node before its children, so the first match in child order wins.
// Null when nothing matches or an argument is null.
MMU::CRcPtr<PCC::CCatalogNode> CSynchronousStorageDeviceCatalog::find(const PCC::CCatalogNode* start,
                                                                     const PARI::CParameter* key)
{
    if (start == nullptr || key == nullptr) return {};
    if (PCC::CCatalogWalker::matches(*start, *key)) return MMU::CRcPtr<PCC::CCatalogNode>(const_cast<PCC::CCatalogNode*>(start));
    if (!start->isFolder()) return {};
    const auto& folder = static_cast<const PCC::CCatalogFolder&>(*start);
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (it.hasNext()) {
        const PCC::CCatalogFolder::CNodePtr child = folder.nextChild(it);
        MMU::CRcPtr<PCC::CCatalogNode> found = find(child.get(), key);
        if (!found.isNull()) return found;
    }
    return {};
}

MMU::CRcPtr<CDeviceCatalogReader> CSynchronousStorageDeviceCatalog::openReader(const PCC::CCatalogEntry* entry)
{
    MMU::CRcPtr<CDeviceCatalogReader> reader;
    if (m_device == nullptr || entry == nullptr) return reader;
    // An answer that carries no reader, such as an error, leaves the result null.
    askAndWait(*m_device, [&](CDeviceAnswer* answer) { m_device->openCatalogEntryReader(entry, answer); },
               [&](CDeviceAnswer& answer) { reader = answer.getReader(); });
    return reader;
}

MMU::CRcPtr<PCC::CCatalogFolder> CSynchronousStorageDeviceCatalog::changeFolder(
    const PCC::CCatalogFolder* folder, const MMU::CRcPtr<CEntryProperties>& properties)
{
    MMU::CRcPtr<PCC::CCatalogFolder> changed;
    if (m_device == nullptr || folder == nullptr) return changed;
    askAndWait(*m_device, [&](CDeviceAnswer* answer) { m_device->changeCatalogFolder(folder, properties, answer); },
               [&](CDeviceAnswer& answer) { changed = answer.getFolder(); });
    return changed;
}

// The entries are gathered up front and held by counted pointers, so deleting one does not disturb
// the walk over the rest.
CSynchronousStorageDeviceCatalog::CDeleteEntries::CDeleteEntries(ILogicDevice* device, const PCC::CCatalogFolder* start,
                                                                 bool recursive)
    : m_device(device)
{
    if (start != nullptr) collect(*start, recursive, m_entries);
}

// The result tells whether entries remain, not whether this deletion worked; that shows only in
// m_failures. With two entries the first call returns true, and the second deletes the last entry
// and returns false. An empty list returns false at once and counts no failure.
bool CSynchronousStorageDeviceCatalog::CDeleteEntries::deleteNext()
{
    if (m_next >= m_entries.size()) return false;
    const MMU::CRcPtr<PCC::CCatalogEntry>& entry = m_entries[m_next++];
    bool deleted = false;
    const MMU::CRcPtr<PCC::CCatalogFolder> parent = entry->getParent();
    // The request names the entry by its parent folder, so an entry without a parent is not sent
    // and counts as a failure.
    if (m_device != nullptr && !parent.isNull()) {
        askAndWait(*m_device, [&](CDeviceAnswer* answer) { m_device->deleteCatalogEntry(entry->getName(), parent.get(), answer); },
                   [&](CDeviceAnswer& answer) { deleted = answer.getKind() == CDeviceAnswer::EKind::Success; });
    }
    if (!deleted) ++m_failures;
    return m_next < m_entries.size();
}

}  // namespace SDDI
