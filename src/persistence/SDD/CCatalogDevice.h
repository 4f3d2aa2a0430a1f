// The logic devices of this system: a catalogue tree (PCC) kept by the device and changed
// only through its requests, which are queued to the device's thread and answered there once.
// The device checks what a client hands in (the nodes must be of its tree, names must be
// single names) and refuses the rest with an Error trace on "SDD" and logicDeviceError. After
// every change it tells its observers. What a change means for the storage behind the tree is
// left to the derived device (the hooks below; by default a device stores nothing and refuses
// every change), as are the readers and writers of entry content.
//
// A derived device calls endRequests() first in its destructor, so that no request runs on a
// device that is being taken apart.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/OXF/OMReactive.h"
#include "parameters/PARI/CReadParamSet.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "persistence/SDDI/ILogicDevice.h"

namespace SDDI {
class IDeviceMGR;
}

namespace SDD {

class CCatalogDevice : public SDDI::ILogicDevice, public OXF::OMReactive {
public:
    // Answers on the thread (the framework main thread for null). The root folder is named
    // after the device.
    CCatalogDevice(std::string name, OXF::OMThread* thread);
    ~CCatalogDevice() override;

    std::string getName() const override { return m_name; }
    bool isOnDeviceThread() const override { return isOnOwnThread(); }

    void openCatalog(SDDI::ILogicDeviceClientCB* client) override;
    void registerObserver(SDDI::ILogicDeviceClientCB* client) override;
    void unregisterObserver(SDDI::ILogicDeviceClientCB* client) override;
    void makeUniqueName(const PCC::CCatalogFolder* folder, SDDI::ILogicDeviceClientCB* client) override;
    void createCatalogEntry(const std::string& name, const CPropertiesPtr& properties, const PCC::CCatalogFolder* parent,
                            SDDI::ILogicDeviceClientCB* client) override;
    void createFolder(const std::string& name, const PCC::CCatalogFolder* parent, SDDI::ILogicDeviceClientCB* client) override;
    void deleteCatalogEntry(const std::string& name, const PCC::CCatalogFolder* parent,
                            SDDI::ILogicDeviceClientCB* client) override;
    void deleteFolder(const std::string& name, const PCC::CCatalogFolder* parent, SDDI::ILogicDeviceClientCB* client) override;
    void changeCatalogEntry(const PCC::CCatalogEntry* entry, const CPropertiesPtr& properties, bool discard,
                            SDDI::ILogicDeviceClientCB* client) override;
    void changeCatalogFolder(const PCC::CCatalogFolder* folder, const CPropertiesPtr& properties,
                             SDDI::ILogicDeviceClientCB* client) override;
    void openCatalogEntryReader(const PCC::CCatalogEntry* entry, SDDI::ILogicDeviceClientCB* client) override;
    void openCatalogEntryWriter(const PCC::CCatalogEntry* entry, SDDI::ILogicDeviceClientCB* client) override;
    double getFreeSpace() override { return -1; }
    double getTotalSpace() override { return -1; }

    // Why a name of a node is refused, or null: empty, ".", "..", a leading dot, a separator,
    // a drive or archive mark, a character a memory card cannot hold, more than 255 bytes.
    static const char* nameRefusal(const std::string& name);

protected:
    const MMU::CRcPtr<PCC::CCatalogFolder>& root() const { return m_root; }
    // Waits for the request being served and drops those still queued (their clients hear
    // logicDeviceError); later requests are refused at once. Idempotent.
    void endRequests();
    // A new object id for a node: the least id above the last one given that no node of the
    // tree has (1 to 65535, going round); 0 when every id is taken.
    std::uint16_t newObjectId();
    void setNextObjectId(std::uint16_t id) { m_nextObjectId = id; }
    std::uint16_t getNextObjectId() const { return m_nextObjectId; }
    // The path of names from below the root to the node ("a/b/entry"); empty for the root.
    static std::string pathOf(const PCC::CCatalogNode& node);

