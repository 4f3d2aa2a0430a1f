/*
 * Lists a folder's contents and the storage devices, in two steps: callbacks collect plain
 * records, and getReply turns them into reply content later. For a folder, execute splits the
 * path, visitFolder finds the folder and then passes the command itself as visitor to each child,
 * so the same visitFolder and visitEntry also receive the children. m_listing tells the two uses
 * apart, and m_resultReady tells getReply whether there is a listing or a failure to report. The
 * device list needs no path and is filled in a single callback.
 */
#include "machine/ADX/ListingCommands.h"

#include <cinttypes>
#include <cstdio>

#include "machine/ADX/AdxContent.h"
#include "machine/ADX/TraceChannel.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/CDeviceEnumerator.h"

namespace ADX {

namespace {

// Prints without fraction or exponent. Single precision rounds large values: 16777217 bytes arrive
// here as 16777216. Even the largest float has 39 digits, so the buffer holds any finite value.
std::string spaceText(float bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(bytes));
    return text;
}

}  // namespace

CCmdGetDirectory::CCmdGetDirectory(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CDeviceCommand(reader, "CCmdGetDirectory", ErrorCode::kNoFolder)
{
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag != "Path") {
            QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Unknown tag in DirectoryRequest message: ", tag);
            return EItem::Unknown;
        }
        m_path = readValueText(length);
        m_valid = true;
        return EItem::Taken;
    });
}

bool CCmdGetDirectory::execute()
{
    // Works on a copy, so m_path stays as it was sent. The split is done here because the last
    // part is a folder, not a file name: "D/A/B" gives device "D" and folder "A/B", while "D"
    // alone gives an empty folder path.
    std::string path = m_path;
    normalizePath(path);
    const std::size_t slash = path.find('/');
    m_deviceName = slash == std::string::npos ? path : path.substr(0, slash);
    m_folderPath = slash == std::string::npos ? "" : path.substr(slash + 1);
    return requestDevice(m_deviceName);
}

void CCmdGetDirectory::onDevice(SDDI::ILogicDevice* device)
{
    // A missing device ends the command here with its own code; the base class handles only a real
    // one.
    if (device == nullptr) {
        finish(ErrorCode::kNoDevice);
        return;
    }
    CDeviceCommand::onDevice(device);
}

void CCmdGetDirectory::visitFolder(const CFolderPtr& folder)
{
    if (!m_valid) return;
    // During the listing each call brings a child folder, which is recorded but not entered, so
    // the listing goes one level deep.
    if (m_listing) {
        m_directories.push_back({folder->getName(), folder->isReadOnly()});
        return;
    }
    // No folder at all still counts as a result: the reply is a listing without any items, not a
    // failure status.
    if (folder.isNull()) {
        m_resultReady = true;
        finish(ErrorCode::kNone);
        return;
    }
    const CFolderPtr listed = findFolder(folder, m_folderPath);
    if (listed.isNull()) {
        // Clearing the flag makes later folder and entry visits return at once, so nothing is
        // collected after the failure.
        m_valid = false;
        finish(ErrorCode::kNoFolder);
        return;
    }
    // Must be set before the loop. Otherwise a child folder would be taken for a starting folder
    // and searched for m_folderPath, and visitEntry would drop the files.
    m_listing = true;
    m_directories.push_back({".", listed->isReadOnly()});
    PCC::CCatalogFolder::CIterator it = listed->getIterator(PCC::kNodeIndex, true);
    while (listed->hasNext(it)) listed->nextChild(it)->accept(static_cast<PCC::IConstCatalogVisitor*>(this));
    m_resultReady = true;
    finish(ErrorCode::kNone);
}

void CCmdGetDirectory::visitEntry(const CEntryPtr& entry)
{
    // Entries that come before the listing has begun are ignored.
    if (!m_valid || !m_listing) return;
    // A 32-bit size has at most 10 digits (4294967295), so it fits with its terminator.
    char size[16];
    std::snprintf(size, sizeof size, "%" PRIu32, entry->getSize());
    m_files.push_back({entry->getName(), getDesignType(*entry.get()), size, entry->isReadOnly()});
}

std::string CCmdGetDirectory::getReply()
{
    // Without a finished listing the reply is a failure status with the code the command ended
    // with.
    if (!m_resultReady) return statusReply(false, getErrorCode());
    CBody body;
    // A rough estimate to spare reallocations: 3 directories and 10 files reserve 150 + 600 + 20 =
    // 770.
    body.reserve(50 * m_directories.size() + 60 * m_files.size() + 20);
    for (const DirectoryRecord& directory : m_directories) {
        body.nested("Directory", CBody().text("Name", directory.name).boolean("ReadOnly", directory.readOnly));
    }
    for (const FileRecord& file : m_files) {
        body.nested("File", CBody()
                                .text("Name", file.name)
                                .text("Size", file.size)
                                .text("Type", file.designType)
                                .boolean("ReadOnly", file.readOnly));
    }
    return makeContent("DirectoryInfo", body);
}

CCmdGetDeviceList::CCmdGetDeviceList(const CReaderPtr& reader, std::uint32_t bodyLength)
    : CDeviceCommand(reader, "CCmdGetDeviceList", ErrorCode::kNoFolder)
{
    // The request takes no items, so whatever comes is traced and reported as unknown.
    readItems(bodyLength, [](const std::string& tag, std::uint32_t) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Unknown tag in GetDeviceList message: ", tag);
        return EItem::Unknown;
    });
}

void CCmdGetDeviceList::onDeviceList(SDDI::CDeviceEnumerator* devices)
{
    // The devices are gathered first because they are gone through twice. A null enumerator leaves
    // the list empty, and the reply then names no devices.
    std::vector<SDDI::ILogicDevice*> all;
    while (devices != nullptr && devices->hasNext()) all.push_back(devices->next());
    // The callback owns the enumerator and must delete it; deleting null does nothing.
    delete devices;
    // Stays negative when there is no "MyDesign" device, and "EmbroideryUserDesigns" is then shown
    // as unavailable.
    double myDesignFree = -1;
    // A pass of its own, since "MyDesign" may come after the device that borrows its value.
    for (SDDI::ILogicDevice* device : all) {
        if (device->getName() == "MyDesign") myDesignFree = device->getFreeUserSpace();
    }
    for (SDDI::ILogicDevice* device : all) {
        const std::string name = device->getName();
        // One reading for both, so they agree while the disk changes.
        float freeSpace = static_cast<float>(name == "EmbroideryUserDesigns" || name == "MyDesign" ? myDesignFree
                                                                                                    : device->getFreeUserSpace());
        float totalSpace = static_cast<float>(device->getTotalUserSpace());
        bool available = true;
        // A negative space means unknown. It is sent as 0 and either one clears the flag: free -1
        // and total 1000 give "Available" "false", "FreeSpace" "0" and "TotalSpace" "1000".
        if (freeSpace < 0) {
            available = false;
            freeSpace = 0;
        }
        if (totalSpace < 0) {
            available = false;
            totalSpace = 0;
        }
        m_devices.push_back({name, available, spaceText(freeSpace), spaceText(totalSpace)});
    }
    finish(ErrorCode::kNone);
}

std::string CCmdGetDeviceList::getReply()
{
    CBody body;
    body.reserve(80 * m_devices.size() + 20);
    for (const DeviceRecord& device : m_devices) {
        body.nested("Device", CBody()
                                  .text("Name", device.name)
                                  .boolean("Available", device.available)
                                  .text("FreeSpace", device.freeSpace)
                                  .text("TotalSpace", device.totalSpace));
    }
    return makeContent("DeviceList", body);
}

}  // namespace ADX
