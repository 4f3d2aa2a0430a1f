/*
 * Turns user requests, bus messages and callbacks from the hoop, the design and the catalogue into
 * events for one statechart, so that the caller returns at once and the chart decides what to do
 * in its current state. Most of them pass through post, which drops events once the chart has
 * ended; a few callbacks act directly instead. The value setters store a number, ignore an
 * unchanged one and refresh the model that shows it. create has to run before initializeAction,
 * which otherwise finds no number text to attach to. terminateThing drops the models, while the
 * design and the hoop stay referenced until releaseReferences.
 */
#include "ui/UICEby/CUICEbyControl.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "messaging/MSBI/CMsgEbyLoadStitchData.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "ui/UICEby/BoundedEntryReader.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyControlModels.h"
#include "ui/UICEby/CUICEbyDrawer.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UICEby/UICEbyEvents.h"
#include "ui/UICSew/CSewEntryContent.h"
#include "ui/UICUtil/CUIModelText.h"


namespace UICEby {

CUICEbyControl::CUICEbyControl(CUICEbyCombinedDesign* design, CUICEbyModelHoop* hoop, CUICEbyEndlessEby* endless,
                               OXF::OMThread* thread)
    : OMTableReactive(thread), m_design(design), m_hoop(hoop), m_endless(endless)
{
    QEL_ASSERT(design != nullptr && hoop != nullptr && endless != nullptr);
    // The design and the hoop are counted and given back in releaseReferences. No reference is
    // taken on endless, so its owner has to keep it alive as long as the control uses it.
    m_design->addRef();
    m_hoop->addRef();
    makeChart(chartTable());
    s_instances.fetch_add(1);
}

// The sources of further work go first: subscriptions, both timeouts and queued events.
// releaseReferences follows and may still run deinitializeAction, if the chart never did.
CUICEbyControl::~CUICEbyControl()
{
    unsubscribeOnDestruction();
    cancelTimeout(m_readyToStartTimeout);
    cancelTimeout(m_savingTimeout);
    cancelEvents();
    releaseReferences();
    dropChart();
    s_instances.fetch_sub(1);
}

// Life cycle -------------------------------------------------------------------------------

void CUICEbyControl::create()
{
    // A second call must not get past this: it would take another reference that terminateThing
    // releases only once, and replace models that screens may already observe.
    if (m_created) return;
    m_created = true;
    // The control holds a reference to itself from here until the last line of terminateThing.
    addRef();
    m_numberText = MMU::CRcPtr<UICUtil::CUIModelText>(new UICUtil::CUIModelText(0));
    // Only made here; initializeAction attaches the callback to the text.
    m_numberCB = std::make_unique<CSelectDesignByNumberCB>(this);
    m_skipStitchesModel = MMU::CRcPtr<CModelSkipStitches>(new CModelSkipStitches(this));
    m_totalTimeModel = MMU::CRcPtr<CModelTotalRemainingStitchingTime>(new CModelTotalRemainingStitchingTime(this));
    m_layerTimeModel = MMU::CRcPtr<CModelLayerRemainingStitchingTime>(new CModelLayerRemainingStitchingTime(this));
    m_totalStitchesModel = MMU::CRcPtr<CModelTotalRemainingStitches>(new CModelTotalRemainingStitches(this));
    m_layerStitchesModel = MMU::CRcPtr<CModelLayerRemainingStitches>(new CModelLayerRemainingStitches(this));
    m_tutorialModel = MMU::CRcPtr<CModelTutorialIsActive>(new CModelTutorialIsActive(this));
    m_progressModel = MMU::CRcPtr<CModelRecalculateStitchesProgress>(new CModelRecalculateStitchesProgress(this));
    m_bastingModel = MMU::CRcPtr<CModelAddBastingStitches>(new CModelAddBastingStitches(this, true));
    m_resequenceModel = MMU::CRcPtr<CModelResequenceColorLayers>(new CModelResequenceColorLayers(this, true));
}

void CUICEbyControl::initialize(UICI::CUIConfirmationTokenPtr token)
{
    post(new evUICEbyInitialize(std::move(token)));
}

void CUICEbyControl::deinitialize(UICI::CUIConfirmationTokenPtr token)
{
    post(new evUICEbyDeInitialize(std::move(token)));
}

bool CUICEbyControl::startOnThread(OXF::OMThread* thread)
{
    // Both bases keep a thread of their own, so both are set, and before the behaviour starts.
    // With null the thread given to the constructor stays in use.
    if (thread != nullptr) {
        OMReactive::setThread(thread, false);
        MSGI::IMsgReceiverThread::setThread(thread);
    }
    return startBehavior();
}

// Only queues the start event for the chart; startOnThread is what sets the behaviour itself
// running.
void CUICEbyControl::start()
{
    postPlain(kevUICEbyStart);
}

void CUICEbyControl::terminateThing()
{
    // The combined design and the hoop stay until the chart has ended: its exit actions
    // still use them.
    if (!m_created) return;
    // Cleared first, so that a repeated call returns above and the self reference is released
    // once.
    m_created = false;
    setDrawer(nullptr);
    // A recalculation still running must not call a model that is gone.
    if (!m_progressModel.isNull()) m_progressModel->cancelJob();
    // From here on the setters find null pointers: a late event still changes the stored numbers
    // but updates no model.
    m_skipStitchesModel = {};
    m_totalTimeModel = {};
    m_layerTimeModel = {};
    m_totalStitchesModel = {};
    m_layerStitchesModel = {};
    m_tutorialModel = {};
    m_progressModel = {};
    m_bastingModel = {};
    m_resequenceModel = {};
    // The text was given a plain pointer to the callback object, so it has to forget it before the
    // reset below destroys that object. If deinitializeAction runs later, it finds no text and
    // skips this step.
    if (!m_numberText.isNull() && m_numberCB) m_numberText->removeTextCB(m_numberCB.get());
    m_numberCB.reset();
    m_numberText = {};
    // Gives back the reference taken in create. It may be the last one and destroy the control, so
    // no member may be touched after it.
    release();
}

void CUICEbyControl::releaseReferences()
{
    // Must come before the releases: deinitializeAction needs the design and the hoop to take the
    // control off their callback lists. The flag is still set only if the chart has not done this
    // itself.
    if (m_initialised) deinitializeAction();
    if (m_design != nullptr) m_design->release();
    if (m_hoop != nullptr) m_hoop->release();
    // With the pointers null a second call does nothing, and callbacks such as
    // hoopSelectionChanged find no design to work on.
    m_design = nullptr;
    m_hoop = nullptr;
    m_endless = nullptr;
}

void CUICEbyControl::destroy()
{
    postPlain(kevUICEbyTerminate);
}

void CUICEbyControl::initializeAction()
{
    // The token goes when the event does: nothing of the control confirms later.
    MSBI::CMsgHandler::setAccepting(MSBI::kMsgEbyLoadStitchData, true);
    // Without an application bus (a program part that has none) nothing is subscribed.
    MSBI::IMsgBusMGR* bus = MSBI::IMsgBusMGR::getInstance();
    if (bus != nullptr && bus->getMsgBus() != nullptr) MSBI::CMsgHandler::subscribe(1);
    // The last argument switches the subscription on; deinitializeAction passes false for the same
    // parameter to end it.
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kMoveHoopWhileEditingParameter, true);
    if (m_hoop != nullptr) m_hoop->addHoopCB(this);
    if (m_design != nullptr) m_design->addDesignCB(this);
    if (!m_numberText.isNull() && m_numberCB) m_numberText->addTextCB(m_numberCB.get());
    setTutorialActive(false);
    // The engine is told to call back on the control's own thread; deinitializeAction sets this to
    // null again.
    if (UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance()) engine->setCallbackThread(OMReactive::getThread());
    // Tells releaseReferences that there are registrations to undo.
    m_initialised = true;
}

