// The sewing control: the reactive object behind stitch selection. It owns the storage catalogs
// from which stitches, personal stitches and stored combinations are chosen (the stitch catalog
// follows the current stitch category), the combination snapshot of the current combination
// and the value models the sewing screens bind, and turns catalog callbacks, parameter
// messages, drive messages and user actions into events of its statechart, which loads
// patterns into the machine (bus kind 24 and CMsgSWCLoadNewCombination), edits the combination
// (kinds 25, 26, 28) and saves, overwrites and deletes stored patterns and combinations
// (kind 29 with the writer).
//
// Statechart (inside the UI life cycle's started state; its rows in CUICSewControlChart.cpp, their
// actions in CUICSewControlStates.cpp):
//   singleMode { selectPattern (default), selectFamilyPattern, saveSingle, savePattern, deleteSingle }
//   combiMode { selectOrRemovePattern (default), waitCombinationChanged (800 ms), selectUtilityPattern,
//               combiMode_selectFamilyPattern, insertFamilyPattern, saveCombi, deleteCombi,
//               loadOrOverwriteDelete { loadNewCombination { loadSave, deleteCombination },
//                                       overwriteCombination, emptyCombination } }
// started enters combiMode while the last SEW_MODE_IS_COMBINATION (81) is true, else singleMode.
//
// While the sewing run is active (the last CMsgUSSSet with Activate true) the selection is off:
// the three user catalogs are disabled, a reader that opens loads nothing, a remote selection
// (CMsgSWCSelectPattern) is refused with a trace, and the selection-type model is told 600 ms
// after the start.
//
// The process-wide layout values: the size of combination thumbnails (50 x 50, then three
// quarters of the display width by one ninth of its height once initThumbnailSizes has run,
// which it does once per process), the size of single-pattern thumbnails (0 x 0: none) and
// whether the stitch-regulation layout is on; the stitch-regulation sub-application sets them.
//
// Made with new without a thread; its owner starts it on the window thread, where everything
// of it runs; it ends through its statechart once terminated.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/SWCI/SewingPatternMessages.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "persistence/SDDI/CEntryProperties.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UICSew/CSewHistorySelection.h"
#include "ui/UICSew/UICSewEvents.h"
#include "ui/UICUtil/CUIModelText.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogCB.h"
#include "ui/UICUtil/CatalogEntryQuestions.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UIF {
class CUIFStreamedBitmapProvider;
class CUIFSimpleTextProvider;
}  // namespace UIF

namespace UICSew {

class CSewWriteWatch;
class CUICSewModelHistory;

class CUICSewStitchSnapshotCombination;

class CUICSewControl : public UICI::IUIReactiveAndMsgHandler, public UICUtil::CUIStorageDeviceCatalog::ICatalogCB {
public:
    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;
    using Catalog = UICUtil::CUIStorageDeviceCatalog;
    using CParameterPtr = MMU::CRcPtr<PARI::CParameter>;
    using CNodePtr = MMU::CRcPtr<PCC::CCatalogNode>;
    using CPropertiesPtr = MMU::CRcPtr<SDDI::CEntryProperties>;
    using CFolderPtr = Catalog::CFolderPtr;

    static constexpr std::int32_t kNoCategory = 0;
    static constexpr std::int32_t kMaxCombinationPatterns = 70;
    static constexpr std::int32_t kMaxPersonalRows = 100;
    static constexpr std::int32_t kDriveStartDelayMs = 600;
    static constexpr std::int32_t kCombinationWaitMs = 800;
    // Box types of the confirmations: delete and overwrite, overwrite from a save dialog.
    static constexpr std::int32_t kConfirmBox = 7;
    // The longest time a saved entry's write may take.
    static constexpr std::int32_t kWriteLimitMs = 10000;
    static constexpr std::int32_t kOverwriteBox = UICUtil::kOverwriteEntryBox;

