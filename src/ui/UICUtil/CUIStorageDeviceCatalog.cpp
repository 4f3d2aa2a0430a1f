/*
 * Drives a storage device catalogue as a statechart. Client calls and storage answers are posted
 * as events, and the act methods do the work: ask the manager for a device by name, observe it,
 * open its catalogue, show the root folder and apply a pending search. create must come first,
 * since it makes the two callbacks that are passed with the requests, and connect supplies the
 * manager. A request that is to be answered is counted on its callback before it is made, so that
 * the callback can outlive the catalogue until the answer has come. Client requests that no state
 * takes are reported as errors.
 */
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"
#include "ui/UICUtil/CUISDCallbacks.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogCB.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogModels.h"
#include "ui/UICUtil/TraceChannel.h"
#include "ui/UICUtil/UICUtilEvents.h"

namespace UICUtil {

namespace {

using Catalog = CUIStorageDeviceCatalog;

template <class Event>
const Event* as(const OXF::IOxfEvent* event)
{
    return event->isTypeOf(Event::eventId) ? static_cast<const Event*>(event) : nullptr;
}

// The events a client's request queues; those that no state takes are answered as refused.
bool isClientRequest(const OXF::IOxfEvent* event)
{
    // Acquiring a device and opening a folder are not listed, so rootTakeEvent reports no error
    // when no state takes those.
    for (std::int16_t id : {evUICUtilSDCreateCatalogEntry::eventId, evUICUtilSDOverwriteCatalogEntry::eventId,
                            evUICUtilSDChangeCatalogEntry::eventId, evUICUtilSDMakeUniqueEntryName::eventId,
                            evUICUtilSDDeleteCatalogEntry::eventId, evUICUtilSDDeleteAllCatalogEntries::eventId,
                            evUICUtilSDDeleteAllCatalogEntriesRecursively::eventId,
                            evUICUtilSDEmptyAllCatalogEntries::eventId, evUICUtilSDOpenCatalogEntryReader::eventId,
                            evUICUtilSDOpenCatalogEntryWriter::eventId}) {
        if (event->isTypeOf(id)) return true;
    }
    return false;
}

}  // namespace

CUIStorageDeviceCatalog::CUIStorageDeviceCatalog(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(chartTable());
}

CUIStorageDeviceCatalog::~CUIStorageDeviceCatalog()
{
    cancelTimeout(m_changeTimeout);
    // Must come before dropDevice: the observer can only be unregistered while m_device is still
    // held.
    cutCallbacks();
    dropDevice();
    delete m_recursiveDeleter;
    releaseItemModels();
    if (m_catalogCB != nullptr) m_catalogCB->setCatalog(nullptr);
    releaseModels();
}

void CUIStorageDeviceCatalog::post(OXF::IOxfEvent* event)
{
    // Once the statechart has ended nothing is taken any more.
    if (m_ending) {
        // post owns the event from the call on, so a refused one is deleted here and callers must
        // not touch it afterwards.
        delete event;
        return;
    }
    sendOrFail(event);
}

void CUIStorageDeviceCatalog::cutCallbacks()
{
    // The storage layer may still owe answers: the callbacks go once they have come.
    if (m_clientCB != nullptr) {
        if (SDDI::ILogicDevice* device = m_device.get()) {
            // Counted before the call, because the answer comes on a storage thread and could
            // otherwise arrive before it is expected.
            m_clientCB->expectAnswer();
            device->unregisterObserver(m_clientCB);
        }
        // The member is emptied first, since detach may delete the callback at once when nothing
        // is owed. From then on deviceFor gives null and no further request goes out with it.
        std::exchange(m_clientCB, nullptr)->detach();
    }
    if (m_notificationCB != nullptr) std::exchange(m_notificationCB, nullptr)->detach(m_deviceManager);
}

void CUIStorageDeviceCatalog::postOwn(OXF::IOxfEvent* event)
{
    // Noted before it is sent, so that rootTakeEvent finds it however soon the event is taken.
    // Only the address is compared later.
    m_ownRequests.push_back(event);
    sendOrFail(event);
}

bool CUIStorageDeviceCatalog::create()
{
    m_notificationCB = new CUISDNotificationCB(this);
    m_clientCB = new CUISDClientCB(this);
    createModels();
    // The catalogue holds itself alive with this reference; terminateThing gives it back.
    addRef();
    return true;
}

void CUIStorageDeviceCatalog::initialize(UICI::CUIConfirmationTokenPtr token)
{
    post(new evUICUtilInitialize(std::move(token)));
}

void CUIStorageDeviceCatalog::deinitialize(UICI::CUIConfirmationTokenPtr token)
{
    post(new evUICUtilDeinitialize(std::move(token)));
}

bool CUIStorageDeviceCatalog::connect()
{
    m_deviceManager = SDDI::IDeviceMGR::getInstance();
    // A missing manager is only traced and the result is still true. The actions test the pointer,
    // so the catalogue then runs without ever being given a device.
    if (m_deviceManager == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kNoManagerText);
    }
    return true;
}

