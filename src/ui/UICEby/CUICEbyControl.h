// The conductor of the embroidery screens: a reactive object whose statechart leads from
// choosing a design through editing to detecting the hoop, sending the stitches, running,
// stopping (thread change, fault, layer finished), skipping stitches and moving the hoop.
// It works on one combined design, one hoop model and one endless embroidery handed in by its
// creator, and on the shaper while one lives; it talks to the embroidery module only through
// messages; every callback it gets becomes an event of its own statechart, handled on its
// thread. Designs come and go through the storage catalogue,
// whose client it is, and a design handed over on the application bus (kind 2) is loaded.
// Its value is the current screen mode (0 to 32); the screens bind to its nested models
// (CUICEbyControlModels.h).
//
// Build it with new on the UI thread that owns it (its receivers bind to that thread), then
// create, initialize, startOnThread and start it; attach it to the catalogue with setCatalogCB
// and give it a drawer with setDrawer. terminateThing gives up its references and models; the
// last release of its value-model base (or destroy) ends the statechart, and the framework
// deletes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "interfaces/UEPI/StitchIterators.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICEby/IUIEbyCallbacks.h"
#include "ui/UICI/CUIConfirmationToken.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogCB.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UEPI {
class IDesign;
class IRecalculation;
}

namespace UICUtil {
class CUIModelText;
}