    // Parameters and properties by id.
    enum : std::int32_t {
        kPatternIdPar = 18,
        kCombinationIdPar = 17,
        kMirrorCombinationHorizontalPar = 33,
        kMirrorHorizontalPar = 34,
        kMirrorVerticalPar = 37,
        kCombinationNumberPar = 43,
        kThumbnailPar = 44,
        kPersistentObjectIdPar = 45,
        kPatternTypePar = 59,
        kIsReadOnlyPar = 78,
        kCombinationModePar = 81,
        kLengthControlModePar = 82,
        kAllowedInCombinationPar = 116,
        kSidewayMotionPar = 120,
        kNodeIndexPar = 195,
        kPatternFamilyPar = 202,
        kPatternFamilyIndexPar = 203,
        kUpperFeedPar = 325,
        kOffsetXPar = 382,
        kOffsetYPar = 383,
        kSiblingIndexPar = 562,
    };

    static constexpr const char* kStorageFullText = UICUtil::kStorageFullText;
    static constexpr const char* kFolderFullText = "More than 100 Designs in Folder! Can NOT save Design!";
    static constexpr const char* kStorageFullKey = UICUtil::kStorageFullKey;
    static constexpr const char* kReadOnlyTrace = "Combination cant be overwritten - it is read only!";
    static constexpr const char* kReadOnlyBox = "Cant Overwrite Combination - it is read only!";
    static constexpr const char* kFamilyNotFound =
        "CUICSewControl: Pattern for SEW_PATTERN_FAMILY and SEW_PATTERN_FAMILY_INDEX not found";

    // The states inside started, below the life cycle's (kNoInnerState: none of them).
    enum EInnerState {
        kNoInnerState,
        kSingleMode = kStateCount,
        kSelectPattern,
        kSelectFamilyPattern,
        kSaveSingle,
        kSavePattern,
        kDeleteSingle,
        kCombiMode,
        kWaitCombinationChanged,
        kSelectUtilityPattern,
        kSelectOrRemovePattern,
        kCombiSelectFamilyPattern,
        kSaveCombi,
        kInsertFamilyPattern,
        kDeleteCombi,
        kLoadOrOverwriteDelete,
        kOverwriteCombination,
        kEmptyCombination,
        kLoadNewCombination,
        kLoadSave,
        kDeleteCombination,
        kInnerStateCount
    };

    // An observer of single-pattern loads.
    class ISewControlCB {
    public:
        virtual ~ISewControlCB() = default;
        virtual void onPatternLoaded(const CConstNodePtr&) {}
    };

    class CModelPatternSelectionType;
    class CModelStitchCategory;
    class CModelIsCombiModified;
    class CModelIsPersonalStitchSelected;
    class CModelFileAction;
    class CModelTutorialIsActive;
    class CModelSelectedStitch;
    class CActionSelectStitchCategory;
    class CActionSelectUtilityPattern;
    class CAction;

    explicit CUICSewControl(OXF::OMThread* thread);
    ~CUICSewControl() override;

    std::string getName() const override { return "CUICSewControl"; }

    // The life cycle.
    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onStart() override;
    void onTerminate() override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    void onMsgSewStitchSnapShot(const MSBI::CMsgSewStitchSnapShot& message) override;

    // Selection.
    std::int32_t selectStitchCategory(std::int32_t category, const CParameterPtr& key, bool notify);
    void activateStitchCategory(std::int32_t category, bool force);
    bool selectPatternByNumber(std::int32_t number);
    bool selectCategoryOfPattern(const CParameterPtr& key, bool notify);
    void setPatternSelectionType(std::int32_t type);
    std::int32_t getPatternSelectionType() const { return m_patternSelectionType; }
    std::int32_t getEffectivePatternSelectionType() const { return m_selectionEnabled ? m_patternSelectionType : 5; }
    void setPatternFilter(const CParameterPtr& key);
    void registerSewControlCB(ISewControlCB* observer, bool add);

    // The user's requests, each an event of the statechart.
    void escape();
    void removePattern();
    void removeAllPatterns();
    void removePatternFromPersonalProgram();
    void modeLoadNewCombination();
    void modeOverwriteCombination();
    void modeDeleteCombination();
    void addPatternToHistory();
    void selectUtilityEntry(const CParameterPtr& key);
    // The storage-full box instead of the event when the attached catalog has no space left.
    void addPatternToPersonalProgram();
    // 1 begin save, 2 save, 3 remove pattern, 4 and 6 escape, 5 begin delete; others nothing.
    void executeFileAction(std::int32_t kind);
    // New actions; the caller takes the first reference.
    UIF::IUIFActionCB* createFileAction(std::int32_t kind);
    UICI::IUIAction* createSelectStitchCategoryAction(std::int32_t category);
    UICI::IUIAction* createSelectUtilityPatternAction(std::int32_t patternType);

