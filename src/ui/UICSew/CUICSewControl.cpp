/*
 * Turns presses, bus messages and catalog callbacks into events for a statechart, and keeps the
 * stitch category, the selection type and the models that screens watch. Request methods mostly
 * just enqueue an event, which the chart handles later. A choice by number, key or category ends
 * in selectStitchCategory, which points m_catalogStitches at a device. create builds the
 * receivers, catalogs and models, onInitialize subscribes and installs the catalog client,
 * onDeinitialize takes that back, and onTerminate drops models and timers. While sewing is active,
 * m_selectionEnabled is false and a combination that arrives is not loaded.
 */
#include "ui/UICSew/CUICSewControl.h"

#include "ui/UICSew/CUICSewModelHistory.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/SewMessages.h"
#include "persistence/SDDI/CSynchronousStorageDeviceCatalog.h"
#include "ui/UICI/IUIReactiveChart.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICSew/CUICSewControlModels.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UICUtil/CUIActionMsg.h"
#include "ui/UUII/IUUIWindowManager.h"

namespace UICSew {

// Forwards one message class to the control.
template <class Message, class Base>
class CUICSewControl::CReceiver : public Base {
public:
    using Handler = void (CUICSewControl::*)(const Message&);
    // The handler is a member function pointer, so one template serves all five message classes.
    // The control is held as a raw pointer, which is why its destructor deletes the receivers.
    CReceiver(CUICSewControl* control, Handler handler) : m_control(control), m_handler(handler) {}
    void receive(const Message& message) override { (m_control->*m_handler)(message); }

private:
    CUICSewControl* m_control;
    Handler m_handler;
};

// The number typed into the number field is selected.
class CUICSewControl::CSelectPatternByNumberCB : public UICUtil::CUIModelText::ITextCB {
public:
    explicit CSelectPatternByNumberCB(CUICSewControl* control) : m_control(control) { QEL_ASSERT(control != nullptr); }
    void onValueFinished(float value) override { m_control->selectPatternByNumber(PARI::CVariant::truncateToLong(value)); }

private:
    CUICSewControl* m_control;
};

// Brings the sibling index back when a second stitch of the same folder is chosen.
class CUICSewControl::CPatternSizeHelper : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    // A new folder name disarms the helper, and the same name again arms it. For example, folder A
    // is chosen and index 2 is announced, so 2 is kept. When A is chosen again and index 0 is
    // announced, 2 is sent as a change request and the 0 is not stored.
    void onFolderSelected(const std::string& folderName)
    {
        if (folderName != m_folderName) {
            m_folderName = folderName;
            m_armed = false;
        } else {
            m_armed = true;
        }
    }
    void onSiblingIndexChanged(std::int32_t value)
    {
        if (m_armed) {
            sendLong(kSiblingIndexPar, m_siblingIndex);
            // Disarmed after one request, so the announcement that answers it is stored normally
            // instead of causing another request.
            m_armed = false;
        } else {
            m_siblingIndex = value;
        }
    }

private:
    std::string m_folderName;
    std::int32_t m_siblingIndex = 0;
    bool m_armed = false;
};

namespace {

// Set by the first control to run create and cleared only by that same control, so a second
// control cannot displace it or wipe it.
CUICSewControl* s_instance = nullptr;

// Answers null for a missing parameter and for one whose Temp layer is empty, so callers need a
// single null test before they read the value.
const PARI::CVariant* valueOf(const PARI::CParameter* parameter)
{
    if (parameter == nullptr || parameter->isLayerEmpty(PARI::CParameter::Temp, true)) return nullptr;
    return parameter->getValue(PARI::CParameter::Temp, true);
}

MMU::CRcPtr<PARI::CParameter> mutableParameter(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    // Held parameters are const while the catalog lookups take non-const handles. The new handle
    // is made from the raw pointer, which relies on the reference count living in the parameter
    // itself.
    return MMU::CRcPtr<PARI::CParameter>(const_cast<PARI::CParameter*>(parameter.get()));
}

// The ids of the parameters whose announcements the control follows.
constexpr std::int32_t kWatchedParameters[] = {17, 81, 202, 203, 562, 325};
// The ids of the change requests it follows.
constexpr std::int32_t kWatchedRequests[] = {203, 34, 37, 33, 382, 383};

}  // namespace

CUICSewControl::CUICSewControl(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread, chartRows().table())
{
    m_patternSizeHelper = new CPatternSizeHelper;
    m_selectPatternByNumberCB = new CSelectPatternByNumberCB(this);
}

CUICSewControl::~CUICSewControl()
{
    // The watch is abandoned before anything is deleted. The deletes below also hold when create
    // never ran, since deleting a null pointer does nothing.
    if (m_writeWatch) m_writeWatch->abandon();
    delete m_selectPattern;
    delete m_driveState;
    delete m_ussSet;
    delete m_changeParameter;
    delete m_parameterChanged;
    delete m_selectPatternByNumberCB;
    delete m_patternSizeHelper;
    // Covers a control destroyed without onTerminate, so getInstance does not answer a dangling
    // pointer.
    if (s_instance == this) s_instance = nullptr;
}