bool CUIStorageDeviceCatalog::startOnThread(OXF::OMThread* thread)
{
    setThread(thread, false);
    return startBehavior();
}

void CUIStorageDeviceCatalog::terminateThing()
{
    // This may be the last reference and run the destructor, so nothing may use the object after
    // it.
    release();
}

void CUIStorageDeviceCatalog::deleteSelf()
{
    post(new evUICUtilTerminate());
}

void CUIStorageDeviceCatalog::onDestroyRequest()
{
    // post would only delete the event by now, so the behaviour is ended directly.
    if (m_ending) {
        endBehavior();
        return;
    }
    post(new evUICUtilTerminate());
}

void CUIStorageDeviceCatalog::deviceNotificationReceiveDevice(SDDI::ILogicDevice* device)
{
    // A null answer posts nothing, which is what actReceiveDevice relies on when it asserts a
    // device.
    if (device != nullptr) post(new evUICUtilSDReceiveDevice(device));
}

void CUIStorageDeviceCatalog::deviceNotificationOnActivated()
{
    post(new evUICUtilDeviceActivated());
}

void CUIStorageDeviceCatalog::deviceNotificationOnPassivated()
{
    post(new evUICUtilDevicePassivated());
}

void CUIStorageDeviceCatalog::acquireDevice(const char* deviceName, const CParameterPtr& searchProperty, bool notify)
{
    // Nothing is done when the same device is already held, its root is known, no parent folder is
    // set and no search is asked for. Any other call starts over, even for the same name.
    const char* held = getDeviceName();
    if (searchProperty.isNull() && !m_device.isNull() && m_parentFolder.isNull() && !m_rootFolder.isNull() &&
        deviceName != nullptr && held != nullptr && std::string(deviceName) == held) {
        return;
    }
    // actAcquire clears these too, but only once the event is taken; done here, the old device's
    // folder is gone as soon as the call returns.
    m_rootFolder = nullptr;
    setCurrentFolder({});
    post(new evUICUtilSDAcquire(deviceName, searchProperty, notify));
}

void CUIStorageDeviceCatalog::openFolder(const CFolderPtr& folder)
{
    post(new evUICUtilPCCOpenFolder(folder));
}

// This and the requests below only queue an event. The outcome reaches the client later through
// its callback, and a request made while no state takes it comes back as kBusyText.
void CUIStorageDeviceCatalog::createCatalogEntry(const std::string& name, const CPropertiesPtr& properties)
{
    post(new evUICUtilSDCreateCatalogEntry(name, properties));
}

void CUIStorageDeviceCatalog::overwriteCatalogEntry(const CEntryPtr& entry, const CPropertiesPtr& properties)
{
    post(new evUICUtilSDOverwriteCatalogEntry(entry, properties));
}

void CUIStorageDeviceCatalog::changeCatalogEntry(const CEntryPtr& entry, const CPropertiesPtr& properties, bool discard)
{
    post(new evUICUtilSDChangeCatalogEntry(entry, properties, discard));
}

void CUIStorageDeviceCatalog::makeUniqueEntryName()
{
    post(new evUICUtilSDMakeUniqueEntryName());
}

void CUIStorageDeviceCatalog::deleteCatalogEntry(const std::string& name)
{
    post(new evUICUtilSDDeleteCatalogEntry(name));
}

