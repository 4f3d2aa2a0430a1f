#include "ui/UICUtil/CUIStorageDeviceCatalog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/OXF/OMStateTree.h"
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

CUIStorageDeviceCatalog::CUIStorageDeviceCatalog(OXF::OMThread* thread) : CCatalogReactive(thread)
{
    m_states = new OXF::TStateTree<CUIStorageDeviceCatalog>(
        *this, {{kRoot, -1, true},
                {kStorageDevice, kRoot, true},
                {kUninitialized, kStorageDevice, false},
                {kInitialized, kStorageDevice, true},
                {kAcquireDevice, kInitialized, false},
                {kStorageDeviceValid, kInitialized, true},
                {kPassivated, kStorageDeviceValid, false},
                {kActivated, kStorageDeviceValid, true},
                {kIdleCatalog, kActivated, false},
                {kOverwriteEntry, kActivated, false},
                {kMakeUniqueEntryName, kActivated, false},
                {kEmptyAllEntries, kActivated, false},
                {kDeleteEntry, kActivated, false},
                {kDeleteAllEntriesRecursively, kActivated, false},
                {kDeleteAllEntries, kActivated, false},
                {kCreateAndWriteEntry, kActivated, true},
                {kWaitForEntry, kCreateAndWriteEntry, false},
                {kEntryReceived, kCreateAndWriteEntry, false},
                {kChangeEntry, kActivated, false}});
    setRootState(&m_states->root());
}

CUIStorageDeviceCatalog::~CUIStorageDeviceCatalog()
{
    cancelTimeout(m_changeTimeout);
    cutCallbacks();
    dropDevice();
    delete m_recursiveDeleter;
    releaseItemModels();
    if (m_catalogCB != nullptr) m_catalogCB->setCatalog(nullptr);
    releaseModels();
    delete m_states;
}

void CUIStorageDeviceCatalog::post(OXF::IOxfEvent* event)
{
    // Once the statechart has ended nothing is taken any more.
    if (m_ending) {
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
            m_clientCB->expectAnswer();
            device->unregisterObserver(m_clientCB);
        }
        std::exchange(m_clientCB, nullptr)->detach();
    }
    if (m_notificationCB != nullptr) std::exchange(m_notificationCB, nullptr)->detach(m_deviceManager);
}

void CUIStorageDeviceCatalog::postOwn(OXF::IOxfEvent* event)
{
    m_ownRequests.push_back(event);
    sendOrFail(event);
}

bool CUIStorageDeviceCatalog::create()
{
    m_notificationCB = new CUISDNotificationCB(this);
    m_clientCB = new CUISDClientCB(this);
    createModels();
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
    release();
}

void CUIStorageDeviceCatalog::deleteSelf()
{
    post(new evUICUtilTerminate());
}

void CUIStorageDeviceCatalog::onDestroyRequest()
{
    if (m_ending) {
        endBehavior();
        return;
    }
    post(new evUICUtilTerminate());
}

bool CUIStorageDeviceCatalog::isIn(EState state) const
{
    return m_states->isIn(state);
}

void CUIStorageDeviceCatalog::deviceNotificationReceiveDevice(SDDI::ILogicDevice* device)
{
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
    const char* held = getDeviceName();
    if (searchProperty.isNull() && !m_device.isNull() && m_parentFolder.isNull() && !m_rootFolder.isNull() &&
        deviceName != nullptr && held != nullptr && std::string(deviceName) == held) {
        return;
    }
    m_rootFolder = nullptr;
    setCurrentFolder({});
    post(new evUICUtilSDAcquire(deviceName, searchProperty, notify));
}

void CUIStorageDeviceCatalog::openFolder(const CFolderPtr& folder)
{
    post(new evUICUtilPCCOpenFolder(folder));
}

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
    if (m_catalogCB != nullptr) m_catalogCB->setCatalog(nullptr);
    m_catalogCB = client;
    if (client == nullptr) return;
    client->setCatalog(this);
    client->onFolderChanged(m_currentFolder);
}

SDDI::ILogicDevice* CUIStorageDeviceCatalog::deviceFor()
{
    SDDI::ILogicDevice* device = m_clientCB != nullptr ? m_device.get() : nullptr;
    if (device != nullptr) m_clientCB->expectAnswer();
    return device;
}

