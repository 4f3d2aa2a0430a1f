// Waiting for a device: CDeviceAnswer takes the one answer to a request to a logic device,
// CDeviceLookup the device manager's answer to a look-up by name, and another thread waits
// for it. Both are made with new and let go with done(): at once when the
// answer came, else when it comes, so an answer that comes late never reaches a deleted
// object.
//
//     auto* answer = new SDDI::CDeviceAnswer;
//     device->openCatalog(answer);
//     if (answer->await() && answer->getKind() == SDDI::CDeviceAnswer::EKind::Folder) root = answer->getFolder();
//     answer->done();
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "persistence/PCC/CCatalogFolder.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "persistence/SDDI/IDeviceNotificationCB.h"
#include "persistence/SDDI/ILogicDeviceClientCB.h"

namespace SDDI {

// The waiting and the letting go, for both kinds of answer.
class CAwaitedAnswer {
public:
    // Until the answer came (every request to a device or the manager is answered).
    void await();
    // True when the answer came within the limit.
    bool await(std::chrono::milliseconds limit);
    // The waiter is done: deletes the object now or when the answer comes.
    void done();

protected:
    CAwaitedAnswer() = default;
    virtual ~CAwaitedAnswer();
    // Stores the answer under the lock (the first one only) and wakes the waiter.
    template <class Store>
    void answer(Store store);

private:
    std::mutex m_lock;
    std::condition_variable m_answered;
    bool m_hasAnswer = false;
    bool m_abandoned = false;
};

class CDeviceAnswer : public ILogicDeviceClientCB, public CAwaitedAnswer {
public:
    enum class EKind { None, Error, Entry, EntryName, Folder, Reader, Writer, Success };

    // Valid once await answered true.
    EKind getKind() const { return m_kind; }
    const MMU::CRcPtr<PCC::CCatalogEntry>& getEntry() const { return m_entry; }
    const std::string& getEntryName() const { return m_entryName; }
    const MMU::CRcPtr<PCC::CCatalogFolder>& getFolder() const { return m_folder; }
    const MMU::CRcPtr<CDeviceCatalogReader>& getReader() const { return m_reader; }
    const MMU::CRcPtr<CDeviceCatalogWriter>& getWriter() const { return m_writer; }

    // Observer notices are not answers.
    void logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>&) override {}
    void logicDeviceError() override;
    void logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry) override;
    void logicDeviceReceiveEntryName(const std::string& name) override;
    void logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) override;
    void logicDeviceReceiveReader(const MMU::CRcPtr<CDeviceCatalogReader>& reader) override;
    void logicDeviceReceiveWriter(const MMU::CRcPtr<CDeviceCatalogWriter>& writer) override;
    void logicDeviceSuccess() override;

private:
    ~CDeviceAnswer() override = default;

    EKind m_kind = EKind::None;
    MMU::CRcPtr<PCC::CCatalogEntry> m_entry;
    std::string m_entryName;
    MMU::CRcPtr<PCC::CCatalogFolder> m_folder;
    MMU::CRcPtr<CDeviceCatalogReader> m_reader;
    MMU::CRcPtr<CDeviceCatalogWriter> m_writer;
};

class CDeviceLookup : public IDeviceNotificationCB, public CAwaitedAnswer {
public:
    // The device asked for (null when none has the name), once await answered true; the
    // lookup holds a reference on it.
    ILogicDevice* getDevice() const;

    void deviceNotificationReceiveDeviceList(CDeviceEnumerator* devices) override;
    void deviceNotificationOnActivated(ILogicDevice*) override {}
    void deviceNotificationOnPassivated(ILogicDevice*) override {}
    void deviceNotificationReceiveDevice(ILogicDevice* device) override;

private:
    ~CDeviceLookup() override;

    ILogicDevice* m_device = nullptr;
};

}  // namespace SDDI
