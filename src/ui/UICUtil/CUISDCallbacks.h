// The two callbacks through which the storage layer reaches a storage device catalogue: the
// client callback passed with every logic-device request and the notification callback
// registered with the device manager. Both run on the storage threads, trace the call on
// "UICUtil" and hand it to the catalogue, which only queues an event.
//
// The catalogue may go while the device or the manager still owes an answer or is about to
// notify. So it counts each request it makes (expectAnswer), and when it goes it detaches
// the callbacks: from then on they hand nothing on, and each deletes itself once every
// answer it was owed has come (at once when none is owed). The notification callback is
// detached behind one look-up sent after it was unregistered, whose answer comes after any
// notification the manager had started.
#pragma once

#include <cstdint>
#include <mutex>

#include "persistence/SDDI/IDeviceNotificationCB.h"
#include "persistence/SDDI/ILogicDeviceClientCB.h"

namespace SDDI {
class IDeviceMGR;
}

namespace UICUtil {

class CUIStorageDeviceCatalog;

// The catalogue a callback hands on to, cut off once it goes, and the answers still owed.
class CUISDCallbackLink {
public:
    explicit CUISDCallbackLink(CUIStorageDeviceCatalog* catalog) : m_catalog(catalog) {}

    // One more answer is owed.
    void expectAnswer();
    // Whether the link is cut.
    bool isDetached();

protected:
    virtual ~CUISDCallbackLink() = default;
    // Runs the call with the catalogue while it is attached; for an answer, one less is owed,
    // and a detached link with nothing owed deletes itself afterwards.
    template <class Call>
    void handOn(bool answer, Call call);
    // Cuts the link; deletes it when nothing is owed.
    void detachLink();

private:
    std::mutex m_lock;
    CUIStorageDeviceCatalog* m_catalog;
    std::int32_t m_owed = 0;
    bool m_detached = false;
};

class CUISDClientCB : public SDDI::ILogicDeviceClientCB, public CUISDCallbackLink {
public:
    explicit CUISDClientCB(CUIStorageDeviceCatalog* catalog) : CUISDCallbackLink(catalog) {}
    // The catalogue goes; the callback lives on until the answers owed have come.
    void detach() { detachLink(); }

    void logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) override;
    void logicDeviceError() override;
    void logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry) override;
    void logicDeviceReceiveEntryName(const std::string& name) override;
    void logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) override;
    void logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader) override;
    void logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer) override;
    void logicDeviceSuccess() override;

private:
    ~CUISDClientCB() override = default;
};

class CUISDNotificationCB : public SDDI::IDeviceNotificationCB, public CUISDCallbackLink {
public:
    explicit CUISDNotificationCB(CUIStorageDeviceCatalog* catalog) : CUISDCallbackLink(catalog) {}
    // The catalogue goes: unregisters from the manager (when there is one) and lives on until
    // the manager has answered every look-up, including one sent now behind the notifications.
    void detach(SDDI::IDeviceMGR* manager);

    void deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator* devices) override;
    void deviceNotificationOnActivated(SDDI::ILogicDevice* device) override;
    void deviceNotificationOnPassivated(SDDI::ILogicDevice* device) override;
    void deviceNotificationReceiveDevice(SDDI::ILogicDevice* device) override;

private:
    ~CUISDNotificationCB() = default;
};

}  // namespace UICUtil