CUICSewControl* CUICSewControl::getInstance()
{
    return s_instance;
}

// Life cycle

bool CUICSewControl::create()
{
    // The sewing sub-application's control comes first; the service UI's own comes later.
    if (s_instance == nullptr) s_instance = this;
    // The receivers belong to the thread that makes the control's parts.
    if (m_parameterChanged == nullptr) {
        // One null test guards all five receivers, so a repeated create keeps the existing ones
        // instead of leaking them.
        m_parameterChanged = new CReceiver<PARI::CMsgPARParameterChanged, PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver>(
            this, &CUICSewControl::receiveParameterChanged);
        m_changeParameter = new CReceiver<PARI::CMsgPARChangeParameter, PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver>(
            this, &CUICSewControl::receiveChangeParameter);
        m_ussSet = new CReceiver<USSI::CMsgUSSSet, USSI::CMsgUSSSet::CMsgUSSSetReceiver>(this, &CUICSewControl::receiveUSSSet);
        m_driveState =
            new CReceiver<UMSI::CMsgUMSDriveState, UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver>(this, &CUICSewControl::receiveDriveState);
        // This receiver and m_selectPattern stay silent until onInitialize subscribes them.
        // m_ussSet gets no such call, so it is not tied to initialisation; onTerminate
        // unsubscribes it.
        m_driveState->unsubscribe();
        m_selectPattern = new CReceiver<SWCI::CMsgSWCSelectPattern, SWCI::CMsgSWCSelectPattern::CMsgSWCSelectPatternReceiver>(
            this, &CUICSewControl::receiveSelectPattern);
        m_selectPattern->unsubscribe();
    }
    m_catalogStitches = new Catalog(nullptr);
    m_catalogStitches->setEntryPresentation(kCombinationNumberPar);
    m_catalogStitches->setFolderPresentation(-1);
    m_catalogUSBStick = new Catalog(nullptr);
    m_catalogPersonal = new Catalog(nullptr);
    m_catalogMyCombination = new Catalog(nullptr);
    m_catalogPatternFamilies = new Catalog(nullptr);
    m_catalogUtility = new Catalog(nullptr);
    m_combinationSnapshot = new CUICSewStitchSnapshotCombination(nullptr);
    m_modelPatternSelectionType = new CModelPatternSelectionType(this);
    m_modelStitchCategory = new CModelStitchCategory(this);
    m_modelIsCombiModified = new CModelIsCombiModified(this);
    m_modelIsPersonalStitchSelected = new CModelIsPersonalStitchSelected(this);
    m_modelFileAction = new CModelFileAction(this);
    m_modelPatternNumber = new UICUtil::CUIModelText(UICUtil::CUIModelText::kTextMode);
    // The history gets its access to the control as two callbacks, so it can ask whether selection
    // is enabled and select a pattern by key.
    m_modelHistory = new CUICSewModelHistory(historySelection());
    m_modelSelectedStitch = new CModelSelectedStitch(this);
    m_modelTutorialIsActive = new CModelTutorialIsActive(this);
    m_modelSaveProgress = new UIF::CUIFDefaultValueModel(0.0f);
    m_modelSaveProgress->setMin(0);
    m_modelSaveProgress->setMax(2);
    m_modelCombiSaveOption = new UIF::CUIFDefaultValueModel(0.0f);
    m_modelCombiSaveOption->setMin(0);
    m_modelCombiSaveOption->setMax(1);
    for (Catalog* catalog : {m_catalogStitches, m_catalogUSBStick, m_catalogPersonal, m_catalogMyCombination,
                             m_catalogPatternFamilies, m_catalogUtility}) {
        // The catalogs, the snapshot and the number model are children and follow the child life
        // cycle. The other models are kept by the members alone and are not in this list.
        getChildren()->addThing(catalog);
    }
    getChildren()->addThing(m_combinationSnapshot);
    getChildren()->addThing(m_modelPatternNumber);
    // Runs last, when all children are in the list; its answer is the answer of create.
    return getChildren()->create();
}

void CUICSewControl::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    setAccepting(MSBI::kMsgSewStitchSnapShot, true);
    m_driveState->subscribe();
    // Of the sub-applications' controls only the active one selects a remote pattern.
    m_selectPattern->subscribe();
    // Only the listed ids are subscribed, so a new case in receiveParameterChanged also needs its
    // id in kWatchedParameters. The same goes for kWatchedRequests and receiveChangeParameter.
    for (const std::int32_t id : kWatchedParameters) m_parameterChanged->subscribe(id, true);
    const MMU::CRcPtrConst<PARI::CParameter> upperFeed = PARI::CMsgPARParameterChanged::getLastParameter(kUpperFeedPar);
    // The last announced value is applied directly, so the pattern filter is right from the start
    // and does not wait for the next change.
    if (!upperFeed.isNull()) applyUpperFeedFilter(upperFeed.get());
    for (const std::int32_t id : kWatchedRequests) m_changeParameter->subscribe(id, true);
    for (const std::int32_t id : CUICSewModelHistory::historyParameterIds()) m_changeParameter->subscribe(id, true);
    // selectStitchCategory does nothing until this control is the client of the stitch catalog, so
    // categories can be chosen only from here on.
    m_catalogStitches->setCatalogCB(this);
    m_modelPatternNumber->addTextCB(m_selectPatternByNumberCB);
    getChildren()->initialize(std::move(token));
}