    // Hooks, on the device's thread. The catalogue is handed out: bring the tree up to date.
    virtual void refresh() {}
    // Whether a name fits this device (beyond nameRefusal).
    virtual bool admitsEntryName(const std::string&) const { return true; }
    // The storage of a new node, before it joins its folder; false refuses the request.
    virtual bool storeEntry(const PCC::CCatalogFolder&, PCC::CCatalogEntry&) { return false; }
    virtual bool storeFolder(const PCC::CCatalogFolder&, PCC::CCatalogFolder&) { return false; }
    // The storage of a node that has left the tree (and the catalogue has been saved).
    virtual bool eraseEntry(const std::string& path, PCC::CCatalogEntry&) { (void)path; return false; }
    virtual bool eraseFolder(const std::string& path, PCC::CCatalogFolder&) { (void)path; return false; }
    // The node is renamed from the path; false refuses it (the node keeps its name).
    virtual bool renameNode(const std::string& oldPath, PCC::CCatalogNode&, const std::string& newName)
    {
        (void)oldPath, (void)newName;
        return false;
    }
    virtual bool discardContent(PCC::CCatalogEntry&) { return false; }
    // After every change of the tree: save what keeps it; false undoes the change.
    virtual bool commit() { return true; }
    virtual MMU::CRcPtr<SDDI::CDeviceCatalogReader> makeReader(const PCC::CCatalogEntry&) { return {}; }
    virtual MMU::CRcPtr<SDDI::CDeviceCatalogWriter> makeWriter(const PCC::CCatalogEntry&) { return {}; }

private:
    using CWork = std::function<void()>;
    struct evSDDRequest;

    // What a change of a node's name and properties can be taken back to.
    class CUndo {
    public:
        explicit CUndo(PCC::CCatalogNode& node);
        void restore(CCatalogDevice& device, const CPropertiesPtr& applied) const;

    private:
        PCC::CCatalogNode& m_node;
        std::string m_name;
        PARI::CReadParamSet m_properties;
    };

    int rootTakeEvent() override;
    // Queues the work; a request that cannot be queued is answered with an error at once.
    void request(SDDI::ILogicDeviceClientCB* client, CWork work);
    void requestEnded();
    void refuse(SDDI::ILogicDeviceClientCB* client, const std::string& what, const std::string& why) const;
    void changed(const MMU::CRcPtr<PCC::CCatalogFolder>& folder);

    // The device's own node for one handed in, or null (traced) when it is not of the tree.
    PCC::CCatalogFolder* ownFolder(const PCC::CCatalogFolder* folder, SDDI::ILogicDeviceClientCB* client,
                                   const char* what) const;
    bool inTree(const PCC::CCatalogNode* node) const;
    // The own folder to hold a new node of the name, or null (refused).
    PCC::CCatalogFolder* folderForNew(const PCC::CCatalogFolder* parent, const std::string& name, bool entry,
                                      SDDI::ILogicDeviceClientCB* client, const char* what) const;
    // A new node into the folder: an id, its storage, the saved catalogue; false (refused,
    // nothing kept) when a step fails.
    bool addNode(PCC::CCatalogFolder& folder, PCC::CCatalogNode& node, SDDI::ILogicDeviceClientCB* client, const char* what);
    // A child out of the folder: the saved catalogue, then its storage; false (refused, the
    // child kept) when a step fails.
    bool removeNode(PCC::CCatalogFolder& folder, const PCC::CCatalogFolder::CNodePtr& child,
                    SDDI::ILogicDeviceClientCB* client, const char* what);
    bool erase(const std::string& path, PCC::CCatalogNode& node);
    // Copies of the properties, without 76.
    static void setProperties(PCC::CCatalogNode& node, const SDDI::CEntryProperties& properties);
    bool usableName(const std::string& name, bool entry, SDDI::ILogicDeviceClientCB* client, const char* what) const;
    // Applies the properties (76 as a rename); false (nothing kept) when the rename fails.
    bool applyProperties(PCC::CCatalogNode& node, const CPropertiesPtr& properties, SDDI::ILogicDeviceClientCB* client,
                         const char* what);

    const std::string m_name;
    MMU::CRcPtr<PCC::CCatalogFolder> m_root;
    std::vector<SDDI::ILogicDeviceClientCB*> m_observers;
    std::uint16_t m_nextObjectId = 1;
    std::uint32_t m_nextUniqueName = 1;

    std::mutex m_requestLock;
    std::condition_variable m_requestsEnded;
    std::int32_t m_openRequests = 0;
    bool m_ended = false;
};

// The devices a package makes at start: registered with the manager and held, then
// unregistered (from the manager installed by then) and let go in the reverse order.
class CRegisteredDevices {
public:
    // Makes the devices with the installed device manager and the data root of the installed
    // file access; nothing when either is missing.
    static void createWithInstalled(void (*create)(SDDI::IDeviceMGR& manager, const std::filesystem::path& dataRoot));

    void add(SDDI::IDeviceMGR& manager, CCatalogDevice* device);
    void removeAll();

private:
    std::vector<CCatalogDevice*> m_devices;
};

}  // namespace SDD