void CUIStorageDeviceCatalog::deleteAllCatalogEntries()
{
    post(new evUICUtilSDDeleteAllCatalogEntries());
}

void CUIStorageDeviceCatalog::deleteAllCatalogEntriesRecursively()
{
    post(new evUICUtilSDDeleteAllCatalogEntriesRecursively());
}

void CUIStorageDeviceCatalog::emptyAllCatalogEntries()
{
    post(new evUICUtilSDEmptyAllCatalogEntries());
}

void CUIStorageDeviceCatalog::openCatalogEntryReader(const CEntryPtr& entry)
{
    post(new evUICUtilSDOpenCatalogEntryReader(entry));
}

void CUIStorageDeviceCatalog::openCatalogEntryWriter(const CEntryPtr& entry)
{
    post(new evUICUtilSDOpenCatalogEntryWriter(entry));
}

// The storage callbacks call this and the methods below on their own threads; posting moves the
// work to the thread that runs the statechart.
void CUIStorageDeviceCatalog::deviceCatalogChanged(const CFolderPtr& folder)
{
    post(new evUICUtilPCCCatalogChanged(folder));
}

void CUIStorageDeviceCatalog::deviceError()
{
    post(new evUICUtilSDError());
}

void CUIStorageDeviceCatalog::deviceReceiveEntry(const CEntryPtr& entry)
{
    post(new evUICUtilPCCReceiveEntry(entry));
}

void CUIStorageDeviceCatalog::deviceReceiveEntryName(const std::string& name)
{
    post(new evUICUtilSDReceiveEntryName(name));
}

void CUIStorageDeviceCatalog::deviceReceiveFolder(const CFolderPtr& folder)
{
    post(new evUICUtilPCCReceiveFolder(folder));
}

void CUIStorageDeviceCatalog::deviceReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    post(new evUICUtilSDReceiveReader(reader));
}

void CUIStorageDeviceCatalog::deviceReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer)
{
    post(new evUICUtilSDReceiveWriter(writer));
}

void CUIStorageDeviceCatalog::deviceSuccess()
{
    post(new evUICUtilSDSuccess());
}

void CUIStorageDeviceCatalog::setCatalogCB(ICatalogCB* client)
{
    // The former client is told first that it has no catalogue any more. The new one hears the
    // current folder at once, which may be null, and need not wait for the next change.
    if (m_catalogCB != nullptr) m_catalogCB->setCatalog(nullptr);
    m_catalogCB = client;
    if (client == nullptr) return;
    client->setCatalog(this);
    client->onFolderChanged(m_currentFolder);
}

SDDI::ILogicDevice* CUIStorageDeviceCatalog::deviceFor()
{
    SDDI::ILogicDevice* device = m_clientCB != nullptr ? m_device.get() : nullptr;
    // Each call counts one answer, so exactly one request with m_clientCB must follow a non-null
    // result. A count without a request would keep the detached callback alive for good.
    if (device != nullptr) m_clientCB->expectAnswer();
    return device;
}

void CUIStorageDeviceCatalog::dropDevice()
{
    // The plain pointer is cleared before the reference is given up, so it does not go on naming a
    // device that is no longer held.
    m_devicePointer.store(nullptr, std::memory_order_release);
    m_device = nullptr;
}

// Actions.

void CUIStorageDeviceCatalog::actInitialize()
{
    if (m_deviceManager != nullptr) m_deviceManager->registerNotificationCB(m_notificationCB);
    dropDevice();
}

void CUIStorageDeviceCatalog::actDeinitialize()
{
    // Unregistering needs the device, so it comes first and dropDevice last.
    if (SDDI::ILogicDevice* device = deviceFor()) device->unregisterObserver(m_clientCB);
    if (m_deviceManager != nullptr) m_deviceManager->unregisterNotificationCB(m_notificationCB);
    releaseItemModels();
    m_nodeList.clear();
    m_selectedIndex = -1;
    setCurrentFolder({});
    m_currentFolder = nullptr;
    m_parentFolder = nullptr;
    m_rootFolder = nullptr;
    m_deviceName.store(nullptr, std::memory_order_release);
    dropDevice();
}

