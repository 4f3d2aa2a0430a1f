/*
 * Drives a command through its asynchronous requests to the storage side. Each request takes a
 * hold on the command, and the matching callback runs a hook and then lets that hold go, so the
 * command outlives its open requests. By default a device answer leads to the catalogue request,
 * and the folder that comes back is kept and visited. The path helpers split the PC's path and
 * find its folder and file among the nodes the catalogue lists.
 */
#include "machine/ADX/CDeviceCommand.h"

#include "machine/ADX/TraceChannel.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/CDeviceEnumerator.h"
#include "persistence/SDDI/IDeviceMGR.h"

namespace ADX {

CDeviceCommand::CDeviceCommand(const CReaderPtr& reader, const char* traceName, std::int32_t deviceErrorCode)
    : CCmdBase(reader), m_traceName(traceName), m_deviceErrorCode(deviceErrorCode)
{
}

// The release comes after the hook, so a hook may make the next request: its hold raises the count
// from 1 to 2 before this release brings it back to 1. The command must not be touched after the
// release. An abandoned command skips the hook but still gives up its hold.
template <class Hook>
void CDeviceCommand::answer(Hook hook)
{
    if (!isAbandoned()) hook();
    release();
}

void CDeviceCommand::deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator* devices)
{
    // The hook would take the list over; an abandoned command runs no hook, so the list is deleted
    // here.
    if (isAbandoned()) delete devices;
    answer([&] { onDeviceList(devices); });
}

void CDeviceCommand::deviceNotificationReceiveDevice(SDDI::ILogicDevice* device)
{
    answer([&] { onDevice(device); });
}

void CDeviceCommand::logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>& folder)
{
    // No request stands behind this call, so there is no hold to let go; going through answer
    // would give up the hold of another request.
    if (!isAbandoned()) onCatalogChanged(CFolderPtr(folder.get()));
}

void CDeviceCommand::logicDeviceError()
{
    answer([&] { onError(); });
}

void CDeviceCommand::logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry)
{
    answer([&] { onEntry(CEntryPtr(entry.get())); });
}

void CDeviceCommand::logicDeviceReceiveEntryName(const std::string&)
{
    // No hook takes the name, but the hold of the request still has to be released.
    answer([] {});
}

void CDeviceCommand::logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder)
{
    answer([&] { onFolder(CFolderPtr(folder.get())); });
}

void CDeviceCommand::logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    answer([&] { onReader(reader); });
}

void CDeviceCommand::logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer)
{
    answer([&] { onWriter(writer); });
}

void CDeviceCommand::logicDeviceSuccess()
{
    answer([&] { onSuccess(); });
}

bool CDeviceCommand::requestDevice(const std::string& name)
{
    SDDI::IDeviceMGR* manager = SDDI::IDeviceMGR::getInstance();
    if (manager == nullptr) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, m_traceName, ": no device manager");
        return false;
    }
    // Taken before the call, since the answer may come on another thread before the call returns.
    // The null check stands ahead of it, so a false result leaves no hold behind.
    hold();
    manager->getDeviceByName(name.c_str(), this);
    return true;
}

bool CDeviceCommand::requestDeviceList()
{
    SDDI::IDeviceMGR* manager = SDDI::IDeviceMGR::getInstance();
    if (manager == nullptr) return false;
    hold();
    manager->getKnownDevices(this);
    return true;
}

void CDeviceCommand::requestCatalog()
{
    hold();
    m_device->openCatalog(this);
}

void CDeviceCommand::requestReader(const PCC::CCatalogEntry& entry)
{
    hold();
    m_device->openReader(&entry, this);
}

void CDeviceCommand::requestChange(const PCC::CCatalogEntry& entry, const SDDI::ILogicDevice::CPropertiesPtr& properties)
{
    hold();
    m_device->changeCatalogEntry(&entry, properties, false, this);
}

// The call has to make exactly one request that is answered to the client: with none the hold is
// never released, with two it is released once too often.
void CDeviceCommand::requestOfDevice(const std::function<void(SDDI::ILogicDevice&, SDDI::ILogicDeviceClientCB*)>& call)
{
    hold();
    call(*m_device, this);
}

void CDeviceCommand::onDevice(SDDI::ILogicDevice* device)
{
    if (device == nullptr) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, m_traceName,
                  "::deviceNotificationReceiveDevice: device is null!");
        finish(ErrorCode::kNoDevice);
        return;
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, m_traceName, ": found device <",
              device->getName(), ">");
    // The only place that sets the device. An override has to come through here before it uses any
    // request that works on the device.
    m_device = device;
    requestCatalog();
}