    // Queries.
    std::int32_t getStitchCategory() const { return m_stitchCategory; }
    bool isCategoryActivated() const { return m_categoryActivated; }
    static bool isCombinationMode();
    bool isSelectionEnabled() const { return m_selectionEnabled; }
    bool isCombiModified() const { return m_combiModified; }
    bool isPersonalStitchSelected();
    bool canAddPatternToCombination() const;
    const CConstNodePtr& getSelectedPattern() const { return m_selectedPattern; }
    // The active state inside started; kNoInnerState outside started.
    EInnerState getInnerState() const;
    // Whether the inner state or one of its parents is the state.
    bool isInInner(EInnerState state) const;

    // For the sewing window.
    Catalog* getCatalog() const { return m_catalogStitches; }
    Catalog* getCatalogPersonal() const { return m_catalogPersonal; }
    Catalog* getCatalogMyCombination() const { return m_catalogMyCombination; }
    Catalog* getCatalogUSBStick() const { return m_catalogUSBStick; }
    Catalog* getCatalogPatternFamilies() const { return m_catalogPatternFamilies; }
    Catalog* getCatalogUtility() const { return m_catalogUtility; }
    CUICSewStitchSnapshotCombination* getCombinationSnapshot() const { return m_combinationSnapshot; }
    UIF::CUIFValueModel* getModelFileAction() const;
    UIF::CUIFValueModel* getModelIsCombiModified() const;
    UIF::CUIFValueModel* getModelIsPersonalStitchSelected() const;
    UIF::CUIFValueModel* getModelPatternSelectionType() const;
    UIF::CUIFPresentationModel* getModelSelectedStitch() const;
    UIF::CUIFValueModel* getModelStitchCategory() const;
    UIF::CUIFValueModel* getModelTutorialIsActive() const;
    UICUtil::CUIModelText* getModelPatternNumber() const { return m_modelPatternNumber; }
    UIF::CUIFValueModel* getModelSaveProgress() const { return m_modelSaveProgress.get(); }
    UIF::CUIFValueModel* getModelCombiSaveOption() const { return m_modelCombiSaveOption.get(); }
    void setCombiModified(bool flag);
    // The sewing history (its capacity is 0, off, until set).
    UIF::CUIFValueModel* getModelHistory() const;
    CUICSewModelHistory* getHistory() const;
    // What a history of this control asks of it.
    CSewHistorySelection historySelection();
    void setHistoryCapacity(std::int32_t capacity);

    // The process-wide control of the sewing sub-application (the first one made), or null.
    static CUICSewControl* getInstance();

    // The catalog client.
    void visitEntry(const CConstEntryPtr& entry) override;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override;
    void onCatalogError() override;
    void onCatalogSuccess() override;
    void onReceiveReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, const CConstEntryPtr& entry) override;
    void onReceiveWriter(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, const CConstEntryPtr& entry) override;
    void onFolderChanged(const CFolderPtr& folder) override;
    CParameterPtr getThumbnail(SDDI::ILogicDevice* device, const CFolderPtr& folder, const CConstEntryPtr& entry) override;
    void onReceiveEntryName(const std::string& name) override;

    // The message handlers.
    void receiveParameterChanged(const PARI::CMsgPARParameterChanged& message);
    void receiveChangeParameter(const PARI::CMsgPARChangeParameter& message);
    void receiveUSSSet(const USSI::CMsgUSSSet& message);
    void receiveDriveState(const UMSI::CMsgUMSDriveState& message);
    void receiveSelectPattern(const SWCI::CMsgSWCSelectPattern& message);
    void onDriveStartDelayed();