void CUIStorageDeviceCatalog::dropDevice()
{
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
    if (SDDI::ILogicDevice* device = deviceFor()) device->unregisterObserver(m_clientCB);
    dropDevice();
    m_rootFolder = nullptr;
    setCurrentFolder({});
    m_selectedIndex = -1;
    m_searchProperty = searchProperty;
    m_notifySearchResult = notify;
    m_deviceName.store(nullptr, std::memory_order_release);
    invalidateFreeSpace();
    if (m_deviceManager != nullptr && name != nullptr) {
        m_deviceName.store(name, std::memory_order_release);
        m_notificationCB->expectAnswer();
        m_deviceManager->getDeviceByName(name, m_notificationCB);
    }
    notifyDeviceStateModels();
}

void CUIStorageDeviceCatalog::actReceiveDevice(SDDI::ILogicDevice* device)
{
    QEL_ASSERT(device != nullptr);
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
    m_rootFolder = nullptr;
    setCurrentFolder({});
    m_selectedIndex = -1;
    invalidateFreeSpace();
}

void CUIStorageDeviceCatalog::actRootReceived(const CFolderPtr& folder)
{
    m_rootFolder = folder;
    const PARI::CParameter* search = m_searchProperty.get();
    if (search == nullptr) {
        setCurrentFolder(folder);
    } else {
        const PARI::CVariant* value =
            search->isLayerEmpty(PARI::CParameter::Temp, true) ? nullptr : search->getValue(PARI::CParameter::Temp, true);
        if (value != nullptr && search->getId() == PCC::kNodeIndex) {
            setCurrentFolder(folder);
            setValue(value->isScalar() ? static_cast<float>(value->getLong()) - 1 : -1);
        } else if (selectEntryInDevice(m_searchProperty, m_notifySearchResult).isNull()) {
            setCurrentFolder(folder);
        }
        m_searchProperty = nullptr;
        m_notifySearchResult = false;
    }
    if (m_rootFolder.isNull()) post(new evUICUtilDevicePassivated());
}

void CUIStorageDeviceCatalog::showFolder(const CFolderPtr& folder)
{
    m_currentFolder = folder;
    if (!folder.isNull() && folder->getParent().isNull()) m_rootFolder = folder;
    refresh();
    invalidateFreeSpace();
}

void CUIStorageDeviceCatalog::actCatalogChanged(const CFolderPtr& folder)
{
    showFolder(folder);
    if (!m_searchProperty.isNull()) {
        selectEntryInFolder(m_searchProperty, false);
        m_searchProperty = nullptr;
    }
}

void CUIStorageDeviceCatalog::reportError(const char* text)
{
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
    if (m_nodeList.empty()) {
        post(new evUICUtilFinished());
        return;
    }
    const std::string name = m_nodeList.first()->getName();
    removeNode(name.c_str());
    if (SDDI::ILogicDevice* device = deviceFor()) device->deleteCatalogEntry(name, m_currentFolder.get(), m_clientCB);
}

void CUIStorageDeviceCatalog::actEmptyNext(const CFolderPtr& folder)
{
    showFolder(folder);
    CCheckCatalogNodeType type;
    for (const CNodePtr& node : m_nodeList.nodes()) {
        if (type.check(node.get()).isNull()) continue;
        const CParameterPtr thumbnail = node->getProperty(kThumbnailProperty);
        if (!PARI::CParameter::hasValue(thumbnail, PARI::CParameter::Temp, true)) continue;
        CPropertiesPtr properties(new SDDI::CEntryProperties);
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
        postOwn(new evUICUtilSDDeleteAllCatalogEntries());
    } else if (m_recursiveDeleter->getFailures() > 0) {
        // Entries that could not be deleted make the request fail, not succeed.
        post(new evUICUtilSDError());
    } else {
        post(new evUICUtilFinished());
    }
}

// The statechart.

void CUIStorageDeviceCatalog::entryAction(int state)
{
    switch (state) {
    case kPassivated: notifyDeviceStateModels(); break;
    case kEmptyAllEntries: post(new evUICUtilPCCCatalogChanged(m_currentFolder)); break;
    case kDeleteAllEntriesRecursively:
        m_recursiveDeleter = new SDDI::CSynchronousStorageDeviceCatalog::CDeleteEntries(m_device.get(), m_rootFolder.get(), true);
        postOwn(new evUICUtilSDDeleteAllCatalogEntries());
        break;
    case kDeleteAllEntries: actDeleteFirst(); break;
    case kChangeEntry: m_changeTimeout = scheduleTimeout(kChangeTimeoutMs, nullptr); break;
    default: break;
    }
}

