// The storage catalogue's statechart as its rows: the state tree, the entry and exit actions,
// and the transitions of each state in the order in which the state tries them; below them the
// actions that the rows name and that read the event being taken.
#include "framework/OXF/OMStatechart.h"
#include "persistence/SDDI/CSynchronousStorageDeviceCatalog.h"
#include "ui/UICUtil/CUISDCallbacks.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogCB.h"
#include "ui/UICUtil/UICUtilEvents.h"

namespace UICUtil {

// Turns client requests and device answers, both queued as events, into calls on the logic device
// and reports to the client. A storage request is accepted in kIdleCatalog, where its row calls
// the device or enters a state whose entry action starts the work. The device answers through
// m_clientCB, whose answers return as further events, so a request advances one event at a time
// until a row leads back to kIdleCatalog. Actions take no arguments and read the event being taken
// through OXF::takenEvent, so an action fits only rows whose trigger is the event type it names.
struct CUIStorageDeviceCatalog::CChart : OXF::OMChartOf<CUIStorageDeviceCatalog, CChart> {
    using Error = evUICUtilSDError;
    using Finished = evUICUtilFinished;
    using Success = evUICUtilSDSuccess;

    // Each row names a state and its parent, in the order of EState with parents before their
    // children. Nesting lets a parent's row serve its substates: evUICUtilDevicePassivated on
    // kActivated also ends a running request. Creating has two substates because it waits for two
    // answers, first the new entry and then its writer.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kStorageDevice, kRoot},
        {kUninitialized, kStorageDevice},
        {kInitialized, kStorageDevice},
        {kAcquireDevice, kInitialized},
        {kStorageDeviceValid, kInitialized},
        {kPassivated, kStorageDeviceValid},
        {kActivated, kStorageDeviceValid},
        {kIdleCatalog, kActivated},
        {kOverwriteEntry, kActivated},
        {kMakeUniqueEntryName, kActivated},
        {kEmptyAllEntries, kActivated},
        {kDeleteEntry, kActivated},
        {kDeleteAllEntriesRecursively, kActivated},
        {kDeleteAllEntries, kActivated},
        {kCreateAndWriteEntry, kActivated},
        {kWaitForEntry, kCreateAndWriteEntry},
        {kEntryReceived, kCreateAndWriteEntry},
        {kChangeEntry, kActivated},
    };
    // Exit actions belong to the state rather than to single rows, so they run however it is left:
    // success, error, passivation or deinitialization. That is what frees the recursive deleter
    // and cancels the change timeout when the device is passivated halfway through. The two
    // delete-all states refresh the list and the free space once on leaving, not after each
    // deletion.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                       entry                            exit
        {kPassivated,                  &S::notifyDeviceStateModels,     {}},
        {kEmptyAllEntries,             &S::actStartEmptying,            {}},
        {kDeleteAllEntriesRecursively, &S::actStartDeletingRecursively, {&S::actStopDeletingRecursively, &S::refresh, &S::invalidateFreeSpace}},
        {kDeleteAllEntries,            &S::actDeleteFirst,              {&S::refresh, &S::invalidateFreeSpace}},
        {kChangeEntry,                 &S::actScheduleChangeTimeout,    &S::actCancelChangeTimeout},
    };
    // A substate's row goes before its parent's: evUICUtilPCCCatalogChanged normally runs
    // actCatalogChanged, but in kEmptyAllEntries and kDeleteAllEntries it drives the next step
    // instead. OMStay keeps the state active, so a loop has to start its next step from the row's
    // action. For example, an overwrite goes from kIdleCatalog to kOverwriteEntry, stays there
    // when the entry arrives and returns to kIdleCatalog with the writer. A new evUICUtilSDAcquire
    // is taken both while waiting for a device and anywhere below kStorageDeviceValid, where it
    // abandons the work in progress.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                      trigger                                                 guard, actions, target
        {kStorageDevice,               evUICUtilTerminate::eventId,                            {}, &S::actTerminate, OXF::OMStay},
        {kUninitialized,               evUICUtilInitialize::eventId,                           {}, &S::actInitialize, kInitialized},
        {kInitialized,                 evUICUtilDeinitialize::eventId,                         {}, &S::actDeinitialize, kUninitialized},
        {kAcquireDevice,               evUICUtilDeviceActivated::eventId,                      {}, &S::actAcquireAgain, OXF::OMStay},
        {kAcquireDevice,               evUICUtilSDReceiveDevice::eventId,                      {}, &S::actReceiveDevice, kStorageDeviceValid},
        {kAcquireDevice,               evUICUtilSDAcquire::eventId,                            {}, &S::actAcquireRequested, kAcquireDevice},
        {kStorageDeviceValid,          OXF::OMDefault,                                         {}, &S::actOpenCatalog, kActivated},
        {kStorageDeviceValid,          evUICUtilSDAcquire::eventId,                            {}, &S::actAcquireRequested, kAcquireDevice},
        {kPassivated,                  evUICUtilDeviceActivated::eventId,                      {}, &S::actReactivate, kActivated},
        {kActivated,                   evUICUtilPCCCatalogChanged::eventId,                    {}, &S::actCatalogChanged, OXF::OMStay},
        {kActivated,                   evUICUtilDevicePassivated::eventId,                     {}, &S::actPassivate, kPassivated},
        {kIdleCatalog,                 Error::eventId,                                         {}, {}, OXF::OMStay},
        {kIdleCatalog,                 evUICUtilPCCOpenFolder::eventId,                        {}, &S::actOpenFolder, OXF::OMStay},
        {kIdleCatalog,                 evUICUtilSDReceiveWriter::eventId,                      {}, &S::actHandOverWriter, OXF::OMStay},
        {kIdleCatalog,                 evUICUtilSDReceiveReader::eventId,                      {}, &S::actHandOverReader, OXF::OMStay},
        {kIdleCatalog,                 evUICUtilDeviceActivated::eventId,                      {}, &S::actReactivate, OXF::OMStay},
        {kIdleCatalog,                 evUICUtilPCCReceiveFolder::eventId,                     {}, &S::actRootReceived, OXF::OMStay},
        {kIdleCatalog,                 evUICUtilSDOpenCatalogEntryReader::eventId,             {}, &S::actOpenReader, OXF::OMStay},
        {kIdleCatalog,                 evUICUtilSDOpenCatalogEntryWriter::eventId,             {}, &S::actOpenWriter, OXF::OMStay},
        {kIdleCatalog,                 evUICUtilSDMakeUniqueEntryName::eventId,                {}, &S::actMakeUniqueName, kMakeUniqueEntryName},
        {kIdleCatalog,                 evUICUtilSDOverwriteCatalogEntry::eventId,              {}, &S::actOverwrite, kOverwriteEntry},
        {kIdleCatalog,                 evUICUtilSDChangeCatalogEntry::eventId,                 {}, &S::actChange, kChangeEntry},
        {kIdleCatalog,                 evUICUtilSDCreateCatalogEntry::eventId,                 {}, &S::actCreate, kCreateAndWriteEntry},
        {kIdleCatalog,                 evUICUtilSDDeleteCatalogEntry::eventId,                 {}, &S::actDeleteOne, kDeleteEntry},
        {kIdleCatalog,                 evUICUtilSDDeleteAllCatalogEntries::eventId,            {}, {}, kDeleteAllEntries},
        {kIdleCatalog,                 evUICUtilSDDeleteAllCatalogEntriesRecursively::eventId, {}, {}, kDeleteAllEntriesRecursively},
        {kIdleCatalog,                 evUICUtilSDEmptyAllCatalogEntries::eventId,             {}, {}, kEmptyAllEntries},
        {kOverwriteEntry,              evUICUtilPCCReceiveEntry::eventId,                      {}, &S::actOpenWriterOnAnswer, OXF::OMStay},
        {kOverwriteEntry,              evUICUtilSDReceiveWriter::eventId,                      {}, &S::actHandOverWriter, kIdleCatalog},
        {kOverwriteEntry,              Error::eventId,                                         {},
            &S::reportFailureOf<kOverwriteEntry>, kIdleCatalog},
        {kMakeUniqueEntryName,         evUICUtilSDReceiveEntryName::eventId,                   {}, &S::actHandOverEntryName, kIdleCatalog},
        {kMakeUniqueEntryName,         Error::eventId,                                         {},
            &S::reportFailureOf<kMakeUniqueEntryName>, kIdleCatalog},
        {kEmptyAllEntries,             evUICUtilPCCCatalogChanged::eventId,                    {}, &S::actEmptyNext, OXF::OMStay},
        {kEmptyAllEntries,             Finished::eventId,                                      {}, &S::reportSuccess, kIdleCatalog},
        {kEmptyAllEntries,             Error::eventId,                                         {},
            &S::reportFailureOf<kEmptyAllEntries>, kIdleCatalog},
        {kDeleteEntry,                 Success::eventId,                                       {}, &S::reportSuccess, kIdleCatalog},
        {kDeleteEntry,                 Error::eventId,                                         {}, &S::reportFailureOf<kDeleteEntry>, kIdleCatalog},
        {kDeleteAllEntriesRecursively, evUICUtilSDDeleteAllCatalogEntries::eventId,            {}, &S::actDeleteNextRecursively, OXF::OMStay},
        {kDeleteAllEntriesRecursively, Finished::eventId,                                      {}, &S::reportSuccess, kIdleCatalog},
        {kDeleteAllEntriesRecursively, Error::eventId,                                         {},
            &S::reportFailureOf<kDeleteAllEntriesRecursively>, kIdleCatalog},
        {kDeleteAllEntries,            evUICUtilPCCCatalogChanged::eventId,                    {}, &S::actDeleteAllChanged, OXF::OMStay},
        {kDeleteAllEntries,            Finished::eventId,                                      {}, &S::reportSuccess, kIdleCatalog},
        {kDeleteAllEntries,            Error::eventId,                                         {},
            &S::reportFailureOf<kDeleteAllEntries>, kIdleCatalog},
        {kCreateAndWriteEntry,         Error::eventId,                                         {},
            &S::reportFailureOf<kCreateAndWriteEntry>, kIdleCatalog},
        {kWaitForEntry,                evUICUtilPCCReceiveEntry::eventId,                      {}, &S::actEntryReceived, kEntryReceived},
        {kEntryReceived,               evUICUtilSDOpenCatalogEntryWriter::eventId,             {}, &S::actOpenWriter, OXF::OMStay},
        {kEntryReceived,               evUICUtilSDReceiveWriter::eventId,                      {}, &S::actHandOverWriter, kIdleCatalog},
        {kChangeEntry,                 &S::m_changeTimeout,                                    {}, &S::actPostError, OXF::OMStay},
        {kChangeEntry,                 evUICUtilPCCReceiveEntry::eventId,                      {}, &S::actPostSuccess, OXF::OMStay},
        {kChangeEntry,                 Success::eventId,                                       {}, &S::reportSuccess, kIdleCatalog},
        {kChangeEntry,                 Error::eventId,                                         {}, &S::reportFailureOf<kChangeEntry>, kIdleCatalog},
    };

    // Gives the error text for a state that carries out a request, and an empty text for other
    // states.
    static const char* failureText(int state);
};