void CUICSewControl::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    if (m_driveState != nullptr) m_driveState->unsubscribe();
    if (m_selectPattern != nullptr) m_selectPattern->unsubscribe();
    if (m_parameterChanged != nullptr) m_parameterChanged->subscribeAll(false);
    if (m_changeParameter != nullptr) m_changeParameter->subscribeAll(false);
    // The selection state goes back to its start. With m_categoryActivated still true, the next
    // activateStitchCategory for the same category would return early and select nothing.
    m_selectedPattern = nullptr;
    m_categoryActivated = false;
    m_stitchCategory = kNoCategory;
    // Another control may have become the client meanwhile; its registration must stay.
    if (m_catalogStitches->getCatalogCB() == this) m_catalogStitches->setCatalogCB(nullptr);
    m_modelPatternNumber->removeTextCB(m_selectPatternByNumberCB);
    getChildren()->deinitialize(std::move(token));
}

void CUICSewControl::onStart()
{
    IUIReactiveAndMsgHandler::onStart();
    // Presentation and sort order are set on the personal and combination catalogs before their
    // devices are acquired. The layout decides the keys: with kmtLayout the personal catalog shows
    // and sorts by node index, otherwise by combination number.
    m_catalogPersonal->setFolderPresentation(kPatternIdPar);
    if (kmtLayout) {
        m_catalogPersonal->setEntryPresentation(kNodeIndexPar);
        m_catalogPersonal->setSortOrder(kNodeIndexPar, false);
    } else {
        m_catalogPersonal->setEntryPresentation(kCombinationNumberPar);
        m_catalogPersonal->setSortOrder(kCombinationNumberPar, true);
    }
    m_catalogMyCombination->setEntryPresentation(kNodeIndexPar);
    m_catalogMyCombination->setSortOrder(kNodeIndexPar, !kmtLayout);
    m_catalogPersonal->acquireDevice("Personal", {}, true);
    m_catalogMyCombination->acquireDevice("MyCombination", {}, true);
    m_catalogPatternFamilies->acquireDevice("PatternFamilies", {}, true);
    m_catalogUtility->acquireDevice("Utility", {}, true);
}

void CUICSewControl::onTerminate()
{
    // The members are cleared before the base class terminates. Handlers that still run afterwards
    // are covered by the null tests here and in notifyModel.
    m_modelPatternSelectionType = nullptr;
    m_modelIsCombiModified = nullptr;
    m_modelIsPersonalStitchSelected = nullptr;
    m_modelFileAction = nullptr;
    m_modelHistory = nullptr;
    m_modelSelectedStitch = nullptr;
    m_modelTutorialIsActive = nullptr;
    // The timer would call back into a control that is shutting down, so it is cancelled before
    // the base class terminates.
    cancelTimeout(m_driveStartTimeout);
    endWriteWatch();
    m_modelSaveProgress = nullptr;
    m_modelCombiSaveOption = nullptr;
    if (m_selectPattern != nullptr) m_selectPattern->unsubscribe();
    if (m_ussSet != nullptr) m_ussSet->unsubscribe();
    if (s_instance == this) s_instance = nullptr;
    IUIReactiveAndMsgHandler::onTerminate();
}

bool CUICSewControl::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Forgetting a destroyed timer keeps a later cancel from using a dangling pointer. True means
    // the timer was one of the control's own two; others go to the base class.
    if (timeout == m_driveStartTimeout) {
        m_driveStartTimeout = nullptr;
        return true;
    }
    if (timeout == m_waitTimeout) {
        m_waitTimeout = nullptr;
        return true;
    }
    return IUIReactiveAndMsgHandler::onTimeoutDestroyed(timeout);
}

void CUICSewControl::onMsgSewStitchSnapShot(const MSBI::CMsgSewStitchSnapShot&)
{
    enqueue(new evUICSewCombinationChanged);
}

void CUICSewControl::enqueue(OXF::IOxfEvent* event)
{
    queue(event);
}

void CUICSewControl::post(MSBI::IMsg* message)
{
    UICUtil::CUIActionMsg::sendOnBus(message);
}

void CUICSewControl::postBox(const char* text, const char* key)
{
    post(new MSBI::CMsgUIMessageBox(text, key));
}

void CUICSewControl::postStorageFullBox()
{
    UICUtil::postStorageFull();
}

void CUICSewControl::notifyModel(UIF::CUIFModel* model)
{
    // Null is accepted because messages can arrive before create has made a model or after
    // onTerminate has dropped it.
    if (model != nullptr) model->notifyAll();
}

void CUICSewControl::patternFolderSelected(const std::string& folderName)
{
    m_patternSizeHelper->onFolderSelected(folderName);
}

// Selection