void CUIStorageDeviceCatalog::actAcquire(const char* name, const CParameterPtr& searchProperty, bool notify)
{
    // The old device must stop reporting before it is dropped, or its changes would mix with those
    // of the new one.
    if (SDDI::ILogicDevice* device = deviceFor()) device->unregisterObserver(m_clientCB);
    dropDevice();
    m_rootFolder = nullptr;
    setCurrentFolder({});
    m_selectedIndex = -1;
    m_searchProperty = searchProperty;
    m_notifySearchResult = notify;
    m_deviceName.store(nullptr, std::memory_order_release);
    invalidateFreeSpace();
    // A null name just lets the old device go: no look-up is sent and no name is kept.
    if (m_deviceManager != nullptr && name != nullptr) {
        // The pointer itself is stored, not the text, so the text must last for as long as the
        // name is in use.
        m_deviceName.store(name, std::memory_order_release);
        m_notificationCB->expectAnswer();
        m_deviceManager->getDeviceByName(name, m_notificationCB);
    }
    notifyDeviceStateModels();
}

void CUIStorageDeviceCatalog::actReceiveDevice()
{
    SDDI::ILogicDevice* device = OXF::takenEvent<evUICUtilSDReceiveDevice>(*this).device;
    QEL_ASSERT(device != nullptr);
    // Set before deviceFor, which reads it and would otherwise return null to the unchecked call
    // below.
    m_device = device;
    m_devicePointer.store(device, std::memory_order_release);
    deviceFor()->registerObserver(m_clientCB);
    invalidateFreeSpace();
}

void CUIStorageDeviceCatalog::actOpenCatalog()
{
    if (SDDI::ILogicDevice* device = deviceFor()) device->openCatalog(m_clientCB);
}

void CUIStorageDeviceCatalog::actReactivate()
{
    invalidateFreeSpace();
    actOpenCatalog();
}

void CUIStorageDeviceCatalog::actPassivate()
{
    // The device and its observer are kept, unlike in actDeinitialize, so actReactivate can open
    // the catalogue again without a new look-up.
    m_rootFolder = nullptr;
    setCurrentFolder({});
    m_selectedIndex = -1;
    invalidateFreeSpace();
}

void CUIStorageDeviceCatalog::actRootReceived()
{
    const CFolderPtr& folder = OXF::takenEvent<evUICUtilPCCReceiveFolder>(*this).pointee;
    m_rootFolder = folder;
    const PARI::CParameter* search = m_searchProperty.get();
    if (search == nullptr) {
        setCurrentFolder(folder);
    } else {
        // An empty layer counts as no value, and the search then goes through selectEntryInDevice
        // like one for any other parameter.
        const PARI::CVariant* value =
            search->isLayerEmpty(PARI::CParameter::Temp, true) ? nullptr : search->getValue(PARI::CParameter::Temp, true);
        if (value != nullptr && search->getId() == PCC::kNodeIndex) {
            setCurrentFolder(folder);
            // The node index counts from 1 and the list from 0: 3 selects position 2. A value that
            // is not a number selects -1, no entry.
            setValue(value->isScalar() ? static_cast<float>(value->getLong()) - 1 : -1);
        } else if (selectEntryInDevice(m_searchProperty, m_notifySearchResult).isNull()) {
            setCurrentFolder(folder);
        }
        // The search holds for one root folder only; kept, it would move the selection again when
        // the device is reopened.
        m_searchProperty = nullptr;
        m_notifySearchResult = false;
    }
    // A device that answers without a root folder is treated like one that was passivated.
    if (m_rootFolder.isNull()) post(new evUICUtilDevicePassivated());
}

void CUIStorageDeviceCatalog::showFolder(const CFolderPtr& folder)
{
    m_currentFolder = folder;
    // A folder without a parent is itself the root, so a change at the top level also renews
    // m_rootFolder. A null folder leaves it alone.
    if (!folder.isNull() && folder->getParent().isNull()) m_rootFolder = folder;
    refresh();
    invalidateFreeSpace();
}