// Undoes initializeAction step by step. It does not test m_initialised itself; releaseReferences
// does that before calling it.
void CUICEbyControl::deinitializeAction()
{
    MSBI::CMsgHandler::unsubscribe();
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kMoveHoopWhileEditingParameter, false);
    if (m_hoop != nullptr) m_hoop->removeHoopCB(this);
    if (m_design != nullptr) m_design->removeDesignCB(this);
    if (!m_numberText.isNull() && m_numberCB) m_numberText->removeTextCB(m_numberCB.get());
    setTutorialActive(false);
    if (UEPI::IUepMGR* engine = UEPI::IUepMGR::getInstance()) engine->setCallbackThread(nullptr);
    m_initialised = false;
}

// Bus messages and the catalogue ------------------------------------------------------------

void CUICEbyControl::dispatchMsg(const MSBI::IMsg& message)
{
    // On the bus thread: the event holds a reference until the chart has visited it.
    post(new evUICEbyDispatchMsg(message));
}

void CUICEbyControl::onMsgEbyLoadStitchData(const MSBI::CMsgEbyLoadStitchData& message)
{
    // The same event as in onReceiveReader, so the chart has one way of loading, whether the
    // design comes over the bus or from the catalogue.
    post(new evUICEbyLoadDesign(message.getReader(), message.getEntry()));
}

