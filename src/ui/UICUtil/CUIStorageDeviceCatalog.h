// A browsable, editable view of one logic storage device at a time: the catalogue acquires the
// device by name through the device manager, opens its catalogue, follows it through activation
// and passivation, shows a current folder as a filtered and sorted list of nodes and carries out
// one storage request at a time (create and write, overwrite, change, unique name, delete one,
// delete all, delete all recursively, empty all). Requests and the device's answers are events
// of the catalogue's own statechart on its thread (the window thread); results go to the one
// attached client (ICatalogCB, CUIStorageDeviceCatalogCB.h).
//
// The catalogue is also the value model of a list widget: its value is the selected list
// index, its item models present the nodes (CNodePresentationModel), and it owns the small
// browsing models of CUIStorageDeviceCatalogModels.h.
//
// Life cycle: its owner makes it with new, then create, connect, initialize, startOnThread;
// terminate lets the owner's reference go, and when the last reference to the value model
// goes the statechart ends and the framework deletes the object. A request made while another
// runs (or before a device is there) is answered with onCatalogError, never dropped silently.
// Device callbacks may still be pending when the object goes: they are cut off from it and
// live until the device and the manager have answered.
//
//     auto* catalog = new UICUtil::CUIStorageDeviceCatalog(windowThread);
//     catalog->create(); catalog->connect(); catalog->initialize(token); catalog->startOnThread(windowThread);
//     catalog->setCatalogCB(&client);
//     catalog->acquireDevice("Personal", {}, false);
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMTableReactive.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CReadParamSet.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/PCC/ICatalogVisitor.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "persistence/SDDI/CSynchronousStorageDeviceCatalog.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UIF/CUIFValueModel.h"

namespace SDDI {
class IDeviceMGR;
}