void CUIStorageDeviceCatalog::actCatalogChanged()
{
    showFolder(OXF::takenEvent<evUICUtilPCCCatalogChanged>(*this).pointee);
    // A search still pending is applied once the new folder is shown, and then dropped so that
    // later changes leave the selection alone.
    if (!m_searchProperty.isNull()) {
        selectEntryInFolder(m_searchProperty, false);
        m_searchProperty = nullptr;
    }
}

void CUIStorageDeviceCatalog::reportError(const char* text)
{
    // The client hears only that there was an error; the text goes to the trace and, when there is
    // an exception manager, to it.
    if (m_catalogCB != nullptr) m_catalogCB->onCatalogError();
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CUIStorageDeviceCatalog error: ", text);
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance()) exm->throwException(new EXMI::CQEL_DataError(text, EXMI::Error));
}

void CUIStorageDeviceCatalog::reportSuccess()
{
    if (m_catalogCB != nullptr) m_catalogCB->onCatalogSuccess();
}

void CUIStorageDeviceCatalog::actDeleteFirst()
{
    // One node goes per run and the empty list ends the request: with three nodes, three runs each
    // delete one and the fourth posts the end.
    if (m_nodeList.empty()) {
        post(new evUICUtilFinished());
        return;
    }
    // The name is copied because removeNode may free the node, and it is still needed for the
    // device.
    const std::string name = m_nodeList.first()->getName();
    removeNode(name.c_str());
    if (SDDI::ILogicDevice* device = deviceFor()) device->deleteCatalogEntry(name, m_currentFolder.get(), m_clientCB);
}

void CUIStorageDeviceCatalog::actEmptyNext()
{
    // Each run shows the changed folder, clears the thumbnail of the first entry that still has
    // one and returns. The change reported for it starts the next run, until no thumbnail is left.
    showFolder(OXF::takenEvent<evUICUtilPCCCatalogChanged>(*this).pointee);
    CCheckCatalogNodeType type;
    for (const CNodePtr& node : m_nodeList.nodes()) {
        // Nodes that fail the type check are skipped; the cast to an entry below depends on it.
        if (type.check(node.get()).isNull()) continue;
        const CParameterPtr thumbnail = node->getProperty(kThumbnailProperty);
        if (!PARI::CParameter::hasValue(thumbnail, PARI::CParameter::Temp, true)) continue;
        CPropertiesPtr properties(new SDDI::CEntryProperties);
        // The parameter carries only its id and no value, which is what empties the thumbnail.
        properties->add(CParameterPtr(new PARI::CParameter(kThumbnailProperty)));
        if (SDDI::ILogicDevice* device = deviceFor()) {
            device->changeCatalogEntry(static_cast<PCC::CCatalogEntry*>(node.get()), properties, true, m_clientCB);
        }
        return;
    }
    post(new evUICUtilFinished());
}

void CUIStorageDeviceCatalog::actDeleteNextRecursively()
{
    if (m_recursiveDeleter->deleteNext()) {
        // Sent as an own request, so that it is not reported to the client as refused if no state
        // takes it.
        postOwn(new evUICUtilSDDeleteAllCatalogEntries());
    } else if (m_recursiveDeleter->getFailures() > 0) {
        // Entries that could not be deleted make the request fail, not succeed.
        post(new evUICUtilSDError());
    } else {
        post(new evUICUtilFinished());
    }
}

int CUIStorageDeviceCatalog::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    // Erased whether or not a state takes the event, and before it is handled, so that a later
    // event at the same address is not mistaken for an own one.
    const bool own = std::erase(m_ownRequests, event) > 0;
    const int taken = OMReactive::rootTakeEvent();
    if (taken != 0 || own || m_ending || !isClientRequest(event)) return taken;
    // A request that no state takes would be lost: the client hears that it was refused.
    reportError(kBusyText);
    // Reported as consumed although it was refused, since the client already has its answer.
    return eventConsumed;
}

bool CUIStorageDeviceCatalog::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Only the catalogue's own timeout is claimed. Forgetting it here keeps the destructor from
    // cancelling one that no longer exists.
    if (timeout != m_changeTimeout) return false;
    m_changeTimeout = nullptr;
    return true;
}

}  // namespace UICUtil
