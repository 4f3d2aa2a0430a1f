// The base of the update package's storage-device tasks and the in-memory form of one backup
// catalogue. A task is a reactive object made once and reused: each start asks the device
// manager for a logic device by name, walks the device's catalogue through its asynchronous
// answers (each turned into an event for the task's own thread) and ends with exactly one
// report to the IAUCTaskResult given to start. As a serialisable object ("AUCDevice":
// "ImplementationVersion" 1, "DeviceName", "Entries") the same object is the catalogue file of
// one device folder in the backup, "<folder>.bin" (binary object stream, version 3 and later)
// or "<folder>.xml" (object XML), holding at most maxEntries entries and 4096 data blocks.
//
//   CAUCDevice_ROOT ── CAUCDevice_running (entered at the first start, never left): the six
//   device events call the handlers below, which the tasks override. A task that takes events
//   of its own adds its rows to the base's (CAUCDevice::CRows) and hands their table to the
//   base's constructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMTableReactive.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/IDeviceNotificationCB.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "persistence/SDDI/ILogicDeviceClientCB.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace AUC {

class CAUCEntry;
class IAUCTaskResult;

class CAUCDevice : public OXF::OMTableReactive<CAUCDevice>,
                   public SERI::IComplexType,
                   public SERI::IComplexTypeFactory,
                   public SDDI::IDeviceNotificationCB,
                   public SDDI::ILogicDeviceClientCB {
public:
    static constexpr const char* kClassName = "AUCDevice";
    static constexpr std::uint32_t kDefaultMaxEntries = 128;
    static constexpr std::uint32_t kMaxDataBlocks = 4096;
    static constexpr std::int32_t kPatternId = 18;  // SEW_PATTERN_ID
    using FolderPtr = MMU::CRcPtr<PCC::CCatalogFolder>;
    using ConstFolderPtr = MMU::CRcPtrConst<PCC::CCatalogFolder>;
    using CRow = OXF::OMTransition<CAUCDevice>;
    using CTable = OXF::OMStatechartTable<CAUCDevice>;
    class CRows;

    // On the thread of the task's owner (null is a failed check).
    explicit CAUCDevice(OXF::OMThread* thread, std::uint32_t maxEntries = kDefaultMaxEntries);
    ~CAUCDevice() override;

    // Begins one run on the named device; the report goes to the result (null is a failed check).
    void start(const std::string& deviceName, IAUCTaskResult* result);

    // The catalogue object.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    const char* getName() const override { return kClassName; }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    // "AUCEntry" only. Decision: another class name from a stick is remembered as damage
    // (isCatalogIntact) and answered with none, instead of stopping the process.
    SERI::IComplexType* create(const std::string& typeName) override;

    // The device manager's and the device's answers, on their threads: each becomes an event.
    void deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator* devices) override;
    void deviceNotificationOnActivated(SDDI::ILogicDevice* device) override;
    void deviceNotificationOnPassivated(SDDI::ILogicDevice* device) override;
    void deviceNotificationReceiveDevice(SDDI::ILogicDevice* device) override;
    void logicDeviceCatalogChanged(const FolderPtr& folder) override;
    // Error trace and, at once on the calling thread, the report of failure 3.
    void logicDeviceError() override;
    void logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry) override;
    void logicDeviceReceiveEntryName(const std::string& name) override;
    void logicDeviceReceiveFolder(const FolderPtr& folder) override;
    void logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) override;
    void logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer) override;
    void logicDeviceSuccess() override;

    const std::string& getDeviceName() const { return m_deviceName; }
    const std::vector<CAUCEntry*>& getEntries() const { return m_entries; }
    std::uint32_t getMaxEntries() const { return m_maxEntries; }
    // Takes the entry into the catalogue.
    void addEntry(CAUCEntry* entry) { m_entries.push_back(entry); }
    // Deletes the entries held.
    void clearEntries();
    // A new entry of the record class of this device's data (not added to the entries).
    CAUCEntry* makeCatalogEntry();

    // The catalogue file of a folder in the backup folder, and reading it into this object:
    // true only when it was there and read cleanly, naming known classes and single entry
    // names (the entries read are held either way).
    static std::string catalogPath(const std::string& folderName);
    bool readCatalog(const std::string& folderName);
    // Whether the last catalogue read named only known classes and single entry names.
    bool isCatalogIntact() const;