namespace UICUtil {

class CUISDClientCB;
class CUISDNotificationCB;

namespace detail {

// The framework's destroy request of the reactive part, apart from the thing's terminate.
class CCatalogReactive : public OXF::OMReactive {
public:
    using OMReactive::OMReactive;
    void terminate() final { onDestroyRequest(); }

protected:
    virtual void onDestroyRequest() = 0;
    // Ends the statechart; the framework deletes the object after the events queued before.
    void endBehavior() { OMReactive::terminate(); }
};

}  // namespace detail

class CUIStorageDeviceCatalog : public OXF::OMTableReactive<CUIStorageDeviceCatalog, detail::CCatalogReactive>,
                                public UICI::detail::CUIReactiveThing,
                                public UIF::CUIFValueModel {
public:
    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;
    using CFolderPtr = MMU::CRcPtr<PCC::CCatalogFolder>;
    using CEntryPtr = MMU::CRcPtr<PCC::CCatalogEntry>;
    using CNodePtr = MMU::CRcPtr<PCC::CCatalogNode>;
    using CParameterPtr = MMU::CRcPtr<PARI::CParameter>;
    using CPropertiesPtr = MMU::CRcPtr<SDDI::CEntryProperties>;

    enum EState {
        kRoot,
        kStorageDevice,
        kUninitialized,
        kInitialized,
        kAcquireDevice,
        kStorageDeviceValid,
        kPassivated,
        kActivated,
        kIdleCatalog,
        kOverwriteEntry,
        kMakeUniqueEntryName,
        kEmptyAllEntries,
        kDeleteEntry,
        kDeleteAllEntriesRecursively,
        kDeleteAllEntries,
        kCreateAndWriteEntry,
        kWaitForEntry,
        kEntryReceived,
        kChangeEntry,
        kStateCount
    };

    // Placeholder rows: bit 1 one "Empty" entry before the nodes, bit 2 one after them.
    static constexpr std::uint32_t kPlaceholderFirst = 1;
    static constexpr std::uint32_t kPlaceholderLast = 2;
    static constexpr std::int32_t kChangeTimeoutMs = 10000;
    // Properties of the nodes: the thumbnail (a picture stream), whether a pattern moves
    // sideways, the help page.
    static constexpr std::int32_t kThumbnailProperty = 44;
    static constexpr std::int32_t kSidewayMotionProperty = 120;
    static constexpr std::int32_t kHelpProperty = 346;
    static constexpr std::size_t kThumbnailCacheSize = 18;
    static constexpr const char* kNoManagerText = "CUIStorageDevice: no SDDI::IDeviceMGR available!";
    static constexpr const char* kBusyText = "Catalog busy, request refused";

    class ICatalogCB;
    class CNodePresentationModel;
    class CCheckCatalogNodeType;
    class CGoToParentFolderModel;
    class CModelDeviceState;
    class CModelDeviceFreeSpacePercentage;
    class CModelHasEntries;
    class CModelFilterResult;
    class CSelectedFolderPresentationModel;
    class CSelectedNodePresentationModel;
    class CModelFolderNameLookup;
    class CActionOpenDevice;
    class CActionSetFilterProperty;
    class CActionDeleteAllEntries;

    // The shown nodes of a folder, rebuilt from it on the first read after it was marked dirty.
    class CNodeList {
    public:
        // Keeps both, empties the nodes, lets the owner's value model notify, marks it dirty.
        void setFolder(const CFolderPtr& folder, CUIStorageDeviceCatalog* owner);
        std::size_t size();
        CNodePtr at(std::size_t index);
        CNodePtr first();
        bool empty();
        const std::vector<CNodePtr>& nodes();
        void clear();
        void erase(std::size_t position);
        bool isDirty() const { return m_dirty; }
        const CFolderPtr& getFolder() const { return m_folder; }

    private:
        void update();

        std::vector<CNodePtr> m_nodes;
        CFolderPtr m_folder;
        bool m_dirty = true;
        CUIStorageDeviceCatalog* m_owner = nullptr;
    };

    // On the thread (null: the framework main thread); the statechart is not started.
    explicit CUIStorageDeviceCatalog(OXF::OMThread* thread);
    ~CUIStorageDeviceCatalog() override;

    using UICI::detail::CUIReactiveThing::terminate;
    bool create() override;
    void initialize(UICI::CUIConfirmationTokenPtr token) override;
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    bool connect() override;
    bool startOnThread(OXF::OMThread* thread) override;
    void start() override {}

    // The device notifications, on the manager's thread; each queues one event.
    virtual void deviceNotificationReceiveDevice(SDDI::ILogicDevice* device);
    virtual void deviceNotificationOnActivated();
    virtual void deviceNotificationOnPassivated();
    // Selects the first entry of the whole device, or of the shown folder, whose property of
    // the parameter's id equals it; with notify the client visits it. The entry, or empty.
    virtual MMU::CRcPtrConst<PCC::CCatalogEntry> selectEntryInDevice(const CParameterPtr& property, bool notify);
    virtual MMU::CRcPtrConst<PCC::CCatalogEntry> selectEntryInFolder(const CParameterPtr& property, bool notify);

    // Requests; each queues one event, taken only while the catalogue is idle.
    void acquireDevice(const char* deviceName, const CParameterPtr& searchProperty, bool notify);
    void openFolder(const CFolderPtr& folder);
    void createCatalogEntry(const std::string& name, const CPropertiesPtr& properties);
    void overwriteCatalogEntry(const CEntryPtr& entry, const CPropertiesPtr& properties);
    void changeCatalogEntry(const CEntryPtr& entry, const CPropertiesPtr& properties, bool discard);
    void makeUniqueEntryName();
    void deleteCatalogEntry(const std::string& name);
    void deleteAllCatalogEntries();
    void deleteAllCatalogEntriesRecursively();
    void emptyAllCatalogEntries();
    void openCatalogEntryReader(const CEntryPtr& entry);
    void openCatalogEntryWriter(const CEntryPtr& entry);

    // The device's answers, on the device's thread; each queues one event.
    void deviceCatalogChanged(const CFolderPtr& folder);
    void deviceError();
    void deviceReceiveEntry(const CEntryPtr& entry);
    void deviceReceiveEntryName(const std::string& name);
    void deviceReceiveFolder(const CFolderPtr& folder);
    void deviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader);
    void deviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer);
    void deviceSuccess();

    const char* getDeviceName() const { return m_deviceName.load(std::memory_order_acquire); }
    SDDI::ILogicDevice* getStorageDevice() const { return m_devicePointer.load(std::memory_order_acquire); }
    // Detaches the previous client, attaches this one (or none) and tells it the shown folder.
    void setCatalogCB(ICatalogCB* client);
    ICatalogCB* getCatalogCB() const { return m_catalogCB; }

    // The list (CUIStorageDeviceCatalogList.cpp).
    void setCurrentFolder(const CFolderPtr& folder);
    void refresh();
    CFolderPtr getCurrentFolder() const { return m_currentFolder; }
    CFolderPtr getParentFolder() const { return m_parentFolder; }
    CFolderPtr getRootFolder() const { return m_rootFolder; }
    CNodePtr getNodeAt(std::int32_t index);
    CNodePtr findNode(const char* name);
    std::int32_t indexOfNode(const PCC::CCatalogNode* node);
    std::int32_t indexOfName(const char* name);
    void removeNode(const char* name);
    std::size_t getNodeCount() { return m_nodeList.size(); }
    void setPlaceholderFlags(std::uint32_t bits, bool on);
    void setEntryPresentation(std::int32_t propertyId) { m_entryPresentation = propertyId; }
    void setFolderPresentation(std::int32_t propertyId) { m_folderPresentation = propertyId; }
    std::int32_t getFolderPresentation() const { return m_folderPresentation; }
    void setNameWithoutThumbnail(bool on) { m_nameWithoutThumbnail = on; }
    void setRequiredProperty(const CParameterPtr& parameter);
    void setFilterProperty(const CParameterPtr& parameter);
    void setSortOrder(std::int32_t propertyId, bool ascending);
    std::int32_t countEntriesMatching(const CParameterPtr& parameter);

    // The value model: the selected index over the list.
    float getValue() override;
    void setValue(float value) override;
    float getMin() override { return 0; }
    float getMax() override;
    float getDefault() override { return 0; }
    bool isEnabled() override;
    void setEnabled(bool enabled) override;
    void notifyAll() override;
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    void deleteSelf() override;

    // The rules by which a node is shown, enabled and selected.
    static bool matchesFilter(const PCC::CCatalogNode* node, const PARI::CParameter* filter);
    static bool matchesEntry(const PCC::CCatalogNode* entry, const PARI::CParameter* parameter);
    static bool matchesRequired(const PCC::CCatalogNode* entry, const PARI::CReadParamSet& required);
    // The number of pairs the process-wide thumbnail cache holds.
    static std::size_t getThumbnailCacheCount();

    // The browsing models (CUIStorageDeviceCatalogModels.cpp).
    CGoToParentFolderModel* getGoToParentModel() const { return m_goToParentModel; }
    CModelDeviceFreeSpacePercentage* getFreeSpaceModel() const { return m_freeSpaceModel; }
    CModelHasEntries* getHasEntriesModel() const { return m_hasEntriesModel; }
    CSelectedNodePresentationModel* getSelectedNodeModel() const { return m_selectedNodeModel; }
    CSelectedFolderPresentationModel* getSelectedFolderModel();
    CModelDeviceState* getDeviceStateModel(const char* deviceName);
    CModelFilterResult* getFilterResultModel(const CParameterPtr& parameter);
    CModelFolderNameLookup* newFolderNameLookup(const char* names, bool topLevel);
    CActionOpenDevice* newOpenDeviceAction(const char* deviceName, const CParameterPtr& searchProperty);
    CActionSetFilterProperty* newSetFilterPropertyAction(const CParameterPtr& parameter);
    CActionDeleteAllEntries* newDeleteAllEntriesAction();

    int rootTakeEvent() override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

