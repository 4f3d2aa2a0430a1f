// The shared part of the PC commands that work on a storage device. The command asks the
// device manager for the device by name, opens the device's catalogue and walks it; the
// answers come on the storage side's threads, one after the other, each to a hook below. A
// request made through the request operations holds the command until it is answered; once
// the service has given the command up, answers only let it go.
//
// Paths from the PC: "device/folder/.../name", with slashes or backslashes. The device is the
// first part, the file the last (compared upper-cased), the folders lie between. A folder is
// looked up by its exact name in the catalogue, else ignoring case; a path never leaves its
// device, since only children that the catalogue lists are ever taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "machine/ADX/CCmdBase.h"
#include "persistence/PCC/ICatalogVisitor.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "persistence/SDDI/IDeviceNotificationCB.h"
#include "persistence/SDDI/ILogicDeviceClientCB.h"

namespace PCC {
class CCatalogEntry;
class CCatalogFolder;
}  // namespace PCC

namespace ADX {

class CDeviceCommand : public CCmdBase,
                       public SDDI::IDeviceNotificationCB,
                       public SDDI::ILogicDeviceClientCB,
                       public PCC::IConstCatalogVisitor {
public:
    using CFolderPtr = MMU::CRcPtrConst<PCC::CCatalogFolder>;
    using CEntryPtr = MMU::CRcPtrConst<PCC::CCatalogEntry>;

    bool isAsynchronous() const override { return true; }

    void deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator* devices) final;
    void deviceNotificationOnActivated(SDDI::ILogicDevice*) final {}
    void deviceNotificationOnPassivated(SDDI::ILogicDevice*) final {}
    void deviceNotificationReceiveDevice(SDDI::ILogicDevice* device) final;
    // Not an answer: only the device's observers hear it.
    void logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) final;
    void logicDeviceError() final;
    void logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry) final;
    void logicDeviceReceiveEntryName(const std::string& name) final;
    void logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) final;
    void logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) final;
    void logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer) final;
    void logicDeviceSuccess() final;

    void visitEntry(const CEntryPtr&) override {}
    void visitFolder(const CFolderPtr&) override {}

    // The child of the folder of that name: the exact name first, else ignoring case.
    static MMU::CRcPtrConst<PCC::CCatalogNode> findChild(const PCC::CCatalogFolder& folder, const std::string& name);
    // The folder reached from the folder down the path's components (empty ones are passed
    // over); null when one is missing or not a folder.
    static CFolderPtr findFolder(const CFolderPtr& from, const std::string& path);
    // Whether the folder holds a node (an entry only, or any) whose upper-cased name is the
    // upper-cased name.
    static bool holdsName(const PCC::CCatalogFolder& folder, const std::string& upperName, bool entriesOnly);

protected:
    // traceName: the class name the traces begin with; deviceErrorCode: the code a device
    // error ends the command with.
    CDeviceCommand(const CReaderPtr& reader, const char* traceName, std::int32_t deviceErrorCode);

    // Requests; each is answered once to a hook. False when there is no device manager.
    bool requestDevice(const std::string& name);
    bool requestDeviceList();
    void requestCatalog();
    void requestReader(const PCC::CCatalogEntry& entry);
    void requestChange(const PCC::CCatalogEntry& entry, const SDDI::ILogicDevice::CPropertiesPtr& properties);
    // Any other request of the device, made by the call with the command as its client.
    void requestOfDevice(const std::function<void(SDDI::ILogicDevice& device, SDDI::ILogicDeviceClientCB* client)>& call);

    // Hooks. A null device: the Warning "<name>::deviceNotificationReceiveDevice: device is
    // null!" and 20; a device: the Info "<name>: found device <...>", then its catalogue.
    virtual void onDevice(SDDI::ILogicDevice* device);
    // Takes the list (deletes it by default).
    virtual void onDeviceList(SDDI::CDeviceEnumerator* devices);
    // The first folder becomes the catalogue folder; then visitFolder.
    virtual void onFolder(const CFolderPtr& folder);
    virtual void onEntry(const CEntryPtr& entry) { visitEntry(entry); }
    virtual void onReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>&) {}
    virtual void onWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>&) {}
    virtual void onError() { finish(m_deviceErrorCode); }
    virtual void onSuccess() {}
    virtual void onCatalogChanged(const CFolderPtr&) {}

    // The path split: false without the request's path. The device, the folders and the
    // upper-cased file name; the Info "<text><device> <folders> <file>>".
    bool splitPath(const char* traceText);
    // The path split and the request for the device; false when it could not start.
    bool startWithDevice(const char* traceText);
    // The children of the folder, highest upper-cased name first, each accepting the command.
    void visitChildren(const PCC::CCatalogFolder& folder);
    // The walk to the file's folder and the file in it: the folder's entries go to visitEntry;
    // ends with 17 for a missing folder and 16 when no entry matched (found unset).
    void walkToFile(const CFolderPtr& root);

    SDDI::ILogicDevice* device() const { return m_device; }
    const char* traceName() const { return m_traceName; }

    bool m_valid = false;
    std::string m_path;
    std::string m_deviceName;
    std::string m_folderPath;
    std::string m_fileName;
    bool m_found = false;

private:
    template <class Hook>
    void answer(Hook hook);

    const char* m_traceName;
    const std::int32_t m_deviceErrorCode;
    SDDI::ILogicDevice* m_device = nullptr;
};

}  // namespace ADX