void CUICEbyControl::visitEntry(const CConstEntryPtr& entry)
{
    post(new evUICEbySelectCatalogEntry(entry));
}

void CUICEbyControl::visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder)
{
    // Handled at once, without an event, and ignored while there is no catalogue. The cast is
    // needed because openFolder takes a folder that is not const.
    if (UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog()) {
        catalog->openFolder(UICUtil::CUIStorageDeviceCatalog::CFolderPtr(const_cast<PCC::CCatalogFolder*>(folder.get())));
    }
}

void CUICEbyControl::onCatalogError()
{
    postPlain(kevUICEbyError);
}

void CUICEbyControl::onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, const CConstEntryPtr& entry)
{
    // The device reader is turned into a plain byte reader first, so that the event carries the
    // same kind of reader as one from the bus.
    post(new evUICEbyLoadDesign(UICSew::entryBytesReader(reader), entry));
}

void CUICEbyControl::onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, const CConstEntryPtr& entry)
{
    post(new evUICEbyWriteDesign(writer, entry));
}

void CUICEbyControl::onFolderChanged(const UICUtil::CUIStorageDeviceCatalog::CFolderPtr& folder)
{
    UICUtil::CUIStorageDeviceCatalog* catalog = getCatalog();
    // The control calls its catalogue directly: one on another thread is not taken (this runs
    // on the catalogue's thread, as it attaches the control).
    if (catalog != nullptr && catalog->OXF::OMReactive::getThread() != OXF::OMReactive::getThread()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CUICEbyControl: the catalogue runs on another thread than the control: it is not used");
        // Takes the control off this catalogue as its callback; the return leaves sorting and
        // presentation untouched.
        catalog->setCatalogCB(nullptr);
        return;
    }
    // Told once the catalogue is attached.
    if (catalog != nullptr && catalog != m_announcedCatalog) {
        // Remembers the catalogue last reported, so that opening further folders in it writes no
        // new trace line.
        m_announcedCatalog = catalog;
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUICEbyControl: catalogue attached");
    }
    if (folder.isNull() || catalog == nullptr) return;
    catalog->setEntryPresentation(kCatalogNodeIndexProperty);
    // Only the folder with this name is sorted by the node index; for other folders the sort
    // property is -1 and the flag is reversed.
    if (folder->getName() == "MyDesign") {
        catalog->setSortOrder(kCatalogNodeIndexProperty, false);
    } else {
        catalog->setSortOrder(-1, true);
    }
}

UICUtil::CUIStorageDeviceCatalog::CParameterPtr CUICEbyControl::getThumbnail(SDDI::ILogicDevice* device,
                                                           const UICUtil::CUIStorageDeviceCatalog::CFolderPtr&,
                                                           const CConstEntryPtr& entry)
{
    // A slow device costs the picture, not the display.
    const MMU::CRcPtr<FSAI::IReader> reader = UICSew::entryBytesReader(openEntryReaderWithin(device, entry.get(), kEntryPictureWait));
    // No reader, for instance because the wait ran out, gives an empty result, and the entry is
    // shown without a picture.
    if (reader.isNull()) return {};
    const MMU::CRcPtr<PCC::CCatalogNode> node(const_cast<PCC::CCatalogEntry*>(entry.get()));
    return CUICEbyCombinedDesign::createDesignPreview(reader, node, 0, 0, true);
}

void CUICEbyControl::onReceiveEntryName(const std::string& name)
{
    post(new evUICEbyUniqueEntryName(name));
}

// Events -----------------------------------------------------------------------------------

void CUICEbyControl::post(OXF::IOxfEvent* event)
{
    // A report that arrives after the chart has ended finds nobody to take it.
    if (shouldTerminate() || isTerminating()) {
        delete event;
        return;
    }
    const bool sent = OMReactive::send(event);
    QEL_ASSERT(sent);
}

// For events that carry nothing but their id; those with data have a class of their own and go to
// post directly.
void CUICEbyControl::postPlain(std::int16_t id)
{
    post(new OXF::OMEvent(id, this));
}