protected:
    void onDestroyRequest() override;
    void terminateThing() override;

private:
    friend class CNodeList;
    friend class CNodePresentationModel;

    void post(OXF::IOxfEvent* event);
    // One device request, answered through the client callback.
    SDDI::ILogicDevice* deviceFor();
    // Cuts the device callbacks off the catalogue.
    void cutCallbacks();
    void dropDevice();

    // The statechart's rows (CUIStorageDeviceCatalogChart.cpp).
    struct CChart;
    static const OXF::OMStatechartTable<CUIStorageDeviceCatalog>& chartTable();

    // The actions of the statechart.
    void actInitialize();
    void actDeinitialize();
    void actTerminate();
    void actAcquire(const char* name, const CParameterPtr& searchProperty, bool notify);
    void actAcquireRequested();
    void actAcquireAgain();
    void actReceiveDevice();
    void actOpenCatalog();
    void actReactivate();
    void actPassivate();
    void actRootReceived();
    void actCatalogChanged();
    void actOpenFolder();
    void actHandOverReader();
    void actHandOverWriter();
    void actHandOverEntryName();
    void actOpenReader();
    void actOpenWriter();
    void actOpenWriterOnAnswer();
    void actMakeUniqueName();
    void actOverwrite();
    void actChange();
    void actCreate();
    void actDeleteOne();
    void actEntryReceived();
    void actStartEmptying();
    void actStartDeletingRecursively();
    void actStopDeletingRecursively();
    void actDeleteAllChanged();
    void actScheduleChangeTimeout();
    void actCancelChangeTimeout();
    void actPostError();
    void actPostSuccess();
    void showFolder(const CFolderPtr& folder);
    void reportError(const char* text);
    // Report error with the text of the request that the state carried out.
    template <int State>
    void reportFailureOf();
    void reportSuccess();
    void actDeleteFirst();
    void actEmptyNext();
    void actDeleteNextRecursively();
    // An event the catalogue queues to itself: never answered as refused.
    void postOwn(OXF::IOxfEvent* event);

    // The list (CUIStorageDeviceCatalogList.cpp).
    void rebuild(std::vector<CNodePtr>& nodes, const CFolderPtr& folder);
    void releaseItemModels();
    void notifyListModels();
    void setSelectedIndex(std::int32_t index, bool notify);
    void passNodeToClient(const CNodePtr& node);

    // The models (CUIStorageDeviceCatalogModels.cpp).
    void createModels();
    void releaseModels();
    void invalidateFreeSpace();
    void invalidateFilterResults();
    void notifyDeviceStateModels();
    void notifyParentAndEntryModels();
    void rebuildSelectedFolderModel();


    std::uint32_t m_placeholderFlags = 0;
    CNodeList m_nodeList;
    CFolderPtr m_currentFolder;
    CFolderPtr m_parentFolder;
    std::atomic<const char*> m_deviceName{nullptr};
    std::int32_t m_entryPresentation = 76;
    std::int32_t m_folderPresentation = 76;
    PARI::CReadParamSet m_requiredProperties;
    CParameterPtr m_filterProperty;
    bool m_enabled = true;
    bool m_sortAscending = true;
    std::int32_t m_sortProperty = -1;
    CFolderPtr m_rootFolder;
    std::int32_t m_selectedIndex = -1;
    bool m_nameWithoutThumbnail = false;
    bool m_notifySearchResult = false;
    CParameterPtr m_searchProperty;
    SDDI::CSynchronousStorageDeviceCatalog::CDeleteEntries* m_recursiveDeleter = nullptr;
    CGoToParentFolderModel* m_goToParentModel = nullptr;
    CModelDeviceFreeSpacePercentage* m_freeSpaceModel = nullptr;
    CModelHasEntries* m_hasEntriesModel = nullptr;
    CSelectedFolderPresentationModel* m_selectedFolderModel = nullptr;
    CSelectedNodePresentationModel* m_selectedNodeModel = nullptr;
    std::vector<CModelDeviceState*> m_deviceStateModels;
    std::vector<CModelFilterResult*> m_filterResultModels;
    std::vector<CNodePresentationModel*> m_itemModelCache;
    CUISDClientCB* m_clientCB = nullptr;
    CUISDNotificationCB* m_notificationCB = nullptr;
    ICatalogCB* m_catalogCB = nullptr;
    SDDI::IDeviceMGR* m_deviceManager = nullptr;
    // Held while valid; the callbacks read the plain pointer on the storage threads.
    MMU::CRcPtr<SDDI::ILogicDevice> m_device;
    std::atomic<SDDI::ILogicDevice*> m_devicePointer{nullptr};
    OXF::IOxfTimeout* m_changeTimeout = nullptr;
    std::vector<const OXF::IOxfEvent*> m_ownRequests;
    bool m_ending = false;
};

}  // namespace UICUtil