const char* CUICSewControl::deviceOfCategory(std::int32_t category)
{
    // Categories without a device, such as 8 and 14, answer null. selectStitchCategory then
    // changes the category but leaves the catalog on its present device.
    switch (category) {
    case 1: return "Practical";
    case 2: return "Decorative";
    case 3: return "SewAlphabets";
    case 4: return "Buttonhole";
    case 5: return "Quilt";
    case 6: return "Personal";
    case 7: return "MyCombination";
    case 9: return "KMT";
    case 10: return "SrcFeedDogBalanceStitches";
    case 11: return "SrcDurationRunStitches";
    case 12: return "PTFeedDogBalanceStitches";
    case 13: return "PTButtonhole";
    default: return nullptr;
    }
}

// Answers the category that was current before the call, so a caller can return to it. If this
// control is not the client of the stitch catalog, nothing changes and the answer is the present
// category.
std::int32_t CUICSewControl::selectStitchCategory(std::int32_t category, const CParameterPtr& key, bool notify)
{
    if (m_catalogStitches == nullptr || m_catalogStitches->getCatalogCB() != this) return m_stitchCategory;
    const std::int32_t previous = m_stitchCategory;
    m_stitchCategory = category;
    // Sort order and folder presentation are reset first, because only categories 6 and 7 set
    // their own; otherwise those of category 6 would carry over into the next category.
    m_catalogStitches->setSortOrder(-1, true);
    m_catalogStitches->setFolderPresentation(-1);
    if (category == 6) {
        m_catalogStitches->setFolderPresentation(kPatternIdPar);
        if (kmtLayout) {
            m_catalogStitches->setSortOrder(kNodeIndexPar, false);
        } else {
            m_catalogStitches->setSortOrder(kCombinationNumberPar, true);
        }
    } else if (category == 7) {
        m_catalogStitches->setSortOrder(kNodeIndexPar, !kmtLayout);
    }
    // Acquired after the sort order and presentation are set. The key names the entry to select in
    // the device and may be null.
    if (const char* device = deviceOfCategory(category)) m_catalogStitches->acquireDevice(device, key, notify);
    // Without kmtLayout, choosing 14 again while type 4 is current goes back to the saved type;
    // see setPatternSelectionType.
    if (category == 14) setPatternSelectionType(4);
    notifyModel(m_modelStitchCategory.get());
    return previous;
}

void CUICSewControl::activateStitchCategory(std::int32_t category, bool force)
{
    // This test comes before force is looked at, so force does not select an already activated
    // category again.
    if (m_categoryActivated && category == m_stitchCategory) return;
    m_categoryActivated = true;
    if (isCombinationMode()) {
        // In combination mode a category is chosen only if there is none yet, and with no key, so
        // no particular pattern is asked for.
        if (m_stitchCategory == kNoCategory) selectStitchCategory(category, {}, false);
    } else if (m_selectedPattern.isNull() || force) {
        // Outside combination mode the key with node index 1 asks for a pattern too, but only if
        // none is selected or the caller forces it. An existing selection otherwise survives.
        selectStitchCategory(category, CParameterPtr(new PARI::CParameter(kNodeIndexPar, new PARI::CVariant(std::int32_t(1)))), true);
    }
}

namespace {

struct CCategoryDevice {
    const char* device;
    std::int32_t category;
};

// The order is the search order of categoryHolding, and the first hit wins: a key found in both
// Practical and Decorative gives category 1, not 2.
constexpr CCategoryDevice kNumberDevices[] = {{"Practical", 1}, {"Buttonhole", 4}, {"Quilt", 5}, {"Decorative", 2}};

}  // namespace

std::int32_t CUICSewControl::categoryHolding(const PARI::CParameter* key)
{
    for (const CCategoryDevice& d : kNumberDevices) {
        SDDI::CSynchronousStorageDeviceCatalog catalog(d.device);
        const MMU::CRcPtr<PCC::CCatalogFolder> root = catalog.openCatalog();
        // A device whose catalog does not open is skipped like one without the key, so the search
        // goes on with the next.
        if (!root.isNull() && !SDDI::CSynchronousStorageDeviceCatalog::find(root.get(), key).isNull()) return d.category;
    }
    return -1;
}

// Only the four devices of categoryHolding are searched, so personal stitches and alphabets cannot
// be reached by number.
bool CUICSewControl::selectPatternByNumber(std::int32_t number)
{
    const CParameterPtr key(new PARI::CParameter(kCombinationNumberPar, new PARI::CVariant(number)));
    const std::int32_t category = categoryHolding(key.get());
    if (category > 0) {
        selectStitchCategory(category, key, true);
        // Null clears the field after a hit. After a miss it shows question marks, and
        // setReplaceOnInput makes the next input replace them instead of being appended.
        m_modelPatternNumber->setText(nullptr);
        return true;
    }
    m_modelPatternNumber->setText("???");
    m_modelPatternNumber->setReplaceOnInput();
    return false;
}