void CUIStorageDeviceCatalog::exitAction(int state)
{
    switch (state) {
    case kDeleteAllEntriesRecursively:
        delete m_recursiveDeleter;
        m_recursiveDeleter = nullptr;
        refresh();
        invalidateFreeSpace();
        break;
    case kDeleteAllEntries:
        refresh();
        invalidateFreeSpace();
        break;
    case kChangeEntry: cancelTimeout(m_changeTimeout); break;
    default: break;
    }
}

int CUIStorageDeviceCatalog::defaultTransition(int state)
{
    switch (state) {
    case kRoot: return m_states->state(kStorageDevice).enterDefault();
    case kStorageDevice: return m_states->state(kUninitialized).enterDefault();
    case kInitialized: return m_states->state(kAcquireDevice).enterDefault();
    case kStorageDeviceValid:
        actOpenCatalog();
        return m_states->state(kActivated).enterDefault();
    case kActivated: return m_states->state(kIdleCatalog).enterDefault();
    case kCreateAndWriteEntry: return m_states->state(kWaitForEntry).enterDefault();
    default: return 1;
    }
}

int CUIStorageDeviceCatalog::toIdle(int from, void (CUIStorageDeviceCatalog::*action)())
{
    return m_states->transit(from, kIdleCatalog, [&] {
        if (action != nullptr) (this->*action)();
    });
}

int CUIStorageDeviceCatalog::errorToIdle(int from, const char* text)
{
    return m_states->transit(from, kIdleCatalog, [&] { reportError(text); });
}