namespace UICEby {

class CUICEbyCombinedDesign;
class CUICEbyModelHoop;
class CUICEbyDrawer;
class CUICEbyEndlessEby;
struct evUICEbyStitchingStatus;
struct evUICEbyLoadDesign;
struct evUICEbyWriteDesign;

class CUICEbyControl : public OXF::OMTableReactive<CUICEbyControl>,
                       public MSBI::CMsgHandler,
                       public UICUtil::CUIStorageDeviceCatalog::ICatalogCB,
                       public UIF::CUIFValueModel,
                       public IUIEbyHoopCB,
                       public IUIEbyDesignCB,
                       public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                       public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                       public EBYI::CMsgEBYDetectHoop::CMsgEBYDetectHoopSender,
                       public EBYI::CMsgEBYRunningIsAllowed::CMsgEBYRunningIsAllowedSender,
                       public EBYI::CMsgEBYMoveToDefinedPosition::CMsgEBYMoveToDefinedPositionSender,
                       public EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender,
                       public EBYI::CMsgEBYStitchingStarted::CMsgEBYStitchingStartedReceiver,
                       public EBYI::CMsgEBYStitchingStopped::CMsgEBYStitchingStoppedReceiver,
                       public EBYI::CMsgEBYStitchingStatus::CMsgEBYStitchingStatusReceiver,
                       public EBYI::CMsgEBYStitchData::CMsgEBYStitchDataSender {
public:
    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;

    static constexpr std::int32_t kReadyToStartTimeoutMs = 4000;
    static constexpr std::int32_t kSavingTimeoutMs = 80000;
    static constexpr std::int32_t kResumeSlot = 14;
    static constexpr std::int32_t kMoveHoopWhileEditingParameter = 384;
    static constexpr std::int32_t kMonochromeStitchingParameter = 135;
    static constexpr std::int32_t kCatalogNodeIndexProperty = 195;
    static constexpr std::int32_t kFeatureLabelProperty = 233;
    // Run mode Setup: no basting stitches are added there.
    static constexpr std::int32_t kSetupRunMode = 3;
    static constexpr std::int32_t kResequenceOperation = 24;
    // The user's designs device lists at most this many.
    static constexpr std::int32_t kMaxMyDesigns = 100;
    static constexpr std::int32_t kHighestMode = 32;

    // The states, in the order of the chart; the HelperState ones are transient connectors.
    enum EState : std::int32_t {
        kROOT, kEbyControl, kUninitialized, kInitialized, kWaitingForStart, kEBYActivated,
        kStitchOut, kDetectingHoop, kStitchOutRecalculateStitches, kStitchOutCheckDesignFitsIntoHoop,
        kReadyToStitch, kReadyToStitchThreadTension, kThreadingPosition, kStitchRunning, kThreadTension, kRunning,
        kStitchIdle, kStitchStopped, kSkippingStitches, kReadyToStart, kNextStitchOutOfHoop, kLayerFinished, kBeginSecured,
        kEndlessEmbroidery, kBorderEbyRefStart, kBorderEbyMoveFabric, kDesignFinished,
        kStitchOutStitchOutSTITCHOUT, kStitchOutSTITCHOUT, kStitchOutEDITDESIGN, kStitchOutStitchOutEDITDESIGN,
        kStitchOutNOHOOP, kStitchOutStitchOutNOHOOP, kStitchOutHOOPMOVING, kStitchOutStitchOutHOOPMOVING,
        kCreateDesign, kEditDesign, kSelectDesign, kNewDesign, kNewDesignSelect, kNewDesignFindByNumber,
        kAddDesign, kSelect, kFindByNumber, kCreateDesignDeleteDesign,
        kSaveDeleteDesign, kRecalculateStitches, kSaveDesign, kSaving, kDeleteDesign,
        kStitchSettings, kChange, kApply, kShaper, kRecalcStitches, kDoShaping,
        kEndlessEbyFillHoop, kEndlessPrepare, kEndlessEbyFillHoopRecalculateStitches,
        kCheckDesignOutline, kDetectHoop, kCheckDesignFitsIntoHoop, kCheckDesignPositions, kChangeThreadBrand,
        kSTITCHOUT, kCreateDesignSTITCHOUT, kCreateDesignEDITDESIGN, kEDITDESIGN,
        kCreateDesignNOHOOP, kNOHOOP, kCreateDesignHOOPMOVING, kHOOPMOVING,
        kStateCount
    };

    // The models the screens bind to (CUICEbyControlModels.h).
    class CModelSkipStitches;
    class CModelTotalRemainingStitchingTime;
    class CModelLayerRemainingStitchingTime;
    class CModelTotalRemainingStitches;
    class CModelLayerRemainingStitches;
    class CModelTutorialIsActive;
    class CModelRecalculateStitchesProgress;
    class CModelAddBastingStitches;
    class CModelResequenceColorLayers;
    class CSelectDesignByNumberCB;
    class CActionSetMode;

    // Null combined design, hoop or endless embroidery is a failed check. The design and the
    // hoop are counted up; the endless embroidery is held and must outlive the chart.
    CUICEbyControl(CUICEbyCombinedDesign* design, CUICEbyModelHoop* hoop, CUICEbyEndlessEby* endless,
                   OXF::OMThread* thread = nullptr);
    ~CUICEbyControl() override;

    // Life cycle.
    void create();
    void initialize(UICI::CUIConfirmationTokenPtr token);
    void deinitialize(UICI::CUIConfirmationTokenPtr token);
    bool startOnThread(OXF::OMThread* thread);
    void start();
    // Gives up the control's own reference; the combined design and the hoop go when the
    // chart ends.
    void terminateThing();
    // The live controls.
    static std::int32_t getInstanceCount() { return s_instances.load(); }
    // Ends the statechart through evUICEbyTerminate; the framework deletes the control.
    void destroy();

    // Event operations of the screens and models.
    void addBastingStitches(bool aroundHoop);
    void adjustThreadTension();
    void checkDesignOutline();
    void checkDesignTopLeft();
    void checkDesignTopRight();
    void checkDesignBottomLeft();
    void checkDesignBottomRight();
    void checkDesignCenter();
    void confirm();
    void deleteDesign();
    void editDesign();
    void escape();
    void moveHoopToThreadingPosition();
    void newDesign();
    void setMode(std::int32_t mode);
    void setSkipStitches(std::int32_t count);
    void stitchOut();
    void undoSkipStitches();
    void selectTestDesign();
    void findDesignByNumber();
    void addDesign();
    void changeStitchSettings();
    void changeThreadBrand();
    void endlessEbyFillHoop();
    void removeBastingStitches();
    void resequenceColorLayers(bool on);
    void saveDesign();
    void startShaper();

    // A new action that sends the mode (as setMode) when executed.
    CActionSetMode* createSetModeAction(std::int32_t mode);
    // Held, not counted: its owner detaches it (setDrawer(nullptr)) before it goes.
    void setDrawer(CUICEbyDrawer* drawer);
    CUICEbyDrawer* getDrawer() const { return m_drawer; }
    void setTutorialActive(bool active);
    bool isTutorialActive() const { return m_tutorialActive; }
    // Selects the first listed entry whose number property is the number; when finished, the
    // number text is cleared (found) or shows "???" until the next key (not found).
    void selectDesignByNumber(std::int32_t number, bool finished);

    // Null before create and after terminateThing.
    UICUtil::CUIModelText* getNumberText() const { return m_numberText.get(); }
    CModelSkipStitches* getModelSkipStitches() const { return m_skipStitchesModel.get(); }
    CModelTotalRemainingStitchingTime* getModelTotalRemainingStitchingTime() const { return m_totalTimeModel.get(); }
    CModelLayerRemainingStitchingTime* getModelLayerRemainingStitchingTime() const { return m_layerTimeModel.get(); }
    CModelTotalRemainingStitches* getModelTotalRemainingStitches() const { return m_totalStitchesModel.get(); }
    CModelLayerRemainingStitches* getModelLayerRemainingStitches() const { return m_layerStitchesModel.get(); }
    CModelTutorialIsActive* getModelTutorialIsActive() const { return m_tutorialModel.get(); }
    CModelRecalculateStitchesProgress* getModelRecalculateStitchesProgress() const { return m_progressModel.get(); }
    CModelAddBastingStitches* getModelAddBastingStitches() const { return m_bastingModel.get(); }
    CModelResequenceColorLayers* getModelResequenceColorLayers() const { return m_resequenceModel.get(); }

    // The value model: the screen mode.
    float getMax() override { return static_cast<float>(kHighestMode); }
    float getMin() override { return 0.0F; }
    float getValue() override { return static_cast<float>(m_mode); }
    void setValue(float value) override { updateMode(static_cast<std::int32_t>(value)); }
    void deleteSelf() override { destroy(); }

    void updateMode(std::int32_t mode);
    std::int32_t getMode() const { return m_mode; }
    std::int32_t getSkipStitches() const { return m_skipCount; }
    std::int32_t getCurrentStitch() const { return m_currentStitchIndex; }
    std::int32_t getResumeStitch() const { return m_resumeStitch; }
    std::int32_t getTotalRemainingMinutes() const { return m_totalRemainingMinutes; }
    std::int32_t getLayerRemainingMinutes() const { return m_layerRemainingMinutes; }
    bool isHoopMovePending() const { return m_hoopMovePending; }
    CUICEbyCombinedDesign* getCombinedDesign() const { return m_design; }

    // Each tells the models that show the value when it changes.
    void setCurrentStitchIndex(std::int32_t index);
    void setSkipCount(std::int32_t count);
    void setTotalRemainingMinutes(std::int32_t minutes);
    void setLayerRemainingMinutes(std::int32_t minutes);

    // The bus handler: accepted messages go to the control's thread as evUICEbyDispatchMsg.
    void dispatchMsg(const MSBI::IMsg& message) override;
    std::string getName() const override { return "CUICEbyControl"; }
    void onMsgEbyLoadStitchData(const MSBI::CMsgEbyLoadStitchData& message) override;

    // The name of the active leaf ("" before the start); isIn says whether a state is active.
    const char* getActiveLeafName() const;
    static const char* stateName(EState state);

    // Whether a design of that many stitches may be stored: the free space (none when 0 or
    // less) and what an overwritten entry gives back must exceed two per stitch.
    static bool hasRoomFor(double freeSpace, double extra, std::int32_t stitches);

    // Clears the resume point in memory and, when slot 14 holds one, there too.
    void forgetResumePoint();

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    friend class CModelRecalculateStitchesProgress;

    // Callbacks: each becomes an event.
    void hoopAttached() override;
    void hoopDataChanged() override;
    void hoopMovingNotAllowed() override;
    void noHoopAttached() override;
    void hoopPosChanged() override;
    void hoopSelectionChanged() override;
    void designChanged(bool stitchesChanged, std::int32_t kind) override;
    void nearestStitchSelected(std::int32_t previousStitch, std::int32_t newStitch, std::int32_t stitchCount) override;
    void stopLayerSelected(std::int32_t previousLayer, std::int32_t newLayer) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void receive(const EBYI::CMsgEBYStitchingStarted& message) override;
    void receive(const EBYI::CMsgEBYStitchingStopped& message) override;
    void receive(const EBYI::CMsgEBYStitchingStatus& message) override;

    // The storage catalogue's answers; each becomes an event.
    void visitEntry(const CConstEntryPtr& entry) override;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override;
    void onCatalogError() override;
    void onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, const CConstEntryPtr& entry) override;
    void onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, const CConstEntryPtr& entry) override;
    void onFolderChanged(const UICUtil::CUIStorageDeviceCatalog::CFolderPtr& folder) override;
    // A preview of an entry without a thumbnail, read through a waiting catalogue.
    UICUtil::CUIStorageDeviceCatalog::CParameterPtr getThumbnail(SDDI::ILogicDevice* device, const UICUtil::CUIStorageDeviceCatalog::CFolderPtr& folder,
                               const CConstEntryPtr& entry) override;
    void onReceiveEntryName(const std::string& name) override;

    void post(OXF::IOxfEvent* event);
    void postPlain(std::int16_t id);

    // The statechart's rows (CUICEbyControlChart.cpp) and the actions and guards they name.
    struct CChart;
    static const OXF::OMStatechartTable<CUICEbyControl>& chartTable();
    template <std::int16_t Id>
    void postEvent()
    {
        postPlain(Id);
    }
    template <std::int32_t Mode>
    void showMode()
    {
        updateMode(Mode);
    }
    template <std::int32_t Mode>
    void showDrawerMode()
    {
        setDrawerMode(Mode);
    }
    void forbidCalibration();
    void allowCalibration();
    void detectHoopOnModel();
    void resetSkipCount();
    void writeResumeSnapshot();
    void scheduleReadyToStart();
    void cancelReadyToStart();
    void forbidRunning();
    void allowRunning();
    void showAllEntries();
    void sendDetectHoop();
    void enterStopLayerMode();
    void enterMoveFabric();
    void discardShaping();
    void addEndlessMarkers();
    bool holdsDesigns() const;
    bool holdsAnything() const;
    void visitDispatchedMsg();
    void setModeOfEvent();
    void applyStitchingStatus();
    void advanceStopLayer();
    void selectStopLayerOfEvent();
    void addBastingOnHoopData();
    void addBastingOfEvent();
    void resequenceOfEvent();
    void skipToNearestStitch();
    void skipStitchesOfEvent();
    void resendBastedStitches();
    void followDesignEnd();
    void postFirstStopLayer();
    void loadDesignOfEvent();
    void addDesignOfEvent();
    void openEntryOfEvent();
    void chooseHoopForNothing();
    void deleteEntryOfEvent();
    void writeDesignOfEvent();
    void overwriteEntryOfEvent();
    void createEntryOfEvent();
    void moveHoopToCornerOfEvent();

    // Actions of the stitch-out and of the hoop.
    void initializeAction();
    void deinitializeAction();
    bool readResumePoint();
    void prepareStitching();
    void finishStitching();
    void onStitchingStatus(const evUICEbyStitchingStatus& status);
    void skipStitchesBy(std::int32_t delta);
    void undoSkip();
    void selectStopLayer(std::int32_t previousLayer, std::int32_t newLayer);
    void moveHoopWhileStopped();
    void nextStitchOutOfHoop();
    void moveHoopToDesign();
    void enterThreadingPosition();
    void leaveThreadingPosition();
    void fitCheck();
    void startRecalculation();
    void cancelRecalculation();
    void enterDesignFinished();
    void enterDesignPositions();
    void enterReferenceStart();
    void leaveReferenceStart();
    void traceSavingTimedOut();
    void moveHoopToCorner(std::int16_t corner);
    void moveToNearestOutlinePoint();
    void askAfterStopReasonSix();
    void sendRunningAllowed(bool allowed);
    void releaseReferences();
    void setDrawerMode(std::int32_t mode);
    void refreshStitchModels();
    void loadNewDesign(const evUICEbyLoadDesign& load);
    void newDesignLoaded(UEPI::IDesign* design);
    void addLoadedDesign(const evUICEbyLoadDesign& load);
    void openUserDesigns();
    void openTestDesigns();
    void openEntryOf(const OXF::IOxfEvent* event);
    void clearCatalogSelection();
    void addBastingAction(bool aroundHoop);
    void removeBastingAction();
    void resequenceAction(bool on);
    void afterStitchesChanged();
    std::int32_t bastingSetting() const;
    bool hasFreeSpace(double extra) const;
    void showWritableOnly(bool on);
    void enterSaveDeleteDesign();
    void enterDeleteFromSelection();
    void enterSaving();
    void leaveSaving();
    void saveNewDesign();
    void overwriteDesign(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry);
    MMU::CRcPtr<SDDI::CEntryProperties> entryProperties() const;
    void createNamedEntry(const std::string& name);
    void writeDesign(const evUICEbyWriteDesign& write);
    void deleteWithConfirmation(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry);
    static bool isSetupRunMode();

    static inline std::atomic<std::int32_t> s_instances{0};

    CUICEbyCombinedDesign* m_design;
    CUICEbyModelHoop* m_hoop;
    CUICEbyEndlessEby* m_endless;
    std::int32_t m_mode = -1;
    std::int32_t m_layerRemainingMinutes = 0;
    std::int32_t m_resumeStitch = -1;
    bool m_hoopMovePending = false;
    std::int32_t m_skipCount = 0;
    std::int32_t m_currentStitchIndex = 0;
    std::int32_t m_totalRemainingMinutes = 0;
    bool m_tutorialActive = false;
    bool m_created = false;
    bool m_initialised = false;
    MMU::CRcPtr<CModelSkipStitches> m_skipStitchesModel;
    MMU::CRcPtr<CModelTotalRemainingStitchingTime> m_totalTimeModel;
    MMU::CRcPtr<CModelLayerRemainingStitchingTime> m_layerTimeModel;
    MMU::CRcPtr<CModelTotalRemainingStitches> m_totalStitchesModel;
    MMU::CRcPtr<CModelLayerRemainingStitches> m_layerStitchesModel;
    MMU::CRcPtr<CModelTutorialIsActive> m_tutorialModel;
    MMU::CRcPtr<CModelRecalculateStitchesProgress> m_progressModel;
    MMU::CRcPtr<CModelAddBastingStitches> m_bastingModel;
    MMU::CRcPtr<CModelResequenceColorLayers> m_resequenceModel;
    std::unique_ptr<CSelectDesignByNumberCB> m_numberCB;
    MMU::CRcPtr<UICUtil::CUIModelText> m_numberText;
    CUICEbyDrawer* m_drawer = nullptr;
    // Held by the control alone: answers that come after it has gone find it expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The catalogue whose attachment was traced (on the catalogue's thread).
    UICUtil::CUIStorageDeviceCatalog* m_announcedCatalog = nullptr;
    OXF::IOxfTimeout* m_readyToStartTimeout = nullptr;
    OXF::IOxfTimeout* m_savingTimeout = nullptr;
};

}  // namespace UICEby