    static inline bool kmtLayout = false;
    static inline std::int32_t combinationThumbnailWidth = 50;
    static inline std::int32_t combinationThumbnailHeight = 50;
    static inline std::int32_t stitchThumbnailWidth = 0;
    static inline std::int32_t stitchThumbnailHeight = 0;
    static inline std::int32_t categoryBeforeHistory = 1;

    // The combination thumbnail size from the display size, once per process.
    static void initThumbnailSizes();
    // For tests: the layout values as a fresh process has them.
    static void resetLayout();
    // The category of the first of "Practical", "Buttonhole", "Quilt" and "Decorative" that
    // holds an entry of the key (searched whole, waiting for each device), or -1.
    static std::int32_t categoryHolding(const PARI::CParameter* key);
    // The storage device of a stitch category, or null (8, 14 and unknown numbers).
    static const char* deviceOfCategory(std::int32_t category);

private:
    template <class Message, class Base>
    class CReceiver;
    class CSelectPatternByNumberCB;
    class CPatternSizeHelper;

    // The statechart's rows (CUICSewControlChart.cpp), and the actions and guards they name
    // (CUICSewControlStates.cpp).
    static const UICI::CUIReactiveRows& chartRows();
    bool inCombinationMode() const;
    Catalog* dialogCatalog() const;
    void enterSingleMode();
    void openSaveDialog();
    void enterSavePattern();
    void openDeleteDialog();
    void enterCombiMode();
    void scheduleWait();
    void stopWaiting();
    void openFileDialog();
    void giveBackCallback();
    void hideEmptyRow();
    void forgetQueuedSelection();
    void activateFirstCategory();
    void chooseSingleEntry();
    void loadSingle();
    template <class Event>
    void readFamilyMember();
    void addToHistory();
    void removePersonalStitch();
    void loadFamilyMember();
    void enqueueSave();
    void enqueueEscape();
    void saveOnSelection();
    void createPatternEntry();
    void createCombinationEntry();
    void writeSavedEntry();
    void writePersonalEntry();
    void writeCombination();
    void deleteSelected();
    void showDialogAgain();
    void chooseCombiEntry();
    void insertLoaded();
    void readUtility();
    void removeCurrentPattern();
    void removeAllPatternsAsked();
    void queueSelection();
    void insertUtility();
    void replaceByMember();
    void insertMember();
    void deleteChosenCombination();
    void openChosenEntry();
    void loadStoredCombination();
    void askNameForCombination();
    void overwriteChosenCombination();
    void overwriteSelectedOrAskName();
    void emptyChosenCombination();
    void driveStartTimedOut();
    void writeTimedOut();
    void writeEndTaken();
    CNodePtr saveToSelected(Catalog* catalog, const std::function<CPropertiesPtr(const CNodePtr&)>& overwriting);

    // Steps of the states.
    void enqueue(OXF::IOxfEvent* event);
    void moveCallback(Catalog* to);
    void deselect(Catalog* catalog);
    void createSavedEntry(const std::string& name, const CPropertiesPtr& properties);
    void endWriteWatch();
    void writeEnded(bool written, const char* why);
    void showAgainAfterFailedDelete(Catalog* catalog);
    bool storageFull(Catalog* catalog);
    void postStorageFullBox();
    void postBox(const char* text, const char* key);
    void post(MSBI::IMsg* message);
    // Asks with the box when the entry has a thumbnail, and always when it has none (a delete
    // or overwrite never goes on without a question); true when it may go on.
    bool confirm(const PCC::CCatalogNode* entry, std::int32_t boxType);
    void load(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader);
    void onSingleLoad(const evUICSewLoadCombination& event);
    bool familySelect(const CConstNodePtr& entry, std::string& rememberedFolder, CConstNodePtr& member);
    CPropertiesPtr patternProperties(bool allowedInCombination);
    CPropertiesPtr combinationProperties();
    CParameterPtr patternThumbnail();
    // The combination's thumbnail, or a parameter 44 without value for an empty combination.
    CParameterPtr combinationThumbnail();
    std::int32_t insertIndex() const;
    void postInsert(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader);
    void postSave(const MMU::CRcPtr<SDDI::CDeviceCatalogWriter>& writer, Catalog* catalog, const CConstNodePtr& entry);
    CNodePtr selectedNodeOf(Catalog* catalog);
    void patternFolderSelected(const std::string& folderName);
    void applyUpperFeedFilter(const PARI::CParameter* parameter);
    void notifyModel(UIF::CUIFModel* model);
    void triggerDriveStartDelayer();
    void replayQueuedSelection();