bool CUICSewControl::selectCategoryOfPattern(const CParameterPtr& key, bool notify)
{
    if (key.isNull()) return false;
    // Searched from the numbered devices to the personal catalog and then the alphabets. Each
    // later step runs only while category is still negative, so an earlier hit is kept.
    std::int32_t category = categoryHolding(key.get());
    if (category < 0 && m_catalogPersonal != nullptr && !m_catalogPersonal->selectEntryInDevice(key, false).isNull()) category = 6;
    if (category < 0) {
        SDDI::CSynchronousStorageDeviceCatalog alphabets("SewAlphabets");
        const MMU::CRcPtr<PCC::CCatalogFolder> root = alphabets.openCatalog();
        if (!root.isNull() && !SDDI::CSynchronousStorageDeviceCatalog::find(root.get(), key.get()).isNull()) category = 3;
    }
    if (category < 0) return false;
    selectStitchCategory(category, key, notify);
    return true;
}

// Type 4 lies over the others, and 0 means back to the saved type. Starting at 1, a call with 4
// saves 1 and shows 4. A call with 2 then only replaces the saved type, so 4 stays. A further 4
// without kmtLayout counts as 0 and brings up 2. Observers are told only when the current type
// really changes.
void CUICSewControl::setPatternSelectionType(std::int32_t type)
{
    if (type == 4 && m_patternSelectionType == 4 && !kmtLayout) type = 0;
    if (type == m_patternSelectionType) return;
    if (type == 0) {
        type = m_savedPatternSelectionType;
    } else if (m_patternSelectionType == 4 || m_patternSelectionType == 7) {
        // While 4 or 7 is current, a new type is just noted. A folder change reported by
        // onFolderChanged therefore does not close that view.
        m_savedPatternSelectionType = type;
        return;
    } else if (type == 4) {
        m_savedPatternSelectionType = m_patternSelectionType;
    }
    // Tested again because the restored type can equal the current one; a needless notification is
    // avoided.
    if (type == m_patternSelectionType) return;
    m_patternSelectionType = type;
    notifyModel(m_modelPatternSelectionType.get());
}

void CUICSewControl::setPatternFilter(const CParameterPtr& key)
{
    // The catalogs and the history get the same key, so a pattern hidden in one list is not
    // offered in another. Each may be missing before create.
    if (m_catalogStitches != nullptr) m_catalogStitches->setRequiredProperty(key);
    if (m_catalogPersonal != nullptr) m_catalogPersonal->setRequiredProperty(key);
    if (!m_modelHistory.isNull()) m_modelHistory->setFilterParameter(key);
}

UIF::CUIFValueModel* CUICSewControl::getModelHistory() const { return m_modelHistory.get(); }

CUICSewModelHistory* CUICSewControl::getHistory() const { return m_modelHistory.get(); }

CSewHistorySelection CUICSewControl::historySelection()
{
    // Both lambdas hold this control by raw pointer, so the history must not call them once the
    // control is gone.
    return {[this] { return isSelectionEnabled(); },
            [this](const CParameterPtr& key) { return selectCategoryOfPattern(key, true); }};
}

void CUICSewControl::setHistoryCapacity(std::int32_t capacity)
{
    if (!m_modelHistory.isNull()) m_modelHistory->setCapacity(capacity);
}