const OXF::OMStatechartTable<CUIStorageDeviceCatalog>& CUIStorageDeviceCatalog::chartTable()
{
    return CChart::table();
}

const char* CUIStorageDeviceCatalog::CChart::failureText(int state)
{
    switch (state) {
    case kOverwriteEntry: return "Overwrite Catalog Entry failed";
    case kMakeUniqueEntryName: return "Generating unique Catalog Entry Name failed";
    case kEmptyAllEntries: return "Empty all Catalog Entries failed";
    case kDeleteEntry: return "Delete Catalog Entry failed";
    case kDeleteAllEntriesRecursively: return "Delete all Catalog Entries recursively failed";
    case kDeleteAllEntries: return "Delete all Catalog Entries failed";
    case kCreateAndWriteEntry: return "Create and Write Catalog Entry failed";
    case kChangeEntry: return "Change Catalog Entry failed";
    // A new request state needs its own case above, or reportFailureOf would hand the client an
    // empty text.
    default: return "";
    }
}

// The state is a template argument because a row can hold only a member function without
// parameters. reportFailureOf<kDeleteEntry>, for instance, reports "Delete Catalog Entry failed".
template <int State>
void CUIStorageDeviceCatalog::reportFailureOf()
{
    reportError(CChart::failureText(State));
}