void CDeviceCommand::onDeviceList(SDDI::CDeviceEnumerator* devices)
{
    delete devices;
}

void CDeviceCommand::onFolder(const CFolderPtr& folder)
{
    setCatalogFolder(folder);
    visitFolder(folder);
}

// For "HD/Jobs/A/test.dat" the device is "HD", the folder path "Jobs/A" and the file "TEST.DAT".
// "HD/test.dat" gives an empty folder path, which means the device's root. "HD" alone gives an
// empty folder path and an empty file name. The work is done on a copy, so m_path keeps the text
// as it came.
bool CDeviceCommand::splitPath(const char* traceText)
{
    if (!m_valid) return false;
    std::string path = m_path;
    normalizePath(path);
    const std::size_t first = path.find('/');
    m_deviceName = first == std::string::npos ? path : path.substr(0, first);
    const std::string rest = first == std::string::npos ? "/" : path.substr(first + 1);
    const std::size_t last = rest.rfind('/');
    m_folderPath = last == std::string::npos ? "" : rest.substr(0, last);
    m_fileName = toUpper(last == std::string::npos ? rest : rest.substr(last + 1));
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, traceText, m_deviceName, "> <", m_folderPath,
              "> <", m_fileName, ">");
    return true;
}

bool CDeviceCommand::startWithDevice(const char* traceText)
{
    return splitPath(traceText) && requestDevice(m_deviceName);
}

MMU::CRcPtrConst<PCC::CCatalogNode> CDeviceCommand::findChild(const PCC::CCatalogFolder& folder, const std::string& name)
{
    PCC::CCatalogFolder::CNodePtr child = folder.findChild(name);
    if (!child.isNull()) return MMU::CRcPtrConst<PCC::CCatalogNode>(child.get());
    const std::string upper = toUpper(name);
    // Reached only without an exact match. Of several names that differ in case alone, the first
    // in the iterator's order is taken.
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (folder.hasNext(it)) {
        child = folder.nextChild(it);
        if (toUpper(child->getName()) == upper) return MMU::CRcPtrConst<PCC::CCatalogNode>(child.get());
    }
    return {};
}

CDeviceCommand::CFolderPtr CDeviceCommand::findFolder(const CFolderPtr& from, const std::string& path)
{
    CFolderPtr folder = from;
    std::size_t start = 0;
    // An empty path passes once with an empty part and gives back the starting folder. A missing
    // part makes the folder null, which ends the loop.
    while (!folder.isNull() && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Past the last part the start is set beyond the size, which ends the loop. "Jobs//A"
        // gives "Jobs", an empty part that is skipped, and "A".
        start = slash == std::string::npos ? path.size() + 1 : slash + 1;
        if (part.empty()) continue;
        const MMU::CRcPtrConst<PCC::CCatalogNode> child = findChild(*folder.get(), part);
        folder = !child.isNull() && child->isFolder() ? CFolderPtr(static_cast<const PCC::CCatalogFolder*>(child.get()))
                                                      : CFolderPtr();
    }
    return folder;
}

// The caller has to upper-case the name; only the children's names are converted here. With
// entriesOnly, a folder "Jobs" does not count as a match for "JOBS".
bool CDeviceCommand::holdsName(const PCC::CCatalogFolder& folder, const std::string& upperName, bool entriesOnly)
{
    PCC::CCatalogFolder::CIterator it = folder.getIterator();
    while (folder.hasNext(it)) {
        const PCC::CCatalogFolder::CNodePtr child = folder.nextChild(it);
        if ((!entriesOnly || !child->isFolder()) && toUpper(child->getName()) == upperName) return true;
    }
    return false;
}

void CDeviceCommand::visitChildren(const PCC::CCatalogFolder& folder)
{
    PCC::CCatalogFolder::CIterator it = folder.getIterator(PCC::kNodeName, false);
    while (folder.hasNext(it)) {
        const PCC::CCatalogFolder::CNodePtr child = folder.nextChild(it);
        // The cast picks the visitor base among the command's several bases; the child then calls
        // back into visitEntry or visitFolder.
        child->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
    }
}

void CDeviceCommand::walkToFile(const CFolderPtr& root)
{
    if (!m_valid) return;
    const CFolderPtr folder = findFolder(root, m_folderPath);
    if (folder.isNull()) {
        // Marks the path as unusable, so a further walk returns at once and does not finish the
        // command again.
        m_valid = false;
        finish(ErrorCode::kNoFolder);
        return;
    }
    visitChildren(*folder.get());
    // A visitEntry override has to set m_found when it meets the file; otherwise the command ends
    // as if the file were missing.
    if (!m_found) finish(ErrorCode::kNoEntry);
}

}  // namespace ADX