void CUICSewControl::registerSewControlCB(ISewControlCB* observer, bool add)
{
    // Null is ignored, adding twice keeps one entry, and removing an unknown observer does
    // nothing. The list holds raw pointers, so an observer has to deregister before it is
    // destroyed.
    if (observer == nullptr) return;
    auto& list = m_sewControlCallbacks;
    if (add) {
        if (std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
    } else {
        list.erase(std::remove(list.begin(), list.end(), observer), list.end());
    }
}

// Requests

void CUICSewControl::escape() { enqueue(new evUICSewEscape); }
// Like its neighbours, this only queues an event: the effect is not visible when the call returns,
// and the chart's current state decides whether there is one.
void CUICSewControl::removePattern() { enqueue(new evUICSewRemovePattern); }
void CUICSewControl::removeAllPatterns() { enqueue(new evUICSewRemoveAllPatterns); }
void CUICSewControl::removePatternFromPersonalProgram() { enqueue(new evUICSewRemovePatternFromPersonalProgram); }
void CUICSewControl::modeLoadNewCombination() { enqueue(new evUICSewModeLoadNewCombination); }
void CUICSewControl::modeOverwriteCombination() { enqueue(new evUICSewModeOverwriteCombination); }
void CUICSewControl::modeDeleteCombination() { enqueue(new evUICSewModeDeleteCombination); }
void CUICSewControl::addPatternToHistory() { enqueue(new evUICSewAddPatternToHistory); }

void CUICSewControl::selectUtilityEntry(const CParameterPtr& key)
{
    enqueue(new evUICSewSelectUtilityEntry(key));
}

void CUICSewControl::addPatternToPersonalProgram()
{
    // Storage is checked before the event is queued, so with full storage the user gets the
    // message box and the chart never leaves its state.
    if (storageFull(ICatalogCB::getCatalog())) {
        postStorageFullBox();
        return;
    }
    enqueue(new evUICSewAddPatternToPersonalProgram);
}

void CUICSewControl::executeFileAction(std::int32_t kind)
{
    switch (kind) {
    case 1: enqueue(new evUICSewBeginSave); break;
    case 2: enqueue(new evUICSewSave); break;
    case 3: enqueue(new evUICSewRemovePattern); break;
    case 4:
    // Kinds 4 and 6 share the escape event, so the chart cannot tell them apart. Unknown kinds are
    // ignored.
    case 6: enqueue(new evUICSewEscape); break;
    case 5: enqueue(new evUICSewBeginDelete); break;
    default: break;
    }
}

UIF::IUIFActionCB* CUICSewControl::createFileAction(std::int32_t kind)
{
    return new CAction(this, kind);
}

UICI::IUIAction* CUICSewControl::createSelectStitchCategoryAction(std::int32_t category)
{
    return new CActionSelectStitchCategory(this, category);
}

UICI::IUIAction* CUICSewControl::createSelectUtilityPatternAction(std::int32_t patternType)
{
    return new CActionSelectUtilityPattern(this, patternType);
}

// Queries

bool CUICSewControl::isCombinationMode()
{
    // Read from the last announcement at each call and not cached, so there is no copy to keep in
    // step. Without an announcement, or with a value that is not scalar, the answer is false.
    const MMU::CRcPtrConst<PARI::CParameter> held = PARI::CMsgPARParameterChanged::getLastParameter(kCombinationModePar);
    const PARI::CVariant* value = valueOf(held.get());
    return value != nullptr && value->isScalar() && value->getBool();
}

bool CUICSewControl::isPersonalStitchSelected()
{
    if (m_selectedPattern.isNull() || m_catalogPersonal == nullptr) return false;
    // The match uses the persistent object id; a selected pattern without one counts as not
    // personal.
    const CParameterPtr id = m_selectedPattern->getProperty(kPersistentObjectIdPar);
    if (id.isNull()) return false;
    return !m_catalogPersonal->selectEntryInFolder(id, false).isNull();
}

bool CUICSewControl::canAddPatternToCombination() const
{
    // Both sides are one lower, so this is count below maximum: with a maximum of 10, a
    // combination of 9 patterns can grow and one of 10 cannot.
    return m_combinationSnapshot != nullptr && m_combinationSnapshot->getPatternCount() - 1 < m_maxCombinationPatterns - 1;
}

UIF::CUIFValueModel* CUICSewControl::getModelFileAction() const { return m_modelFileAction.get(); }
UIF::CUIFValueModel* CUICSewControl::getModelIsCombiModified() const { return m_modelIsCombiModified.get(); }
UIF::CUIFValueModel* CUICSewControl::getModelIsPersonalStitchSelected() const { return m_modelIsPersonalStitchSelected.get(); }
UIF::CUIFValueModel* CUICSewControl::getModelPatternSelectionType() const { return m_modelPatternSelectionType.get(); }
UIF::CUIFPresentationModel* CUICSewControl::getModelSelectedStitch() const { return m_modelSelectedStitch.get(); }
UIF::CUIFValueModel* CUICSewControl::getModelStitchCategory() const { return m_modelStitchCategory.get(); }
UIF::CUIFValueModel* CUICSewControl::getModelTutorialIsActive() const { return m_modelTutorialIsActive.get(); }

void CUICSewControl::setCombiModified(bool flag)
{
    if (flag == m_combiModified) return;
    m_combiModified = flag;
    notifyModel(m_modelIsCombiModified.get());
    // Setting the flag also moves the file-action model to 1. Clearing it leaves that model alone.
    if (flag && !m_modelFileAction.isNull()) m_modelFileAction->setValue(1);
}

// The catalog client

void CUICSewControl::visitEntry(const CConstEntryPtr& entry)
{
    // The choice is only queued here; the chart decides what the entry means in its current state,
    // for example as a single pattern or as part of a combination.
    enqueue(new evUICSewSelectCatalogEntry(CConstNodePtr(entry.get())));
}

void CUICSewControl::visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    const CFolderPtr opened(const_cast<PCC::CCatalogFolder*>(folder.get()));
    if (Catalog* catalog = ICatalogCB::getCatalog()) catalog->openFolder(opened);
    // In category 6 the personal catalog follows into the same folder, so lookups such as
    // isPersonalStitchSelected search the folder on display. The last test avoids opening it twice
    // when it is itself the current catalog.
    if (m_stitchCategory == 6 && m_catalogPersonal != nullptr && ICatalogCB::getCatalog() != m_catalogPersonal) {
        m_catalogPersonal->openFolder(opened);
    }
}

void CUICSewControl::onCatalogError()
{
    // The entry made for a save whose writer could not be opened goes again.
    Catalog* catalog = ICatalogCB::getCatalog();
    const CConstEntryPtr& made = getRememberedEntry();
    // The entry is deleted only if its name matches the one created for the save. An empty name or
    // a different remembered entry leaves the catalog unchanged.
    if (catalog != nullptr && !m_createdName.empty() && !made.isNull() && made->getName() == m_createdName) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Out, "CUICSewControl: the save of ", m_createdName,
                  " failed; the entry is removed");
        catalog->deleteCatalogEntry(m_createdName);
    }
    // Cleared after any error, so a later one cannot delete an entry of that name again.
    m_createdName.clear();
    enqueue(new evUICSewError);
}

