// The embroidery control's statechart: entry and exit actions, default entries and the
// transitions of every state, in the order in which each state tests its events.
#include "framework/OXF/OMEvent.h"
#include "framework/TCSI/Assertion.h"
#include "ui/UICEby/CModelCalibrateAllowed.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyControl.h"
#include "ui/UICEby/CUICEbyControlStates.h"
#include "ui/UICEby/CUICEbyEndlessEby.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyShaper.h"
#include "ui/UICEby/UICEbyEvents.h"

namespace UICEby {

template <class Action>
int CUICEbyControl::transit(EState source, EState target, EEntry entry, Action&& action)
{
    const EState* parentOf = m_states->parentOf;
    const auto isProperAncestor = [&](EState candidate, EState of) {
        for (EState s = of; s != kROOT;) {
            s = parentOf[s];
            if (s == candidate) return true;
        }
        return false;
    };
    EState common = parentOf[source];
    while (!isProperAncestor(common, target)) common = parentOf[common];

    if (OXF::OMState* active = state(common)->getSubState()) active->exitState();
    action();
    EState path[kStateCount];
    int depth = 0;
    for (EState s = parentOf[target]; s != common; s = parentOf[s]) path[depth++] = s;
    while (depth > 0) state(path[--depth])->enterState();
    if (entry == EEntry::kHistory) {
        enterHistory(target);
    } else {
        state(target)->enterDefault();
    }
    return OXF::IOxfReactive::eventConsumed;
}

int CUICEbyControl::transit(EState source, EState target, EEntry entry)
{
    return transit(source, target, entry, [] {});
}

CUICEbyControl::EState CUICEbyControl::idOf(const OXF::OMState* s) const
{
    for (int id = 0; id < kStateCount; ++id) {
        if (m_states->byId[id] == s) return static_cast<EState>(id);
    }
    QEL_ASSERT(false);
    return kROOT;
}

void CUICEbyControl::enterHistory(EState id)
{
    QEL_ASSERT(m_states->history[id]);
    auto* composite = static_cast<CUICEbyControlHistoryState*>(state(id));
    OXF::OMState* last = composite->getLastSubState();
    // Never left: its default instead of a composite without an active leaf.
    if (last == nullptr) {
        composite->enterDefault();
        return;
    }
    composite->enterState();
    const EState lastId = idOf(last);
    if (m_states->history[lastId]) {
        enterHistory(lastId);
    } else {
        last->enterDefault();
    }
}

void CUICEbyControl::entryAction(int s)
{
    if (m_states->connector[s]) {
        incNullConfig();
        return;
    }
    switch (s) {
    case kStitchOut: CModelCalibrateAllowed::setAllowed(false); break;
    case kDetectingHoop:
        updateMode(10);
        m_hoop->detectHoop();
        break;
    case kStitchOutRecalculateStitches:
    case kApply:
    case kRecalcStitches:
    case kRecalculateStitches:
    case kEndlessEbyFillHoopRecalculateStitches: startRecalculation(); break;
    case kStitchOutCheckDesignFitsIntoHoop:
    case kCheckDesignFitsIntoHoop: fitCheck(); break;
    case kReadyToStitch: prepareStitching(); break;
    case kReadyToStitchThreadTension:
    case kThreadTension: updateMode(18); break;
    case kThreadingPosition: enterThreadingPosition(); break;
    case kRunning:
        setSkipCount(0);
        updateMode(8);
        setDrawerMode(2);
        break;
    case kStitchStopped:
        updateMode(7);
        setDrawerMode(5);
        break;
    case kSkippingStitches:
        updateMode(23);
        setDrawerMode(2);
        break;
    case kReadyToStart:
        updateMode(11);
        m_readyToStartTimeout = scheduleTimeout(kReadyToStartTimeoutMs, nullptr);
        break;
    case kNextStitchOutOfHoop:
        sendRunningAllowed(false);
        updateMode(16);
        setDrawerMode(2);
        break;
    case kLayerFinished:
        updateMode(13);
        setDrawerMode(2);
        break;
    case kBeginSecured:
        updateMode(14);
        setDrawerMode(2);
        break;
    case kEndlessEmbroidery: sendRunningAllowed(false); break;
    case kBorderEbyRefStart: enterReferenceStart(); break;
    case kBorderEbyMoveFabric:
        m_hoop->moveToParkPosition();
        updateMode(25);
        setDrawerMode(0);
        m_design->selectDesign(-1);
        m_design->setStopLayerMode(false);
        break;
    case kDesignFinished: enterDesignFinished(); break;
    case kCreateDesign: CModelCalibrateAllowed::setAllowed(true); break;
    case kEditDesign:
        moveHoopToDesign();
        setDrawerMode(0);
        updateMode(6);
        break;
    case kNewDesignSelect:
    case kSelect: updateMode(0); break;
    case kNewDesignFindByNumber:
    case kFindByNumber: updateMode(1); break;
    case kCreateDesignDeleteDesign: enterDeleteFromSelection(); break;
    case kSaveDeleteDesign: enterSaveDeleteDesign(); break;
    case kSaveDesign: updateMode(2); break;
    case kSaving: enterSaving(); break;
    case kDeleteDesign:
        clearCatalogSelection();
        updateMode(5);
        break;
    case kChange: updateMode(24); break;
    case kDoShaping: updateMode(32); break;
    case kEndlessPrepare: updateMode(27); break;
    case kDetectHoop:
        updateMode(10);
        EBYI::CMsgEBYDetectHoop::CMsgEBYDetectHoopSender::send();
        break;
    case kCheckDesignPositions: enterDesignPositions(); break;
    case kChangeThreadBrand: updateMode(22); break;
    default: break;
    }
}

void CUICEbyControl::exitAction(int s)
{
    if (m_states->connector[s]) {
        decNullConfig();
        return;
    }
    switch (s) {
    case kStitchOutRecalculateStitches:
    case kApply:
    case kRecalcStitches:
    case kRecalculateStitches: cancelRecalculation(); break;
    case kEndlessEbyFillHoopRecalculateStitches:
        cancelRecalculation();
        m_endless->prepareMarkers();
        m_endless->addMarkers();
        break;
    case kShaper:
        if (CUICEbyShaper* shaper = CUICEbyShaper::getInstance()) shaper->doAction(CUICEbyShaper::kDiscard);
        break;
    case kReadyToStitch: finishStitching(); break;
    case kThreadingPosition: leaveThreadingPosition(); break;
    case kStitchStopped: m_design->writeResumeSnapshotXml(); break;
    case kSkippingStitches: setSkipCount(0); break;
    case kReadyToStart: cancelTimeout(m_readyToStartTimeout); break;
    case kBorderEbyRefStart: leaveReferenceStart(); break;
    case kSaving: leaveSaving(); break;
    case kSaveDeleteDesign:
    case kCreateDesignDeleteDesign: showWritableOnly(false); break;
    default: break;
    }
}

int CUICEbyControl::defaultTransition(int s)
{
    static constexpr std::pair<EState, EState> kDefaults[] = {
        {kROOT, kEbyControl},
        {kEbyControl, kUninitialized},
        {kInitialized, kWaitingForStart},
        {kEBYActivated, kCreateDesign},
        {kStitchOut, kDetectingHoop},
        {kReadyToStitch, kStitchIdle},
        {kStitchRunning, kRunning},
        {kStitchIdle, kStitchStopped},
        {kEndlessEmbroidery, kBorderEbyMoveFabric},
        {kSelectDesign, kNewDesign},
        {kNewDesign, kNewDesignSelect},
        {kAddDesign, kSelect},
        {kSaveDeleteDesign, kRecalculateStitches},
        {kStitchSettings, kChange},
        {kShaper, kRecalcStitches},
        {kEndlessEbyFillHoop, kEndlessPrepare},
        {kCheckDesignOutline, kDetectHoop},
    };
    if (s == kCreateDesign) {
        // A decision: resume an interrupted stitch-out, choose a first design, or edit.
        if (!m_design->isEmpty()) return state(kEditDesign)->enterDefault();
        if (readResumePoint()) {
            postPlain(kevUICEbyStitchOut);
            return state(kEditDesign)->enterDefault();
        }
        return state(kSelectDesign)->enterDefault();
    }
    for (const auto& [composite, sub] : kDefaults) {
        if (composite == s) return state(sub)->enterDefault();
    }
    return 0;
}

int CUICEbyControl::takeConnector(int s)
{
    static constexpr std::pair<EState, EState> kNext[] = {
        {kSTITCHOUT, kCreateDesignSTITCHOUT},
        {kCreateDesignSTITCHOUT, kStitchOutStitchOutSTITCHOUT},
        {kStitchOutStitchOutSTITCHOUT, kStitchOutSTITCHOUT},
        {kStitchOutSTITCHOUT, kStitchOut},
        {kStitchOutEDITDESIGN, kStitchOutStitchOutEDITDESIGN},
        {kStitchOutStitchOutEDITDESIGN, kCreateDesignEDITDESIGN},
        {kCreateDesignEDITDESIGN, kEDITDESIGN},
        {kEDITDESIGN, kEditDesign},
        {kStitchOutNOHOOP, kStitchOutStitchOutNOHOOP},
        {kStitchOutStitchOutNOHOOP, kCreateDesignNOHOOP},
        {kCreateDesignNOHOOP, kNOHOOP},
        {kNOHOOP, kEditDesign},
        {kStitchOutHOOPMOVING, kStitchOutStitchOutHOOPMOVING},
        {kStitchOutStitchOutHOOPMOVING, kCreateDesignHOOPMOVING},
        {kCreateDesignHOOPMOVING, kHOOPMOVING},
        {kHOOPMOVING, kEditDesign},
    };
    if (!isEvent(OXF::OMNullEventId)) return 0;
    for (const auto& [from, to] : kNext) {
        if (from == s) return transit(from, to);
    }
    return 0;
}

int CUICEbyControl::takeEventIn(int s)
{
    if (m_states->connector[s]) return takeConnector(s);
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto st = static_cast<EState>(s);
    switch (st) {
    case kEbyControl:
        if (isEvent(kevUICEbyTerminate)) {
            if (OXF::OMState* active = state(kEbyControl)->getSubState()) active->exitState();
            releaseReferences();
            setShouldTerminate();
            return OXF::IOxfReactive::eventConsumed;
        }
        break;
    case kUninitialized:
        if (isEvent(kevUICEbyInitialize)) return transit(st, kInitialized, EEntry::kDefault, [&] { initializeAction(); });
        break;
    case kInitialized:
        if (isEvent(kevUICEbyDispatchMsg)) {
            const auto& message = static_cast<const evUICEbyDispatchMsg*>(event)->message;
            if (!message.isNull()) message->accept(*this);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyDeInitialize)) return transit(st, kUninitialized, EEntry::kDefault, [&] { deinitializeAction(); });
        break;
    case kWaitingForStart:
        if (isEvent(kevUICEbyStart)) return transit(st, kEBYActivated);
        break;
    case kEBYActivated:
        if (isEvent(kevUICEbyMode)) {
            updateMode(static_cast<const evUICEbyMode*>(event)->mode);
            return OXF::IOxfReactive::eventConsumed;
        }
        break;
    case kStitchOut:
        if (isEvent(kevUICEbyEditDesign)) return transit(st, kStitchOutEDITDESIGN);
        break;
    case kDetectingHoop:
        if (isEvent(kevUICEbyHoopMovingNotAllowed)) return transit(st, kStitchOutHOOPMOVING);
        if (isEvent(kevUICEbyNoHoopAttached)) return transit(st, kStitchOutNOHOOP, EEntry::kDefault, [&] { postPlain(kevUICEbyEditDesign); });
        if (isEvent(kevUICEbyHoopAttached)) return transit(st, kStitchOutRecalculateStitches);
        break;
    case kStitchOutRecalculateStitches:
        if (isEvent(kevUICEbyOK) || isEvent(kevUICEbyEscape)) return transit(st, kStitchOutCheckDesignFitsIntoHoop);
        break;
    case kStitchOutCheckDesignFitsIntoHoop:
        if (isEvent(kevUICEbyOK)) return transit(st, kReadyToStitch);
        break;
    case kReadyToStitch:
        if (isEvent(kevUICEbyStitchingStatus)) {
            onStitchingStatus(*static_cast<const evUICEbyStitchingStatus*>(event));
            return OXF::IOxfReactive::eventConsumed;
        }
        break;
    case kReadyToStitchThreadTension:
        if (isEvent(kevUICEbyStitchingStarted)) return transit(st, kThreadTension);
        if (isEvent(kevUICEbyEscape)) return transit(st, kStitchIdle, EEntry::kHistory);
        break;
    case kThreadingPosition:
        if (isEvent(kevUICEbyEscape)) return transit(st, kStitchIdle, EEntry::kHistory);
        break;
    case kStitchRunning:
        if (isEvent(kevUICEbyThreadBreakage)) return transit(st, kSkippingStitches);
        if (isEvent(kevUICEbyStitchingStoppedByUser)) return transit(st, kStitchStopped);
        if (isEvent(kevUICEbyStitchingStoppedBeginSecured)) return transit(st, kBeginSecured);
        if (isEvent(kevUICEbyStitchingStoppedLayerFinished)) {
            return transit(st, kLayerFinished, EEntry::kDefault,
                           [&] { m_design->setCurrentStopLayer(m_design->getCurrentStopLayerIndex() + 1); });
        }
        if (isEvent(kevUICEbyStitchingStoppedDesignFinished)) return transit(st, kDesignFinished);
        if (isEvent(kevUICEbyStitchingStoppedNextStitchOutOfHoop)) return transit(st, kNextStitchOutOfHoop);
        break;
    case kThreadTension:
        if (isEvent(kevUICEbyEscape)) return transit(st, kRunning);
        break;
    case kRunning:
        if (isEvent(kevUICEbyAdjustThreadTension)) return transit(st, kThreadTension);
        break;
    case kStitchIdle:
        if (isEvent(kevUICEbyAdjustThreadTension)) return transit(st, kReadyToStitchThreadTension);
        if (isEvent(kevUICEbyMoveHoopToThreadingPosition)) return transit(st, kThreadingPosition);
        if (isEvent(kevUICEbyEndlessEbyFillHoop)) return transit(st, kEndlessEmbroidery);
        if (isEvent(kevUICEbyStopLayerSelected)) {
            const auto* selected = static_cast<const evUICEbyStopLayerSelected*>(event);
            selectStopLayer(selected->previousLayer, selected->newLayer);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbySkipStitches)) return transit(st, kSkippingStitches);
        if (isEvent(kevUICEbyStitchingStarted)) return transit(st, kStitchRunning);
        if (isEvent(kevUICEbyHoopDataChanged)) {
            if (bastingSetting() > 0 && m_design->getCurrentStopLayerIndex() == 0) addBastingAction(bastingSetting() == 2);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyEscape)) return transit(st, kStitchStopped);
        break;
    case kStitchStopped:
        if (isEvent(kevUICEbyRemoveBastingStitches)) {
            removeBastingAction();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyAddBastingStitches)) {
            addBastingAction(static_cast<const evUICEbyAddBastingStitches*>(event)->enable);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyOK)) return transit(st, kReadyToStart);
        if (isEvent(kevUICEbyStitchOut)) {
            updateMode(7);
            m_design->setStopLayerMode(true);
            setDrawerMode(5);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyDesignChanged)) {
            moveHoopWhileStopped();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyResequenceColorLayers)) {
            resequenceAction(static_cast<const evUICEbyResequenceColorLayers*>(event)->enable);
            return OXF::IOxfReactive::eventConsumed;
        }
        break;
    case kSkippingStitches:
        if (isEvent(kevUICEbyOK)) return transit(st, kReadyToStart);
        if (isEvent(kevUICEbyUndoSkipStitches)) {
            undoSkip();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyNearestStitchSelected)) {
            skipStitchesBy(static_cast<const evUICEbyNearestStitchSelected*>(event)->newStitch - m_currentStitchIndex);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbySkipStitches)) {
            skipStitchesBy(static_cast<const evUICEbySkipStitches*>(event)->count);
            return OXF::IOxfReactive::eventConsumed;
        }
        break;
    case kReadyToStart:
        if (isEvent(OXF::OMTimeoutEventId) && event == m_readyToStartTimeout) return transit(st, kStitchStopped);
        if (isEvent(kevUICEbyEscape)) return transit(st, kStitchStopped);
        break;
    case kNextStitchOutOfHoop:
        if (isEvent(kevUICEbyOK)) return transit(st, kStitchStopped, EEntry::kDefault, [&] { nextStitchOutOfHoop(); });
        break;
    case kLayerFinished:
    case kBeginSecured:
        if (isEvent(kevUICEbyOK)) return transit(st, kReadyToStart);
        break;
    case kEndlessEmbroidery:
        if (isEvent(kevUICEbyEndlessEbyFillHoop)) {
            return transit(st, kStitchIdle, EEntry::kDefault, [&] {
                if (bastingSetting() > 0) {
                    m_design->setEngineData(nullptr);
                    m_design->sendStitchData(0);
                }
                sendRunningAllowed(true);
            });
        }
        break;
    case kBorderEbyRefStart:
        if (isEvent(kevUICEbyDesignChanged)) {
            std::int32_t x = 0, y = 0;
            m_design->getEndPosition(x, y);
            m_hoop->moveTo(x, y);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyEscape)) return transit(st, kBorderEbyMoveFabric);
        break;
    case kBorderEbyMoveFabric:
        if (isEvent(kevUICEbyOK)) return transit(st, kBorderEbyRefStart);
        break;
    case kDesignFinished:
        if (isEvent(kevUICEbyEndlessEbyFillHoop)) return transit(st, kEndlessEmbroidery);
        if (isEvent(kevUICEbyEscape)) {
            return transit(st, kStitchIdle, EEntry::kDefault, [&] {
                post(new evUICEbyStopLayerSelected(0, 0));
                m_design->setStopLayerMode(true);
                sendRunningAllowed(true);
            });
        }
        break;
    case kCreateDesign:
        if (isEvent(kevUICEbySelectTestDesign)) {
            // Entered again down to a new design; the catalogue opens its test designs.
            return transit(st, kSelectDesign, EEntry::kDefault, [&] { openTestDesigns(); });
        }
        break;
    case kEditDesign:
        if (isEvent(kevUICEbyLoadDesign)) {
            loadNewDesign(*static_cast<const evUICEbyLoadDesign*>(event));
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyStartShaper)) return transit(st, kShaper);
        if (isEvent(kevUICEbyChangeThreadBrand)) return transit(st, kChangeThreadBrand);
        if (isEvent(kevUICEbyCheckDesignOutline)) return transit(st, kCheckDesignOutline);
        if (isEvent(kevUICEbyEndlessEbyFillHoop)) return transit(st, kEndlessEbyFillHoop);
        if (isEvent(kevUICEbyStitchOut)) {
            if (m_design->getDesignCount() <= 0) break;
            return transit(st, kSTITCHOUT);
        }
        if (isEvent(kevUICEbyAddDesign)) return transit(st, kAddDesign, EEntry::kDefault, [&] { openUserDesigns(); });
        if (isEvent(kevUICEbySaveDesign)) return transit(st, kSaveDeleteDesign);
        if (isEvent(kevUICEbyDeleteDesign)) return transit(st, kDeleteDesign);
        if (isEvent(kevUICEbyDesignChanged)) {
            moveHoopToDesign();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyChangeStitchSettings)) return transit(st, kStitchSettings);
        if (isEvent(kevUICEbyEditDesign)) {
            setDrawerMode(0);
            updateMode(6);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyHoopPosChanged)) return OXF::IOxfReactive::eventConsumed;
        if (isEvent(kevUICEbyNewDesign)) return transit(st, kNewDesign, EEntry::kDefault, [&] { openUserDesigns(); });
        break;
    case kSelectDesign:
        if (isEvent(kevUICEbyDeleteDesign)) return transit(st, kCreateDesignDeleteDesign);
        if (isEvent(kevUICEbyEditDesign)) return transit(st, kEditDesign);
        break;
    case kNewDesign:
        if (isEvent(kevUICEbyLoadDesign)) {
            return transit(st, kEditDesign, EEntry::kDefault, [&] {
                updateMode(28);
                loadNewDesign(*static_cast<const evUICEbyLoadDesign*>(event));
            });
        }
        if (isEvent(kevUICEbySelectCatalogEntry)) {
            openEntryOf(event);
            return OXF::IOxfReactive::eventConsumed;
        }
        break;
    case kAddDesign:
        if (isEvent(kevUICEbyLoadDesign)) {
            return transit(st, kEditDesign, EEntry::kDefault, [&] {
                updateMode(28);
                addLoadedDesign(*static_cast<const evUICEbyLoadDesign*>(event));
            });
        }
        if (isEvent(kevUICEbySelectCatalogEntry)) {
            openEntryOf(event);
            return OXF::IOxfReactive::eventConsumed;
        }
        break;
    case kNewDesignSelect:
        if (isEvent(kevUICEbySelectDesignByNumber)) return transit(st, kNewDesignFindByNumber);
        if (isEvent(kevUICEbyEscape)) {
            return transit(st, kEditDesign, EEntry::kDefault, [&] {
                if (m_design->isEmpty() && !m_hoop->hasHoop()) m_hoop->selectHoop(2, false);
            });
        }
        break;
    case kNewDesignFindByNumber:
        if (isEvent(kevUICEbyEscape)) return transit(st, kNewDesignSelect);
        break;
    case kSelect:
        if (isEvent(kevUICEbySelectDesignByNumber)) return transit(st, kFindByNumber);
        if (isEvent(kevUICEbyEscape)) return transit(st, kEditDesign);
        break;
    case kFindByNumber:
        if (isEvent(kevUICEbyEscape)) return transit(st, kSelect);
        break;
    case kCreateDesignDeleteDesign:
        if (isEvent(kevUICEbySelectCatalogEntry)) {
            deleteWithConfirmation(static_cast<const evUICEbySelectCatalogEntry*>(event)->entry);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyEditDesign)) return transit(st, kEditDesign);
        if (isEvent(kevUICEbyEscape)) return transit(st, kSelectDesign, EEntry::kHistory);
        break;
    case kSaveDeleteDesign:
        if (isEvent(kevUICEbyError)) return transit(st, kEditDesign);
        if (isEvent(kevUICEbyWriteDesign)) {
            return transit(st, kEditDesign, EEntry::kDefault, [&] { writeDesign(*static_cast<const evUICEbyWriteDesign*>(event)); });
        }
        if (isEvent(kevUICEbyEditDesign) || isEvent(kevUICEbyEscape)) return transit(st, kEditDesign);
        break;
    case kRecalculateStitches:
        if (isEvent(kevUICEbyOK)) return transit(st, kSaveDesign);
        break;
    case kSaveDesign:
        if (isEvent(kevUICEbySelectCatalogEntry)) {
            return transit(st, kSaving, EEntry::kDefault,
                           [&] { overwriteDesign(static_cast<const evUICEbySelectCatalogEntry*>(event)->entry); });
        }
        if (isEvent(kevUICEbySaveDesign)) return transit(st, kSaving, EEntry::kDefault, [&] { saveNewDesign(); });
        if (isEvent(kevUICEbyDeleteDesign)) return transit(st, kDeleteDesign);
        break;
    case kSaving:
        if (isEvent(kevUICEbyError)) return transit(st, kSaveDesign);
        if (isEvent(OXF::OMTimeoutEventId) && event == m_savingTimeout) {
            return transit(st, kSaveDesign, EEntry::kDefault, [] { traceSavingTimedOut(); });
        }
        if (isEvent(kevUICEbyUniqueEntryName)) {
            createNamedEntry(static_cast<const evUICEbyUniqueEntryName*>(event)->name);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyEscape)) return OXF::IOxfReactive::eventConsumed;
        break;
    case kDeleteDesign:
        if (isEvent(kevUICEbySelectCatalogEntry)) {
            deleteWithConfirmation(static_cast<const evUICEbySelectCatalogEntry*>(event)->entry);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyEscape)) return transit(st, kSaveDesign);
        break;
    case kStitchSettings:
    case kShaper:
        if (isEvent(kevUICEbyOK) || isEvent(kevUICEbyEscape)) return transit(st, kEditDesign);
        break;
    case kChange:
        if (isEvent(kevUICEbyOK)) return transit(st, kApply);
        break;
    case kRecalcStitches:
        if (isEvent(kevUICEbyOK)) return transit(st, kDoShaping);
        break;
    case kEndlessEbyFillHoop:
        if (isEvent(kevUICEbyEscape)) return transit(st, kEditDesign);
        break;
    case kEndlessEbyFillHoopRecalculateStitches:
        if (isEvent(kevUICEbyOK)) return transit(st, kEditDesign);
        break;
    case kEndlessPrepare:
        if (isEvent(kevUICEbyOK)) return transit(st, kEndlessEbyFillHoopRecalculateStitches);
        break;
    case kCheckDesignOutline:
        if (isEvent(kevUICEbyDesignChanged)) {
            moveToNearestOutlinePoint();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(kevUICEbyEditDesign)) return transit(st, kEditDesign);
        break;
    case kDetectHoop:
        if (isEvent(kevUICEbyHoopMovingNotAllowed) || isEvent(kevUICEbyNoHoopAttached)) return transit(st, kEditDesign);
        if (isEvent(kevUICEbyHoopAttached)) return transit(st, kCheckDesignFitsIntoHoop);
        break;
    case kCheckDesignPositions: {
        static constexpr std::int16_t kCorners[] = {kevUICEbyCheckDesignTopRight, kevUICEbyCheckDesignCenter, kevUICEbyCheckDesignBottomLeft,
                                                    kevUICEbyCheckDesignTopLeft, kevUICEbyCheckDesignBottomRight};
        for (const std::int16_t corner : kCorners) {
            if (isEvent(corner)) {
                moveHoopToCorner(corner);
                return OXF::IOxfReactive::eventConsumed;
            }
        }
        break;
    }
    case kCheckDesignFitsIntoHoop:
        if (isEvent(kevUICEbyOK)) return transit(st, kCheckDesignPositions);
        break;
    case kChangeThreadBrand:
        if (isEvent(kevUICEbyEscape)) return transit(st, kEditDesign);
        break;
    default: break;
    }
    return 0;
}

}  // namespace UICEby
