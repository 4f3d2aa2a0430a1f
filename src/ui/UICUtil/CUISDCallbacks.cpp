/*
 * Passes storage device callbacks to the catalog for as long as the catalog is attached, and keeps
 * each callback object alive until the answers it is owed have arrived. The link's lock guards the
 * catalog pointer, the detached flag and the count of owed answers. Every forwarded call goes
 * through handOn, which states whether it settles an answer. Once detached, the object deletes
 * itself when nothing more is owed, so it must be created with new and left alone after detaching.
 */
#include "ui/UICUtil/CUISDCallbacks.h"

#include "persistence/SDDI/CDeviceEnumerator.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "persistence/SDDI/ILogicDevice.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICUtil/TraceChannel.h"

namespace UICUtil {

namespace {

void traceCall(std::int32_t level, const char* who, const char* what)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, who, ": ", what);
}

void traceClient(const char* what, std::int32_t level = TCSI::Level::Info)
{
    traceCall(level, "CUISDClientCB", what);
}

void traceNotification(const char* what)
{
    traceCall(TCSI::Level::Info, "CUISDNotificationCB", what);
}

}  // namespace

// Call this before the request is issued. An answer that arrived first would find the count at 0
// and settle nothing, and the late increment would then keep a detached object alive.
void CUISDCallbackLink::expectAnswer()
{
    std::lock_guard lock(m_lock);
    ++m_owed;
}

bool CUISDCallbackLink::isDetached()
{
    std::lock_guard lock(m_lock);
    return m_detached;
}

template <class Call>
void CUISDCallbackLink::handOn(bool answer, Call call)
{
    bool gone = false;
    {
        std::lock_guard lock(m_lock);
        // The call runs under the lock, so detachLink waits for it to finish and the catalog
        // cannot detach in the middle of it.
        if (!m_detached) call(*m_catalog);
        if (answer && m_owed > 0) --m_owed;
        // Only an answer can be the last thing awaited. With two owed at detaching, the first
        // leaves 1 and the second reaches 0 and deletes the object. A notification never deletes
        // it.
        gone = m_detached && m_owed == 0 && answer;
    }
    // The lock has been released by the end of the block above; it is a member, so it must not be
    // held while the object is destroyed.
    if (gone) delete this;
}

void CUISDCallbackLink::detachLink()
{
    bool gone = false;
    {
        std::lock_guard lock(m_lock);
        m_detached = true;
        m_catalog = nullptr;
        // With nothing owed, no answer will come to delete the object, so it goes now.
        gone = m_owed == 0;
    }
    if (gone) delete this;
}

void CUISDClientCB::logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>& folder)
{
    // Traced before handOn, so calls that arrive after detaching still appear in the trace.
    traceClient("logicDeviceCatalogChanged");
    // A catalog change comes unasked, so it leaves the owed count alone.
    handOn(false, [&](CUIStorageDeviceCatalog& catalog) { catalog.deviceCatalogChanged(folder); });
}

void CUISDClientCB::logicDeviceError()
{
    traceClient("logicDeviceError", TCSI::Level::Error);
    // An error also settles the request, just as a result does.
    handOn(true, [](CUIStorageDeviceCatalog& catalog) { catalog.deviceError(); });
}

void CUISDClientCB::logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry)
{
    traceClient("logicDeviceReceiveEntry");
    handOn(true, [&](CUIStorageDeviceCatalog& catalog) { catalog.deviceReceiveEntry(entry); });
}

void CUISDClientCB::logicDeviceReceiveEntryName(const std::string& name)
{
    traceClient("logicDeviceReceiveEntryName");
    handOn(true, [&](CUIStorageDeviceCatalog& catalog) { catalog.deviceReceiveEntryName(name); });
}

void CUISDClientCB::logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder)
{
    traceClient("logicDeviceReceiveFolder");
    handOn(true, [&](CUIStorageDeviceCatalog& catalog) { catalog.deviceReceiveFolder(folder); });
}

void CUISDClientCB::logicDeviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    traceClient("logicDeviceReceiveReader");
    handOn(true, [&](CUIStorageDeviceCatalog& catalog) { catalog.deviceReceiveReader(reader); });
}

void CUISDClientCB::logicDeviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer)
{
    traceClient("logicDeviceReceiveWriter");
    handOn(true, [&](CUIStorageDeviceCatalog& catalog) { catalog.deviceReceiveWriter(writer); });
}

void CUISDClientCB::logicDeviceSuccess()
{
    traceClient("logicDeviceSuccess");
    handOn(true, [](CUIStorageDeviceCatalog& catalog) { catalog.deviceSuccess(); });
}

void CUISDNotificationCB::detach(SDDI::IDeviceMGR* manager)
{
    if (manager != nullptr) {
        // The order matters: unregister, count the answer, ask, then detach. The count keeps the
        // object alive past detachLink, and by then the catalog is no longer called.
        manager->unregisterNotificationCB(this);
        // Answered on the manager's thread after any notification it was giving.
        expectAnswer();
        manager->getDeviceByName("", this);
    }
    detachLink();
}

void CUISDNotificationCB::deviceNotificationReceiveDeviceList(SDDI::CDeviceEnumerator* devices)
{
    // The list is not used, but it is handed over with ownership and has to be freed.
    delete devices;
}

void CUISDNotificationCB::deviceNotificationOnActivated(SDDI::ILogicDevice* device)
{
    handOn(false, [&](CUIStorageDeviceCatalog& catalog) {
        SDDI::ILogicDevice* current = catalog.getStorageDevice();
        // The catalog's current device is recognised by pointer, not by name.
        if (device != nullptr && device == current) {
            traceNotification("deviceNotificationOnActivated");
            catalog.deviceNotificationOnActivated();
            return;
        }
        const char* awaited = catalog.getDeviceName();
        // Without a current device, the one whose name the catalog is waiting for is accepted. The
        // null tests come first because both the device and the name may be missing.
        if (current == nullptr && awaited != nullptr && device != nullptr && device->getName() == awaited) {
            catalog.deviceNotificationOnActivated();
        }
    });
}

void CUISDNotificationCB::deviceNotificationOnPassivated(SDDI::ILogicDevice* device)
{
    handOn(false, [&](CUIStorageDeviceCatalog& catalog) {
        // Other devices going passive do not concern the catalog.
        if (device == nullptr || device != catalog.getStorageDevice()) return;
        traceNotification("deviceNotificationOnPassivated");
        catalog.deviceNotificationOnPassivated();
    });
}

void CUISDNotificationCB::deviceNotificationReceiveDevice(SDDI::ILogicDevice* device)
{
    traceNotification("deviceNotificationReceiveDevice");
    // This settles an owed answer, so after detach it can be the call that deletes the object.
    handOn(true, [&](CUIStorageDeviceCatalog& catalog) { catalog.deviceNotificationReceiveDevice(device); });
}

}  // namespace UICUtil