void CUICSewControl::onCatalogSuccess()
{
    enqueue(new evUICSewSuccess);
}

void CUICSewControl::onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, const CConstEntryPtr& entry)
{
    // Sewing can start between the request and the arrival of the reader. The chart then gets an
    // error event instead of the data, so it is not left waiting for an answer.
    if (m_selectionEnabled) {
        enqueue(new evUICSewLoadCombination(reader, CConstNodePtr(entry.get())));
    } else {
        enqueue(new evUICSewError);
    }
}

void CUICSewControl::onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, const CConstEntryPtr& entry)
{
    enqueue(new evUICSewSaveCombination(writer, CConstNodePtr(entry.get())));
}

void CUICSewControl::onFolderChanged(const CFolderPtr& folder)
{
    if (!folder.isNull()) {
        std::int32_t type = 1;
        // The order of the tests matters: a folder with subfolders is type 2 even in category 3,
        // and the banner folder names count only outside category 3. Any other folder is type 1.
        if (folder->hasSubFolders()) {
            type = 2;
        } else if (m_stitchCategory == 3) {
            type = 3;
        } else if (UTIL::equalsIgnoreCase(folder->getName().c_str(), "23_BannerStitches") ||
                   UTIL::equalsIgnoreCase(folder->getName().c_str(), "23_BannerStitches large")) {
            type = 6;
        }
        setPatternSelectionType(type);
    }
    if (!isCombinationMode() && !m_selectedPattern.isNull() && m_catalogStitches != nullptr) {
        const CParameterPtr id = m_selectedPattern->getProperty(kPersistentObjectIdPar);
        // If the selected pattern has no id or is not in this folder, the entry of the last
        // announced pattern family is selected instead. In combination mode this step is skipped.
        if ((id.isNull() || m_catalogStitches->selectEntryInFolder(id, false).isNull()) && !m_lastPatternFamily.isNull()) {
            m_catalogStitches->selectEntryInFolder(mutableParameter(m_lastPatternFamily), false);
        }
    }
}

CUICSewControl::CParameterPtr CUICSewControl::getThumbnail(SDDI::ILogicDevice*, const CFolderPtr&, const CConstEntryPtr&)
{
    // The chart state picks the picture: saving a combination draws the whole combination, saving
    // a single stitch draws that pattern. In any other state there is no thumbnail.
    if (isInInner(kSaveCombi)) return combinationThumbnail();
    if (isInInner(kSaveSingle)) return patternThumbnail();
    return {};
}

void CUICSewControl::onReceiveEntryName(const std::string& name)
{
    enqueue(new evUICSewUniqueEntryName(name));
}

// Messages

void CUICSewControl::applyUpperFeedFilter(const PARI::CParameter* parameter)
{
    const PARI::CVariant* value = valueOf(parameter);
    // When the value is true, only patterns whose sideways-motion property is false are required.
    // Otherwise a parameter of the same id without a value is passed, replacing the earlier
    // condition.
    if (value != nullptr && value->isScalar() && value->getBool()) {
        setPatternFilter(CParameterPtr(new PARI::CParameter(kSidewayMotionPar, new PARI::CVariant(false))));
    } else {
        setPatternFilter(CParameterPtr(new PARI::CParameter(kSidewayMotionPar)));
    }
}

void CUICSewControl::receiveParameterChanged(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull()) return;
    const PARI::CVariant* value = valueOf(parameter.get());
    switch (parameter->getId()) {
    case kCombinationIdPar:
        // In combination mode the personal-stitch model is not notified by this id.
        if (value != nullptr && !isCombinationMode()) notifyModel(m_modelIsPersonalStitchSelected.get());
        break;
    case kCombinationModePar:
        // An announcement without a scalar value queues no event, so the chart keeps its present
        // mode.
        if (value != nullptr && value->isScalar()) {
            if (value->getBool()) {
                enqueue(new evUICSewCombiMode);
            } else {
                enqueue(new evUICSewSingleMode);
            }
        }
        break;
    // The family is kept even when its value is empty; receiveChangeParameter and onFolderChanged
    // use it later as a search key.
    case kPatternFamilyPar: m_lastPatternFamily = parameter; break;
    case kPatternFamilyIndexPar: m_lastPatternFamilyIndex = parameter; break;
    case kUpperFeedPar: applyUpperFeedFilter(parameter.get()); break;
    case kSiblingIndexPar:
        if (value != nullptr && value->isScalar()) m_patternSizeHelper->onSiblingIndexChanged(value->getLong());
        break;
    default: break;
    }
}