void CUICEbyControl::addBastingStitches(bool aroundHoop) { post(new evUICEbyAddBastingStitches(aroundHoop)); }
void CUICEbyControl::adjustThreadTension() { postPlain(kevUICEbyAdjustThreadTension); }
void CUICEbyControl::checkDesignOutline() { postPlain(kevUICEbyCheckDesignOutline); }
void CUICEbyControl::checkDesignTopLeft() { postPlain(kevUICEbyCheckDesignTopLeft); }
void CUICEbyControl::checkDesignTopRight() { postPlain(kevUICEbyCheckDesignTopRight); }
void CUICEbyControl::checkDesignBottomLeft() { postPlain(kevUICEbyCheckDesignBottomLeft); }
void CUICEbyControl::checkDesignBottomRight() { postPlain(kevUICEbyCheckDesignBottomRight); }
void CUICEbyControl::checkDesignCenter() { postPlain(kevUICEbyCheckDesignCenter); }
void CUICEbyControl::confirm() { postPlain(kevUICEbyOK); }
void CUICEbyControl::deleteDesign() { postPlain(kevUICEbyDeleteDesign); }
void CUICEbyControl::editDesign() { postPlain(kevUICEbyEditDesign); }
void CUICEbyControl::escape() { postPlain(kevUICEbyEscape); }
void CUICEbyControl::moveHoopToThreadingPosition() { postPlain(kevUICEbyMoveHoopToThreadingPosition); }
void CUICEbyControl::newDesign() { postPlain(kevUICEbyNewDesign); }
// Only a request: m_mode is still the old one when this returns and changes in updateMode.
void CUICEbyControl::setMode(std::int32_t mode) { post(new evUICEbyMode(mode)); }
void CUICEbyControl::addDesign() { postPlain(kevUICEbyAddDesign); }
void CUICEbyControl::changeStitchSettings() { postPlain(kevUICEbyChangeStitchSettings); }
void CUICEbyControl::changeThreadBrand() { postPlain(kevUICEbyChangeThreadBrand); }
void CUICEbyControl::endlessEbyFillHoop() { postPlain(kevUICEbyEndlessEbyFillHoop); }
void CUICEbyControl::removeBastingStitches() { postPlain(kevUICEbyRemoveBastingStitches); }
void CUICEbyControl::resequenceColorLayers(bool on) { post(new evUICEbyResequenceColorLayers(on)); }
void CUICEbyControl::saveDesign() { postPlain(kevUICEbySaveDesign); }
void CUICEbyControl::startShaper() { postPlain(kevUICEbyStartShaper); }
void CUICEbyControl::setSkipStitches(std::int32_t count) { post(new evUICEbySkipStitches(count)); }
void CUICEbyControl::stitchOut() { postPlain(kevUICEbyStitchOut); }
void CUICEbyControl::undoSkipStitches() { postPlain(kevUICEbyUndoSkipStitches); }
void CUICEbyControl::selectTestDesign() { postPlain(kevUICEbySelectTestDesign); }
void CUICEbyControl::findDesignByNumber() { postPlain(kevUICEbySelectDesignByNumber); }

void CUICEbyControl::hoopAttached() { postPlain(kevUICEbyHoopAttached); }
void CUICEbyControl::hoopDataChanged() { postPlain(kevUICEbyHoopDataChanged); }
void CUICEbyControl::hoopMovingNotAllowed() { postPlain(kevUICEbyHoopMovingNotAllowed); }
void CUICEbyControl::noHoopAttached() { postPlain(kevUICEbyNoHoopAttached); }
void CUICEbyControl::hoopPosChanged() { postPlain(kevUICEbyHoopPosChanged); }

// Acts directly instead of posting: the root design, not just the selected one, is centred in the
// newly chosen hoop. After releaseReferences there is no design and nothing happens.
void CUICEbyControl::hoopSelectionChanged()
{
    if (m_design != nullptr) m_design->centreInHoop(m_design->getRootDesign());
}

void CUICEbyControl::designChanged(bool stitchesChanged, std::int32_t)
{
    // The hoop follows the design only in the editing state and only if stitches changed. In
    // another state, designChanged(true, 0) merely sends the notification below.
    if (stitchesChanged && isIn(kEditDesign)) moveHoopToDesign();
    // Notifications coalesce: none while one is still on its way.
    evUICEbyDesignChanged::post(*this);
}

void CUICEbyControl::nearestStitchSelected(std::int32_t previousStitch, std::int32_t newStitch, std::int32_t stitchCount)
{
    post(new evUICEbyNearestStitchSelected(previousStitch, newStitch, stitchCount));
}

void CUICEbyControl::stopLayerSelected(std::int32_t previousLayer, std::int32_t newLayer)
{
    // The state is tested when the selection is made, not when the event is taken: a selection
    // made in another state is dropped, not kept for later.
    if (isIn(kReadyToStitch)) post(new evUICEbyStopLayerSelected(previousLayer, newLayer));
}