// Its row sits on kStorageDevice, so the request to end is taken in every state below it, even in
// the middle of a storage request.
void CUIStorageDeviceCatalog::actTerminate()
{
    // The callbacks are cut off before the statechart ends, because the device may still answer
    // later and must not reach an object about to be deleted.
    cutCallbacks();
    m_ending = true;
    endBehavior();
}

void CUIStorageDeviceCatalog::actAcquireRequested()
{
    const auto& request = OXF::takenEvent<evUICUtilSDAcquire>(*this);
    actAcquire(request.deviceName, request.searchProperty, request.notify);
}

// Runs when a device is activated while the catalogue is still waiting for one, and repeats the
// acquisition with the stored name, search property and notify flag.
void CUIStorageDeviceCatalog::actAcquireAgain()
{
    // The name is null until one has been stored; the activation then has no effect.
    if (const char* name = getDeviceName()) actAcquire(name, m_searchProperty, m_notifySearchResult);
}

// Showing a folder needs no answer from the device, so the row stays in kIdleCatalog.
void CUIStorageDeviceCatalog::actOpenFolder()
{
    setCurrentFolder(OXF::takenEvent<evUICUtilPCCOpenFolder>(*this).pointee);
}

// The reader event does not say which entry it belongs to, so the entry remembered in the client
// object goes with it. Without a client the reader is not passed on.
void CUIStorageDeviceCatalog::actHandOverReader()
{
    if (m_catalogCB != nullptr) {
        m_catalogCB->onReceiveReader(OXF::takenEvent<evUICUtilSDReceiveReader>(*this).pointee, m_catalogCB->getRememberedEntry());
    }
}