int CUIStorageDeviceCatalog::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool error = event->isTypeOf(evUICUtilSDError::eventId);
    const bool success = event->isTypeOf(evUICUtilSDSuccess::eventId);
    const bool finished = event->isTypeOf(evUICUtilFinished::eventId);
    switch (state) {
    case kStorageDevice:
        if (event->isTypeOf(evUICUtilTerminate::eventId)) {
            cutCallbacks();
            m_ending = true;
            endBehavior();
            return 1;
        }
        return 0;
    case kUninitialized:
        if (const auto* e = as<evUICUtilInitialize>(event)) {
            UICI::CUIConfirmationTokenPtr token = e->token;
            return m_states->transit(kUninitialized, kInitialized, [&] {
                actInitialize();
                token = nullptr;
            });
        }
        return 0;
    case kInitialized:
        if (const auto* e = as<evUICUtilDeinitialize>(event)) {
            UICI::CUIConfirmationTokenPtr token = e->token;
            return m_states->transit(kInitialized, kUninitialized, [&] {
                actDeinitialize();
                token = nullptr;
            });
        }
        return 0;
    case kAcquireDevice:
        if (event->isTypeOf(evUICUtilDeviceActivated::eventId)) {
            if (const char* name = getDeviceName()) actAcquire(name, m_searchProperty, m_notifySearchResult);
            return 1;
        }
        if (const auto* e = as<evUICUtilSDReceiveDevice>(event)) {
            return m_states->transit(kAcquireDevice, kStorageDeviceValid, [&] { actReceiveDevice(e->device); });
        }
        if (const auto* e = as<evUICUtilSDAcquire>(event)) {
            return m_states->transit(kAcquireDevice, kAcquireDevice,
                                     [&] { actAcquire(e->deviceName, e->searchProperty, e->notify); });
        }
        return 0;
    case kStorageDeviceValid:
        if (const auto* e = as<evUICUtilSDAcquire>(event)) {
            return m_states->transit(kStorageDeviceValid, kAcquireDevice,
                                     [&] { actAcquire(e->deviceName, e->searchProperty, e->notify); });
        }
        return 0;
    case kPassivated:
        if (event->isTypeOf(evUICUtilDeviceActivated::eventId)) {
            return m_states->transit(kPassivated, kActivated, [&] { actReactivate(); });
        }
        return 0;
    case kActivated:
        if (const auto* e = as<evUICUtilPCCCatalogChanged>(event)) {
            actCatalogChanged(e->pointee);
            return 1;
        }
        if (event->isTypeOf(evUICUtilDevicePassivated::eventId)) {
            return m_states->transit(kActivated, kPassivated, [&] { actPassivate(); });
        }
        return 0;
    case kIdleCatalog: {
        SDDI::ILogicDevice* device = m_device.get();
        if (error) return 1;
        if (const auto* e = as<evUICUtilPCCOpenFolder>(event)) {
            setCurrentFolder(e->pointee);
            return 1;
        }
        if (const auto* e = as<evUICUtilSDReceiveWriter>(event)) {
            if (m_catalogCB != nullptr) m_catalogCB->onReceiveWriter(e->pointee, m_catalogCB->getRememberedEntry());
            return 1;
        }
        if (const auto* e = as<evUICUtilSDReceiveReader>(event)) {
            if (m_catalogCB != nullptr) m_catalogCB->onReceiveReader(e->pointee, m_catalogCB->getRememberedEntry());
            return 1;
        }
        if (event->isTypeOf(evUICUtilDeviceActivated::eventId)) {
            actReactivate();
            return 1;
        }
        if (const auto* e = as<evUICUtilPCCReceiveFolder>(event)) {
            actRootReceived(e->pointee);
            return 1;
        }
        if (const auto* e = as<evUICUtilSDOpenCatalogEntryReader>(event)) {
            if (deviceFor() != nullptr) device->openCatalogEntryReader(e->pointee.get(), m_clientCB);
            return 1;
        }
        if (const auto* e = as<evUICUtilSDOpenCatalogEntryWriter>(event)) {
            if (deviceFor() != nullptr) device->openCatalogEntryWriter(e->pointee.get(), m_clientCB);
            return 1;
        }
        if (event->isTypeOf(evUICUtilSDMakeUniqueEntryName::eventId)) {
            return m_states->transit(kIdleCatalog, kMakeUniqueEntryName, [&] {
                if (deviceFor() != nullptr) device->makeUniqueName(m_currentFolder.get(), m_clientCB);
            });
        }
        if (const auto* e = as<evUICUtilSDOverwriteCatalogEntry>(event)) {
            return m_states->transit(kIdleCatalog, kOverwriteEntry, [&] {
                if (deviceFor() != nullptr) device->changeCatalogEntry(e->entry.get(), e->properties, false, m_clientCB);
            });
        }
        if (const auto* e = as<evUICUtilSDChangeCatalogEntry>(event)) {
            return m_states->transit(kIdleCatalog, kChangeEntry, [&] {
                if (deviceFor() != nullptr) device->changeCatalogEntry(e->entry.get(), e->properties, e->discard, m_clientCB);
            });
        }
        if (const auto* e = as<evUICUtilSDCreateCatalogEntry>(event)) {
            return m_states->transit(kIdleCatalog, kCreateAndWriteEntry, [&] {
                if (deviceFor() != nullptr) device->createCatalogEntry(e->name, e->properties, m_currentFolder.get(), m_clientCB);
            });
        }
        if (const auto* e = as<evUICUtilSDDeleteCatalogEntry>(event)) {
            return m_states->transit(kIdleCatalog, kDeleteEntry, [&] {
                removeNode(e->text.c_str());
                if (deviceFor() != nullptr) device->deleteCatalogEntry(e->text, m_currentFolder.get(), m_clientCB);
            });
        }
        if (event->isTypeOf(evUICUtilSDDeleteAllCatalogEntries::eventId)) return m_states->transit(kIdleCatalog, kDeleteAllEntries);
        if (event->isTypeOf(evUICUtilSDDeleteAllCatalogEntriesRecursively::eventId)) {
            return m_states->transit(kIdleCatalog, kDeleteAllEntriesRecursively);
        }
        if (event->isTypeOf(evUICUtilSDEmptyAllCatalogEntries::eventId)) return m_states->transit(kIdleCatalog, kEmptyAllEntries);
        return 0;
    }
    case kOverwriteEntry:
        if (const auto* e = as<evUICUtilPCCReceiveEntry>(event)) {
            if (SDDI::ILogicDevice* device = deviceFor()) device->openCatalogEntryWriter(e->pointee.get(), m_clientCB);
            return 1;
        }
        if (const auto* e = as<evUICUtilSDReceiveWriter>(event)) {
            return m_states->transit(kOverwriteEntry, kIdleCatalog, [&] {
                if (m_catalogCB != nullptr) m_catalogCB->onReceiveWriter(e->pointee, m_catalogCB->getRememberedEntry());
            });
        }
        if (error) return errorToIdle(kOverwriteEntry, "Overwrite Catalog Entry failed");
        return 0;
    case kMakeUniqueEntryName:
        if (const auto* e = as<evUICUtilSDReceiveEntryName>(event)) {
            return m_states->transit(kMakeUniqueEntryName, kIdleCatalog, [&] {
                if (m_catalogCB != nullptr) m_catalogCB->onReceiveEntryName(e->text);
            });
        }
        if (error) return errorToIdle(kMakeUniqueEntryName, "Generating unique Catalog Entry Name failed");
        return 0;
    case kEmptyAllEntries:
        if (const auto* e = as<evUICUtilPCCCatalogChanged>(event)) {
            actEmptyNext(e->pointee);
            return 1;
        }
        if (finished) return toIdle(kEmptyAllEntries, &Catalog::reportSuccess);
        if (error) return errorToIdle(kEmptyAllEntries, "Empty all Catalog Entries failed");
        return 0;
    case kDeleteEntry:
        if (success) return toIdle(kDeleteEntry, &Catalog::reportSuccess);
        if (error) return errorToIdle(kDeleteEntry, "Delete Catalog Entry failed");
        return 0;
    case kDeleteAllEntriesRecursively:
        if (event->isTypeOf(evUICUtilSDDeleteAllCatalogEntries::eventId)) {
            actDeleteNextRecursively();
            return 1;
        }
        if (finished) return toIdle(kDeleteAllEntriesRecursively, &Catalog::reportSuccess);
        if (error) return errorToIdle(kDeleteAllEntriesRecursively, "Delete all Catalog Entries recursively failed");
        return 0;
    case kDeleteAllEntries:
        if (const auto* e = as<evUICUtilPCCCatalogChanged>(event)) {
            m_currentFolder = e->pointee;
            if (!m_currentFolder.isNull() && m_currentFolder->getParent().isNull()) m_rootFolder = m_currentFolder;
            actDeleteFirst();
            return 1;
        }
        if (finished) return toIdle(kDeleteAllEntries, &Catalog::reportSuccess);
        if (error) return errorToIdle(kDeleteAllEntries, "Delete all Catalog Entries failed");
        return 0;
    case kCreateAndWriteEntry:
        if (error) return errorToIdle(kCreateAndWriteEntry, "Create and Write Catalog Entry failed");
        return 0;
    case kWaitForEntry:
        if (const auto* e = as<evUICUtilPCCReceiveEntry>(event)) {
            CEntryPtr entry = e->pointee;
            return m_states->transit(kWaitForEntry, kEntryReceived, [&] {
                m_searchProperty = entry.isNull() ? CParameterPtr() : entry->getProperty(PCC::kNodeName);
                if (m_catalogCB != nullptr) m_catalogCB->rememberEntry(MMU::CRcPtrConst<PCC::CCatalogEntry>(entry.get()));
                postOwn(new evUICUtilSDOpenCatalogEntryWriter(entry));
            });
        }
        return 0;
    case kEntryReceived:
        if (const auto* e = as<evUICUtilSDOpenCatalogEntryWriter>(event)) {
            if (SDDI::ILogicDevice* device = deviceFor()) device->openCatalogEntryWriter(e->pointee.get(), m_clientCB);
            return 1;
        }
        if (const auto* e = as<evUICUtilSDReceiveWriter>(event)) {
            return m_states->transit(kCreateAndWriteEntry, kIdleCatalog, [&] {
                if (m_catalogCB != nullptr) m_catalogCB->onReceiveWriter(e->pointee, m_catalogCB->getRememberedEntry());
            });
        }
        return 0;
    case kChangeEntry:
        if (event->isTypeOf(OXF::OMTimeoutEventId) && event == m_changeTimeout) {
            post(new evUICUtilSDError());
            return 1;
        }
        if (event->isTypeOf(evUICUtilPCCReceiveEntry::eventId)) {
            post(new evUICUtilSDSuccess());
            return 1;
        }
        if (success) return toIdle(kChangeEntry, &Catalog::reportSuccess);
        if (error) return errorToIdle(kChangeEntry, "Change Catalog Entry failed");
        return 0;
    default: return 0;
    }
}

int CUIStorageDeviceCatalog::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool own = std::erase(m_ownRequests, event) > 0;
    const int taken = OMReactive::rootTakeEvent();
    if (taken != 0 || own || m_ending || !isClientRequest(event)) return taken;
    // A request that no state takes would be lost: the client hears that it was refused.
    reportError(kBusyText);
    return eventConsumed;
}

bool CUIStorageDeviceCatalog::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_changeTimeout) return false;
    m_changeTimeout = nullptr;
    return true;
}

}  // namespace UICUtil