protected:
    enum State { ROOT, running };

    // With the table of a task that adds rows of its own (CRows).
    CAUCDevice(OXF::OMThread* thread, std::uint32_t maxEntries, const CTable& table);
    // A task's function as the action of one of its rows.
    template <class Task>
    static constexpr OXF::OMActions<CAUCDevice>::Action rowAction(void (Task::*action)())
    {
        return static_cast<OXF::OMActions<CAUCDevice>::Action>(action);
    }

    // Handlers of the device events; the base keeps the device and opens its catalogue, and
    // reports failure 3 without a device. The others are failed checks unless overridden.
    virtual void onReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry);
    virtual void onReceiveDevice(SDDI::ILogicDevice* device);
    virtual void onGetNextChild();
    virtual void onReceiveFolder(const FolderPtr& folder);
    virtual void onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader);
    virtual void onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer);

    void reportSucceeded();
    void reportSucceededWithValue(float value);
    void reportFailed(std::int32_t reason);
    void postNextChild();
    // The folder walk shared by the tasks: the first folder becomes the current one with a
    // snapshot of its children, later ones wait on the pending folders.
    void enterOrPend(const ConstFolderPtr& folder);
    // The next child of the current folder, or empty at its end.
    MMU::CRcPtrConst<PCC::CCatalogNode> nextChild();
    // The last pending folder becomes the current one; false when none is pending.
    bool takePendingFolder();

    MMU::CRcPtrConst<PCC::CCatalogEntry> m_currentEntry;
    ConstFolderPtr m_currentFolder;
    PCC::CCatalogFolder::CIterator m_children;
    std::vector<ConstFolderPtr> m_pendingFolders;
    bool m_isMyCombination = false;
    std::string m_deviceName;
    MMU::CRcPtr<SDDI::ILogicDevice> m_device;
    std::uint32_t m_maxEntries;
    bool m_useUsdData = false;
    bool m_isMyDesign = false;
    std::uint32_t m_implementationVersion = 1;
    std::uint32_t m_maxDataBlocks = kMaxDataBlocks;
    std::vector<CAUCEntry*> m_entries;

private:
    struct CChart;

    // The statechart's actions: the handler of the event taken, with what it carries.
    void takeFolder();
    void takeWriter();
    void takeReader();
    void takeDevice();
    void takeNextChild();
    void takeEntry();
    // Cuts the entries to the limits; true when any was dropped.
    bool trim();

    std::uint16_t m_objectId = 1;
    bool m_started = false;
    bool m_unknownClass = false;
    IAUCTaskResult* m_result = nullptr;
};

// The rows of a task that adds its own to the base's, over the base's states: its rows come
// first, so that in every state they are tried before the base's. Built once, on first use:
//
//     const CAUCDevice::CTable& CFooTask::chartTable()
//     {
//         static const CRows rows({
//             // source trigger            guard  actions                          target
//             {running,  evAUCFoo::eventId, {},    rowAction(&CFooTask::takeFoo),  OXF::OMStay},
//         });
//         return rows.table();
//     }
class CAUCDevice::CRows {
public:
    explicit CRows(std::initializer_list<CRow> own);
    CRows(const CRows&) = delete;
    CRows& operator=(const CRows&) = delete;

    const CTable& table() const { return m_table; }

private:
    // The table points into them.
    std::vector<CRow> m_rows;
    CTable m_table;
};

}  // namespace AUC