// Shared by three states. In kIdleCatalog it answers a plain writer request; in kOverwriteEntry
// and kEntryReceived it is the last step, and the client learns of success by receiving the
// writer, not through reportSuccess.
void CUIStorageDeviceCatalog::actHandOverWriter()
{
    if (m_catalogCB != nullptr) {
        m_catalogCB->onReceiveWriter(OXF::takenEvent<evUICUtilSDReceiveWriter>(*this).pointee, m_catalogCB->getRememberedEntry());
    }
}

// The name itself is the successful result; reportSuccess is not called for this request.
void CUIStorageDeviceCatalog::actHandOverEntryName()
{
    if (m_catalogCB != nullptr) m_catalogCB->onReceiveEntryName(OXF::takenEvent<evUICUtilSDReceiveEntryName>(*this).text);
}

// The catalogue stays idle while the device opens the reader; the answer arrives later as
// evUICUtilSDReceiveReader.
void CUIStorageDeviceCatalog::actOpenReader()
{
    if (SDDI::ILogicDevice* device = deviceFor()) {
        device->openCatalogEntryReader(OXF::takenEvent<evUICUtilSDOpenCatalogEntryReader>(*this).pointee.get(), m_clientCB);
    }
}

// Serves the client's own request in kIdleCatalog and also the event that actEntryReceived queues
// for a newly created entry.
void CUIStorageDeviceCatalog::actOpenWriter()
{
    if (SDDI::ILogicDevice* device = deviceFor()) {
        device->openCatalogEntryWriter(OXF::takenEvent<evUICUtilSDOpenCatalogEntryWriter>(*this).pointee.get(), m_clientCB);
    }
}

// Second step of an overwrite: the writer is opened on the entry the device returned after the
// change, not on the one in the original request.
void CUIStorageDeviceCatalog::actOpenWriterOnAnswer()
{
    if (SDDI::ILogicDevice* device = deviceFor()) {
        device->openCatalogEntryWriter(OXF::takenEvent<evUICUtilPCCReceiveEntry>(*this).pointee.get(), m_clientCB);
    }
}

// The current folder is passed along as the place for which the name is to be made.
void CUIStorageDeviceCatalog::actMakeUniqueName()
{
    if (SDDI::ILogicDevice* device = deviceFor()) device->makeUniqueName(m_currentFolder.get(), m_clientCB);
}

// First step of an overwrite: the entry gets its new properties, and the returned entry then
// triggers actOpenWriterOnAnswer.
void CUIStorageDeviceCatalog::actOverwrite()
{
    const auto& request = OXF::takenEvent<evUICUtilSDOverwriteCatalogEntry>(*this);
    // The false stands where actChange passes the request's discard flag, so an overwrite never
    // asks for discarding.
    if (SDDI::ILogicDevice* device = deviceFor()) device->changeCatalogEntry(request.entry.get(), request.properties, false, m_clientCB);
}

// Makes the same device call as actOverwrite, but no writer follows: in kChangeEntry the returned
// entry already counts as success.
void CUIStorageDeviceCatalog::actChange()
{
    const auto& request = OXF::takenEvent<evUICUtilSDChangeCatalogEntry>(*this);
    if (SDDI::ILogicDevice* device = deviceFor()) device->changeCatalogEntry(request.entry.get(), request.properties, request.discard, m_clientCB);
}

// The entry is created in the folder shown when the event is taken, which may differ from the one
// shown when the client asked.
void CUIStorageDeviceCatalog::actCreate()
{
    const auto& request = OXF::takenEvent<evUICUtilSDCreateCatalogEntry>(*this);
    if (SDDI::ILogicDevice* device = deviceFor()) device->createCatalogEntry(request.name, request.properties, m_currentFolder.get(), m_clientCB);
}