void CUICEbyControl::receive(const EBYI::CMsgEBYStitchingStarted&)
{
    postPlain(kevUICEbyStitchingStarted);
}

void CUICEbyControl::receive(const EBYI::CMsgEBYStitchingStatus& message)
{
    // The values are copied into the event, so the message need not outlive this call. The third
    // and fourth are always 0 here.
    post(new evUICEbyStitchingStatus(static_cast<std::int32_t>(message.getStitchIndex()), static_cast<std::int32_t>(message.getLayerIndex()),
                                     0, 0, message.getLayerTime(), message.getTotalTime()));
}

// Value and fields -------------------------------------------------------------------------

void CUICEbyControl::updateMode(std::int32_t mode)
{
    // Observers hear of real changes only, and the new mode is stored before they are told, so
    // that they read the right one.
    if (mode == m_mode) return;
    m_mode = mode;
    notifyAll();
}

void CUICEbyControl::setSkipCount(std::int32_t count)
{
    // Stands before the comparison on purpose: with a count of 5 set to 5 again the pending move
    // is still cleared, though the model is not updated.
    m_hoopMovePending = false;
    if (count == m_skipCount) return;
    m_skipCount = count;
    if (!m_skipStitchesModel.isNull()) m_skipStitchesModel->update();
}

void CUICEbyControl::setCurrentStitchIndex(std::int32_t index)
{
    if (index == m_currentStitchIndex) return;
    m_currentStitchIndex = index;
    // Both remaining stitch counts, for the whole design and for the layer, are refreshed when the
    // position moves.
    refreshStitchModels();
}

void CUICEbyControl::refreshStitchModels()
{
    // The models exist only between create and terminateThing, hence the null checks here and in
    // the setters below.
    if (!m_totalStitchesModel.isNull()) m_totalStitchesModel->update();
    if (!m_layerStitchesModel.isNull()) m_layerStitchesModel->update();
}

void CUICEbyControl::setTotalRemainingMinutes(std::int32_t minutes)
{
    // Status reports repeat often within a minute: 12 after 12 ends here, while 11 after 12 is
    // stored and updates the model.
    if (minutes == m_totalRemainingMinutes) return;
    m_totalRemainingMinutes = minutes;
    if (!m_totalTimeModel.isNull()) m_totalTimeModel->update();
}

void CUICEbyControl::setLayerRemainingMinutes(std::int32_t minutes)
{
    if (minutes == m_layerRemainingMinutes) return;
    m_layerRemainingMinutes = minutes;
    if (!m_layerTimeModel.isNull()) m_layerTimeModel->update();
}

void CUICEbyControl::setTutorialActive(bool active)
{
    if (active == m_tutorialActive) return;
    m_tutorialActive = active;
    if (!m_tutorialModel.isNull()) m_tutorialModel->update();
}

// Makes a new action for each call and keeps no pointer to it; the caller takes it.
CUICEbyControl::CActionSetMode* CUICEbyControl::createSetModeAction(std::int32_t mode)
{
    return new CActionSetMode(this, mode);
}

void CUICEbyControl::setDrawer(CUICEbyDrawer* drawer)
{
    m_drawer = drawer;
}

// The mode is not remembered: set while there is no drawer, it is lost and has to be set again
// once one is attached.
void CUICEbyControl::setDrawerMode(std::int32_t mode)
{
    if (m_drawer != nullptr) m_drawer->setMode(mode);
}

// Forgets a timeout that is gone, so that the destructor does not cancel a dead object. The result
// tells whether it was one of the two held here. The null checks matter: a null argument would
// otherwise match a member that is not set and return true.
bool CUICEbyControl::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != nullptr && timeout == m_readyToStartTimeout) {
        m_readyToStartTimeout = nullptr;
        return true;
    }
    if (timeout != nullptr && timeout == m_savingTimeout) {
        m_savingTimeout = nullptr;
        return true;
    }
    return false;
}

// States -----------------------------------------------------------------------------------

const char* CUICEbyControl::getActiveLeafName() const
{
    const OXF::OMState* leaf = chart().root().getActiveLeaf();
    if (leaf == nullptr || !leaf->isIn()) return "";
    // A state does not give its id here, so the leaf is found by comparing addresses over the ids
    // from 0 to kStateCount - 1. The result is an empty text, never null, when no leaf is active
    // or none matches.
    for (int id = 0; id < kStateCount; ++id) {
        if (&chart().state(id) == leaf) return stateName(static_cast<EState>(id));
    }
    return "";
}

}  // namespace UICEby