void CUICSewControl::receiveChangeParameter(const PARI::CMsgPARChangeParameter& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull()) return;
    const std::int32_t id = parameter->getId();
    // Only noted here. receiveDriveState adds the pattern to the history when the drive next
    // stops, so several changes in between lead to one request.
    if (!m_historyPending && CUICSewModelHistory::isHistoryParameter(id)) m_historyPending = true;
    if (id == kPatternFamilyIndexPar && valueOf(parameter.get()) != nullptr && m_catalogPatternFamilies != nullptr) {
        // The filter has to be set before the search: the index alone is looked up within the
        // family announced last.
        m_catalogPatternFamilies->setFilterProperty(mutableParameter(m_lastPatternFamily));
        const MMU::CRcPtrConst<PCC::CCatalogEntry> member = m_catalogPatternFamilies->selectEntryInFolder(mutableParameter(parameter), false);
        if (member.isNull()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kFamilyNotFound);
        } else {
            // The index is kept only when a member was found, so a failed request leaves the last
            // valid one in place.
            m_lastPatternFamilyIndex = parameter;
            enqueue(new evUICSewSelectFamilyEntry(CConstNodePtr(member.get())));
        }
    }
    // Mirroring or moving a pattern changes the combination, so it counts as modified. Outside
    // combination mode the same requests leave the flag alone.
    if ((id == kMirrorCombinationHorizontalPar || id == kMirrorHorizontalPar || id == kMirrorVerticalPar || id == kOffsetXPar ||
         id == kOffsetYPar) &&
        isCombinationMode()) {
        setCombiModified(true);
    }
}

void CUICSewControl::receiveUSSSet(const USSI::CMsgUSSSet& message)
{
    const Catalog* user[] = {m_catalogStitches, m_catalogMyCombination, m_catalogPersonal};
    if (message.getActivate()) {
        // The catalogs are blocked at once, but the selection-type model is notified only after
        // the start delay. If sewing ends sooner, the branch below notifies directly and the timer
        // later finds selection enabled and does nothing.
        m_selectionEnabled = false;
        for (const Catalog* c : user) {
            if (c != nullptr) const_cast<Catalog*>(c)->setEnabled(false);
        }
        triggerDriveStartDelayer();
    } else {
        m_selectionEnabled = true;
        for (const Catalog* c : user) {
            if (c != nullptr) const_cast<Catalog*>(c)->setEnabled(true);
        }
        notifyModel(m_modelPatternSelectionType.get());
    }
    notifyModel(m_modelStitchCategory.get());
}

void CUICSewControl::triggerDriveStartDelayer()
{
    // One timer runs at a time: another activation before it expires does not schedule a second.
    if (m_driveStartDelayerStarted) return;
    m_driveStartDelayerStarted = true;
    m_driveStartTimeout = scheduleTimeout(kDriveStartDelayMs, nullptr);
}

void CUICSewControl::driveStartTimedOut()
{
    // The timer has fired, so its pointer is dropped and the flag reset before the work, and the
    // next activation can schedule a new one.
    m_driveStartTimeout = nullptr;
    m_driveStartDelayerStarted = false;
    onDriveStartDelayed();
}

void CUICSewControl::onDriveStartDelayed()
{
    if (!m_selectionEnabled) notifyModel(m_modelPatternSelectionType.get());
}

void CUICSewControl::receiveDriveState(const UMSI::CMsgUMSDriveState& message)
{
    // Only state 0 matters here, the drive having stopped; the other states return without effect.
    if (message.getState() != 0) return;
    if (m_combinationSnapshot != nullptr) m_combinationSnapshot->refreshAfterDriveStop(true);
    if (m_historyPending) addPatternToHistory();
}

void CUICSewControl::receiveSelectPattern(const SWCI::CMsgSWCSelectPattern& message)
{
    // The machine sews: a remote selection would load a new pattern under the needle.
    if (USSI::CMsgUSSSet::getLastActivate()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::In,
                  "CUICSewControl: selection of pattern ", message.getNr(), " refused while sewing");
        return;
    }
    // Enabled before the selection starts, since onReceiveReader turns an arriving combination
    // into an error while this flag is false.
    m_selectionEnabled = true;
    if (m_catalogStitches != nullptr) m_catalogStitches->setEnabled(true);
    selectPatternByNumber(message.getNr());
}

// Layout values

void CUICSewControl::initThumbnailSizes()
{
    if (s_thumbnailSizesSet) return;
    s_thumbnailSizesSet = true;
    // Multiplying before dividing keeps the rounding loss small. A display of 800 by 480 gives 600
    // by 53, the fraction of 480 / 9 being dropped.
    combinationThumbnailWidth = UUII::IUUIWindowManager::displayWidth.load() * 3 / 4;
    combinationThumbnailHeight = UUII::IUUIWindowManager::displayHeight.load() / 9;
}

void CUICSewControl::resetLayout()
{
    // With the flag cleared, the next initThumbnailSizes computes the sizes again from the
    // display; until then the fixed 50 by 50 applies.
    s_thumbnailSizesSet = false;
    kmtLayout = false;
    combinationThumbnailWidth = 50;
    combinationThumbnailHeight = 50;
    stitchThumbnailWidth = 0;
    stitchThumbnailHeight = 0;
    categoryBeforeHistory = 1;
}

}  // namespace UICSew