    // Fields in the order the control keeps them.
    MMU::CRcPtrConst<PARI::CParameter> m_lastPatternFamily;
    MMU::CRcPtrConst<PARI::CParameter> m_lastPatternFamilyIndex;
    CConstNodePtr m_selectedPattern;
    std::int32_t m_stitchCategory = kNoCategory;
    bool m_combiModified = false;
    bool m_historyPending = true;
    bool m_categoryActivated = false;
    bool m_selectionEnabled = true;
    std::int32_t m_maxCombinationPatterns = kMaxCombinationPatterns;
    std::int32_t m_patternSelectionType = 1;
    CPatternSizeHelper* m_patternSizeHelper = nullptr;
    std::int32_t m_savedPatternSelectionType = 1;
    OXF::IOxfTimeout* m_driveStartTimeout = nullptr;
    // The save whose write is awaited.
    std::shared_ptr<CSewWriteWatch> m_writeWatch;
    OXF::IOxfTimeout* m_writeTimeout = nullptr;
    Catalog* m_writeCatalog = nullptr;
    std::string m_writeName;
    std::string m_createdName;
    bool m_driveStartDelayerStarted = false;
    MMU::CRcPtr<CModelFileAction> m_modelFileAction;
    MMU::CRcPtr<CModelIsCombiModified> m_modelIsCombiModified;
    MMU::CRcPtr<CModelIsPersonalStitchSelected> m_modelIsPersonalStitchSelected;
    MMU::CRcPtr<CModelPatternSelectionType> m_modelPatternSelectionType;
    MMU::CRcPtr<CUICSewModelHistory> m_modelHistory;
    MMU::CRcPtr<CModelSelectedStitch> m_modelSelectedStitch;
    MMU::CRcPtr<CModelStitchCategory> m_modelStitchCategory;
    MMU::CRcPtr<CModelTutorialIsActive> m_modelTutorialIsActive;
    CSelectPatternByNumberCB* m_selectPatternByNumberCB = nullptr;
    CUICSewStitchSnapshotCombination* m_combinationSnapshot = nullptr;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_modelCombiSaveOption;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_modelSaveProgress;
    UICUtil::CUIModelText* m_modelPatternNumber = nullptr;
    Catalog* m_catalogMyCombination = nullptr;
    Catalog* m_catalogStitches = nullptr;
    std::vector<ISewControlCB*> m_sewControlCallbacks;
    Catalog* m_catalogPatternFamilies = nullptr;
    Catalog* m_catalogPersonal = nullptr;
    Catalog* m_catalogUSBStick = nullptr;
    Catalog* m_catalogUtility = nullptr;

    // The wait of the combination's change.
    OXF::IOxfTimeout* m_waitTimeout = nullptr;
    std::string m_singleFamilyFolder;
    std::string m_combiFamilyFolder;
    // A catalog choice made while the machine changes the combination, applied after the wait.
    CConstNodePtr m_queuedSelection;
    Catalog* m_queuedSelectionCatalog = nullptr;

    // The message receivers, bound to the thread that makes the control.
    CReceiver<PARI::CMsgPARParameterChanged, PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver>* m_parameterChanged =
        nullptr;
    CReceiver<PARI::CMsgPARChangeParameter, PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver>* m_changeParameter =
        nullptr;
    CReceiver<USSI::CMsgUSSSet, USSI::CMsgUSSSet::CMsgUSSSetReceiver>* m_ussSet = nullptr;
    CReceiver<UMSI::CMsgUMSDriveState, UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver>* m_driveState = nullptr;
    CReceiver<SWCI::CMsgSWCSelectPattern, SWCI::CMsgSWCSelectPattern::CMsgSWCSelectPatternReceiver>* m_selectPattern = nullptr;
    SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationSender m_loadSender;

    static inline bool s_thumbnailSizesSet = false;
};

}  // namespace UICSew