void CUIStorageDeviceCatalog::actDeleteOne()
{
    const std::string& name = OXF::takenEvent<evUICUtilSDDeleteCatalogEntry>(*this).text;
    // The node leaves the list before the device is asked, without waiting for its answer.
    removeNode(name.c_str());
    if (SDDI::ILogicDevice* device = deviceFor()) device->deleteCatalogEntry(name, m_currentFolder.get(), m_clientCB);
}

// Links the two halves of creating: the device has made the entry, and its writer must now be
// requested.
void CUIStorageDeviceCatalog::actEntryReceived()
{
    const CEntryPtr entry = OXF::takenEvent<evUICUtilPCCReceiveEntry>(*this).pointee;
    // Replaces the search property of the last acquisition, so actAcquireAgain would now search
    // for the new entry's name. An empty entry clears it.
    m_searchProperty = entry.isNull() ? CParameterPtr() : entry->getProperty(PCC::kNodeName);
    // Must happen before the writer arrives, because actHandOverWriter passes on the remembered
    // entry, and at creation the client had only a name.
    if (m_catalogCB != nullptr) m_catalogCB->rememberEntry(MMU::CRcPtrConst<PCC::CCatalogEntry>(entry.get()));
    // Has the same type as a client's writer request, so it goes through postOwn to be told apart.
    // It is taken after this transition has finished, in kEntryReceived.
    postOwn(new evUICUtilSDOpenCatalogEntryWriter(entry));
}

void CUIStorageDeviceCatalog::actStartEmptying()
{
    // A change event queued to itself starts the loop, so the first step runs through the same row
    // and actEmptyNext as the steps that follow a change reported by the device.
    post(new evUICUtilPCCCatalogChanged(m_currentFolder));
}

void CUIStorageDeviceCatalog::actStartDeletingRecursively()
{
    // Starts from the root folder, not the current one, so the deletion covers the whole
    // catalogue. The object lives exactly as long as the state and is released by
    // actStopDeletingRecursively.
    m_recursiveDeleter = new SDDI::CSynchronousStorageDeviceCatalog::CDeleteEntries(m_device.get(), m_rootFolder.get(), true);
    // Here this event means "next step" and runs actDeleteNextRecursively; in kIdleCatalog the
    // same type starts the non-recursive deletion.
    postOwn(new evUICUtilSDDeleteAllCatalogEntries());
}

void CUIStorageDeviceCatalog::actStopDeletingRecursively()
{
    delete m_recursiveDeleter;
    // Leaves no dangling pointer behind; the next entry into the state creates a new deleter.
    m_recursiveDeleter = nullptr;
}

// One turn of the delete-all loop: takes over the changed folder and deletes again, until a
// Finished or Error event ends the state.
void CUIStorageDeviceCatalog::actDeleteAllChanged()
{
    // Assigned directly rather than through setCurrentFolder; the refresh on leaving the state
    // brings the list up to date.
    m_currentFolder = OXF::takenEvent<evUICUtilPCCCatalogChanged>(*this).pointee;
    // A folder without a parent is the root, so the stored root is renewed as well. For a
    // subfolder m_rootFolder stays as it is.
    if (!m_currentFolder.isNull() && m_currentFolder->getParent().isNull()) m_rootFolder = m_currentFolder;
    actDeleteFirst();
}

void CUIStorageDeviceCatalog::actScheduleChangeTimeout()
{
    // The handle is kept because the kChangeEntry row uses m_changeTimeout itself as its trigger.
    // The limit is 10000 ms, or ten seconds, counted from entering the state.
    m_changeTimeout = scheduleTimeout(kChangeTimeoutMs, nullptr);
}

// Runs on every way out of kChangeEntry, so a change answered in time does not leave a timeout
// running into the next request.
void CUIStorageDeviceCatalog::actCancelChangeTimeout()
{
    cancelTimeout(m_changeTimeout);
}

// Turns the timeout into an ordinary Error event, so both kinds of failure share one row and one
// report. If a Success was already queued, it is taken first and the late Error falls to the row
// of kIdleCatalog that does nothing.
void CUIStorageDeviceCatalog::actPostError()
{
    post(new evUICUtilSDError());
}

// The device may answer a change with the entry instead of a plain success; converting it lets the
// Success row alone report and leave the state.
void CUIStorageDeviceCatalog::actPostSuccess()
{
    post(new evUICUtilSDSuccess());
}

}  // namespace UICUtil
