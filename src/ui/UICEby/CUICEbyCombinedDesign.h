// Everything that lies in the embroidery hoop, on the display side: the design engine's
// combination (the root) with its designs, each made of stop layers (one thread each) of stitch
// coordinates; one entry per design with that design's transformation state; the selection
// (design, current stitch, current stop layer), two selection modes, the attached hoop model and
// the observers that hear of every change. It is itself a presentation model: its own model
// observers are told with every change too.
//
// It lives and is called on the window thread; it owns no thread and takes no lock. Until
// connect finds the engine's combination, every query finds nothing (counts 0, lookups null).
//
//     auto* combination = new CUICEbyCombinedDesign;
//     combination->create();                 // holds a reference on itself until terminate
//     combination->connect();                // needs UEPI::IUepMGR
//     combination->setHoop(hoop);
//     combination->loadDesign(true, reader, node, 0);
//     combination->applyTransformation(CUICEbyCombinedDesign::kRotateBy, 45.0F, 0.0F);
//     combination->terminate();
//
// Indexes: selected design -1 is the whole combination (-2 right after clear); current stitch
// and stop layer count across the whole combination in stitching order. Units are tenths of a
// millimetre, angles degrees and scales percent.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/EBYI/ModuleMessages.h"
#include "interfaces/HGD/HoopGeometry.h"
#include "interfaces/UEPI/Designs.h"
#include "ui/UICEby/CUICEbyExtent.h"
#include "ui/UICEby/CUICEbyViewMapping.h"
#include "ui/UICEby/IUIEbyCallbacks.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"

class PegThing;
struct PegBitmap;

namespace FSAI {
class IReader;
}
namespace PCC {
class CCatalogNode;
}
namespace PARI {
class CParameter;
}
namespace SERI {
class IOutputStreamer;
}
namespace UIF {
class IUIFBitmapProvider;
class IUIFReferenceCounted;
}

namespace UICEby {

class CUICEbyModelHoop;

// Tool kinds of a stop layer: 0 embroidery, 1 to 4 cutting tool number, 5 paint, 6 stone, 7 to
// 9 stones SS10, SS12 and SS16, 20 a layer with cut points, 21 punch. Null gives 0.
std::int32_t getCutToolNumber(UEPI::IStopLayer* layer);
std::int32_t classifyStopLayerTool(UEPI::IStopLayer* layer);
inline bool isStoneTool(std::int32_t kind) { return kind >= 6 && kind <= 9; }

class CUICEbyCombinedDesign : public UICI::IUIThing,
                              public UIF::CUIFDefaultPresentationModel,
                              public EBYI::CMsgEBYMoveHoopToPositionAndSetStitchIndex::CMsgEBYMoveHoopToPositionAndSetStitchIndexSender,
                              public EBYI::CMsgEBYStitchData::CMsgEBYStitchDataSender,
                              public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    // The kinds of change: the transformations of a design 0 to 22, then combining all designs
    // and resequencing the stop layers.
    enum EKind : std::int32_t {
        kSetPositionX = 0,
        kMoveX,
        kSetPositionY,
        kMoveY,
        kMoveBy,
        kSetRotation,
        kRotateBy,
        kRotateToNextQuarter,
        kSetScale,
        kScaleBy,
        kSetScaleX,
        kScaleXBy,
        kSetScaleY,
        kScaleYBy,
        kSetMirrorX,
        kSetMirrorY,
        kSetStitchLengthEnabled,
        kSetStitchLength,
        kSetStitchFactor,
        kAddSettingA,
        kSetSettingA,
        kAddSettingB,
        kSetSettingB,
        kCombineDesigns,
        kResequenceStopLayers,
    };
    // Why observers are told: 0 a change, 1 a design only moved, 2 and 3 the artistic view on
    // and off, 4 a stop layer's thread.
    enum EReason : std::int32_t { kChanged = 0, kMoved = 1, kArtisticViewOn = 2, kArtisticViewOff = 3, kThreadChanged = 4 };

    // The nested models that show parts of the combination, in the order they refresh.
    enum ENestedModel : std::int32_t {
        kDesignSelector = 0,
        kStopLayerSelector,
        kThreadColour,
        kThreadCode,
        kThreadBrand,
        kStopLayerModeModel,
        kCanDelete,
        kCanClone,
        kHasMultipleStopLayers,
        kHasDesign,
        kHoopPositionModeModel,
        kDesignWidth,
        kDesignHeight,
        kDesignExtent,
        kStitchingTime,
        kNestedModelCount,
    };
    // What a nested model does when what it shows may have changed.
    class INestedModel {
    public:
        virtual ~INestedModel();
        virtual void update() = 0;
    };

    static constexpr const char* kBastingName = "$basting_stitches";
    static constexpr std::int32_t kFontFileProperty = 46;
    static constexpr std::int32_t kTypedTextParameter = 234;
    static constexpr std::int32_t kModelParameter = 256;
    static constexpr std::int32_t kSpeedLimitParameter = 308;
    static constexpr std::int32_t kBastingParameter = 366;
    static constexpr std::int32_t kStitchesPerMinute = 580;

    // One design's transformation state, turned into transforms and settings of its engine
    // design. The root's entry speaks for the whole combination.
    class CDesignEntry {
    public:
        CDesignEntry(UEPI::IDesign* design, CUICEbyCombinedDesign* owner);
        CDesignEntry(const CDesignEntry&) = delete;
        CDesignEntry& operator=(const CDesignEntry&) = delete;

        // By kind (0 to 22); another kind is a failed check.
        void applyTransformation(std::int32_t kind, float value, float second);

        void setPositionX(std::int32_t x);
        void setPositionY(std::int32_t y);
        void moveX(std::int32_t dx);
        void moveY(std::int32_t dy);
        void moveBy(std::int32_t dx, std::int32_t dy);
        void setRotation(float degrees);
        void rotateBy(float degrees);
        void rotateToNextQuarter();
        void setScale(float percent);
        void scaleBy(float points);
        void setScaleX(float percent);
        void scaleXBy(float points);
        void setScaleY(float percent);
        void scaleYBy(float points);
        void setMirrorX(bool on);
        void setMirrorY(bool on);
        void setStitchLength(bool enabled, float length);
        void setStitchFactor(float factor);
        void addSettingA(float delta) { setSettingA(m_settingA + delta); }
        void setSettingA(float value);
        void addSettingB(float delta) { setSettingB(static_cast<float>(m_settingB) + delta); }
        void setSettingB(float value);
        void resetTransformations();
        // Takes the design's present size as the percentage given, transforming nothing.
        void setScalePercents(float percent) { m_scaleX = m_scale = m_scaleY = percent; }

        // The centre of the design's extent.
        void updateCentre();
        // The centre, and the position from it when the owner has a hoop model.
        void updatePosition();
        // The root's entry refreshes every other entry; any other refreshes the root's.
        void updateRelated();
        bool isRootEntry() const;

        UEPI::IDesign* getDesign() const { return m_design; }
        bool isMirroredX() const { return m_mirroredX; }
        bool isMirroredY() const { return m_mirroredY; }
        float getSettingA() const { return m_settingA; }
        std::int32_t getSettingB() const { return m_settingB; }
        std::int32_t getCentreX() const { return m_centreX; }
        std::int32_t getCentreY() const { return m_centreY; }
        std::int32_t getPositionX() const { return m_positionX; }
        std::int32_t getPositionY() const { return m_positionY; }
        float getRotation() const { return m_rotation; }
        float getScaleX() const { return m_scaleX; }
        float getScale() const { return m_scale; }
        float getScaleY() const { return m_scaleY; }
        const HGD::CScale& getStitchLengthRecord() const { return m_stitchLength; }
        float getStitchLength() const { return m_stitchLength.values[0]; }
        bool isStitchLengthEnabled() const { return m_stitchLength.values[1] != 0.0F; }
        float getStitchFactor() const { return m_stitchLength.values[2]; }

    private:
        void translate(std::int32_t dx, std::int32_t dy);
        // A translation back onto the stored centre when the extent's centre moved.
        void keepCentre();
        // One axis's percentage (m_scaleX or m_scaleY) by the points, when it stays above 1.
        void scaleAxisBy(float& percent, float points, bool horizontal);
        // The design scaled by the ratios, kept on its centre, and the change told.
        void applyScale(float ratioX, float ratioY);

        UEPI::IDesign* m_design;
        bool m_mirroredX = false;
        bool m_mirroredY = false;
        float m_settingA = 0.0F;
        std::int32_t m_settingB = 0;
        std::int32_t m_centreX = 0;
        std::int32_t m_centreY = 0;
        std::int32_t m_positionX = 0;
        std::int32_t m_positionY = 0;
        float m_rotation = 0.0F;
        float m_scaleX = 100.0F;
        float m_scale = 100.0F;
        float m_scaleY = 100.0F;
        HGD::CScale m_stitchLength;
        CUICEbyCombinedDesign* m_owner;
    };

    // A drawing of the combination kept in the off-screen bitmap cache with the mapping it was
    // drawn with; gives its bitmap back when deleted.
    class CCachedDrawing {
    public:
        CCachedDrawing(PegBitmap* bitmap, const CUICEbyViewMapping& mapping) : m_bitmap(bitmap), m_mapping(mapping) {}
        virtual ~CCachedDrawing();
        CCachedDrawing(const CCachedDrawing&) = delete;
        CCachedDrawing& operator=(const CCachedDrawing&) = delete;
        PegBitmap* getBitmap() const { return m_bitmap; }
        const CUICEbyViewMapping& getMapping() const { return m_mapping; }

    private:
        PegBitmap* m_bitmap;
        CUICEbyViewMapping m_mapping;
    };

    // Switches the artistic view on 700 ms after the last change of geometry and exports the
    // combination as "EBYDesign.svg" then. Bound to the thread that makes it.
    class CArtisticViewRedrawTimer : public MSGI::CMsgTimer::CMsgTimerReceiver {
    public:
        static constexpr std::uint32_t kDelayMs = 700;
        // A null combination is a failed check.
        explicit CArtisticViewRedrawTimer(CUICEbyCombinedDesign* owner);
        ~CArtisticViewRedrawTimer() override;
        void restart();
        void receive(const MSGI::CMsgTimer& tick) override;

    private:
        CUICEbyCombinedDesign* m_owner;
    };

    // The models, providers and actions that show the combination (CUICEbyCombinedDesignModels.h).
    class CDrawer;
    class CModelDesignWidth;
    class CModelDesignHeight;
    class CModelDesignExtent;
    class CModelStitchingTime;
    class CModelDesignSelector;
    class CModelStopLayerSelector;
    class CModelStopLayerMode;
    class CModelHoopPosMode;
    class CModelCanDeleteSelectedDesign;
    class CModelCanCloneSelectedDesign;
    class CModelHasDesign;
    class CModelHasMultipleStopLayers;
    class CModelCurrentStopLayerThreadColor;
    class CModelCurrentStopLayerThreadCode;
    class CModelCurrentStopLayerThreadBrand;
    class CActionDeleteSelectedDesign;
    class CActionCloneSelectedDesign;
    class CActionResetTransformations;
    // The transformation models (CUICEbyTransformationModels.h).
    class CModelDesignTransformation;
    class CModelSelectedDesignChanged;

    static constexpr const char* kSnapshotDataFile = "ebysnapshot.dat";
    static constexpr const char* kSnapshotXmlFile = "ebysnapshot.xml";
    static constexpr const char* kSvgFile = "EBYDesign.svg";
    static constexpr std::int32_t kThumbnailParameter = 44;
    static constexpr std::int32_t kCuttingToolParameter = 495;
    static constexpr std::int32_t kOptimizationLevelParameter = 692;
    static constexpr std::int32_t kOptimizationDistanceParameter = 693;
    static constexpr std::int32_t kMaxCachedDrawings = 3;

    // Told once when a load that waited for a box has ended, with the design or null.
    using LoadDone = std::function<void(UEPI::IDesign*)>;

    CUICEbyCombinedDesign();
    ~CUICEbyCombinedDesign() override;
    CUICEbyCombinedDesign(const CUICEbyCombinedDesign&) = delete;
    CUICEbyCombinedDesign& operator=(const CUICEbyCombinedDesign&) = delete;

    // Life cycle.
    bool create() override;
    void deinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void initialize(UICI::CUIConfirmationTokenPtr token) override;
    bool connect() override;
    void terminate() override;

    // Each observer once, told in the order added; null is ignored.
    void addDesignCB(IUIEbyDesignCB* observer) { m_observers.add(observer); }
    void removeDesignCB(IUIEbyDesignCB* observer) { m_observers.remove(observer); }
    // Counted while attached; the same hoop again changes nothing.
    void setHoop(CUICEbyModelHoop* hoop);
    // Not owned; null empties the slot.
    void setNestedModel(ENestedModel which, INestedModel* model);

    UEPI::IDesignSet* getRootDesign() const { return m_root; }
    CUICEbyModelHoop* getHoop() const { return m_hoop; }
    std::int32_t getSelectedDesignIndex() const { return m_selectedDesign; }
    std::int32_t getCurrentStitch() const { return m_currentStitch; }
    std::int32_t getCurrentStopLayerIndex() const { return m_currentStopLayer; }
    bool isHoopPositionMode() const { return m_hoopPositionMode; }
    bool isStopLayerMode() const { return m_stopLayerMode; }
    std::int32_t getHoopFitState() const { return m_hoopFit; }
    const std::vector<std::unique_ptr<CDesignEntry>>& getEntries() const { return m_entries; }

    // Queries on the engine's designs.
    UEPI::IDesign* getDesign(std::int32_t index) const;
    std::int32_t getDesignCount() const;
    bool isEmpty() const;
    std::int32_t indexOfDesign(UEPI::IDesign* design) const;
    CDesignEntry* findEntry(UEPI::IDesign* design) const;
    CDesignEntry* getRootEntry() const { return findEntry(m_root); }
    UEPI::IDesign* getSelectedDesign() const;
    UEPI::IStopLayer* getCurrentStopLayer() const;
    UEPI::IStopLayer* getStopLayer(std::int32_t index) const;
    std::int32_t getStopLayerCount() const;
    std::int32_t getStitchCount(UEPI::IDesign* design = nullptr) const;
    std::int32_t getStopLayerStitchCount(std::int32_t index) const;
    std::int32_t countStitchesInRange(std::int32_t first, std::int32_t last) const;
    std::int32_t getFirstStopLayerOfDesign(std::int32_t designIndex) const;
    std::int32_t getDesignOfStopLayer(std::int32_t layerIndex) const;
    std::int32_t getStopLayerOfStitch(std::int32_t stitchIndex) const;
    std::int32_t getFirstStitchOfStopLayer(std::int32_t layerIndex) const;
    // (0, 0) when there is no such coordinate.
    void getStitchPosition(std::int32_t index, std::int32_t& x, std::int32_t& y) const;
    CUICEbyExtent getDesignExtent(UEPI::IDesign* design = nullptr) const;
    // Every design but the basting stitches; empty when there is none.
    CUICEbyExtent getCombinedExtent() const;
    CUICEbyExtent getStopLayerExtent(UEPI::IStopLayer* layer) const;
    UIF::CUIFColor getStopLayerColor(UEPI::IStopLayer* layer) const;
    void getCurrentPosition(std::int32_t& x, std::int32_t& y) const;
    // Whole minutes at the machine's speed limit (parameter 308), 580 stitches a minute
    // without it or when the limit gives less than one a minute.
    std::int32_t getStitchingTime(UEPI::IDesign* design = nullptr) const;
    // The walk for the first stitch inside the hoop from an index (a missing hoop model is a
    // failed check); -1 when none.
    std::int32_t findStartStitch(std::int32_t from, bool forward) const;
    void invalidateHoopFit() { m_hoopFit = -1; }
    // Forwarded to the engine's combination (nothing without one).
    void getSnapshotParameter(UEPI::IDesign::CParameterPtr& parameter) const;
    std::int32_t getEngineState() const { return m_root == nullptr ? 0 : m_root->getState(); }
    // Forgets the hoop fit, then starts the recalculation; the job, or null.
    UEPI::IRecalculation* setEngineData(UEPI::IUepProgressCB* progress);

    // Permissions.
    bool isOperationAllowed(std::int32_t kind) const;
    bool canCloneSelectedDesign() const { return getDesignCount() >= 1; }
    bool canDeleteSelectedDesign() const { return m_selectedDesign >= 0 && getDesignCount() > 1; }
    bool canCombineDesigns() const;

    // Selection.
    void selectDesign(std::int32_t index);
    void setCurrentStopLayer(std::int32_t index);
    void setCurrentStitch(std::int32_t index);
    void setHoopPositionMode(bool on);
    void setStopLayerMode(bool on);
    void setStopLayerThread(UEPI::IStopLayer* layer, UEPI::IStopLayerThread* thread);

    // Tells everyone of a change; a change of geometry also forgets the hoop fit, switches the
    // artistic view off and restarts its timer.
    void notifyChanged(bool geometryChanged, std::int32_t reason);

    // The artistic view: one flag for the whole process; a change notifies this combination.
    void setArtisticView(bool on);
    static bool isArtisticView();
    // Forgets the cached drawings (their bitmaps go back to the cache).
    void clearCachedDrawings() { m_cachedDrawings.clear(); }
    std::vector<std::unique_ptr<CCachedDrawing>>& getCachedDrawings() { return m_cachedDrawings; }

    // Transformations of the selection (the whole combination when none is selected).
    void applyTransformation(std::int32_t kind, float value, float second);
    void resetDesignTransformations(UEPI::IDesign* design);
    void centreInHoop(UEPI::IDesign* design);

    // Editing.
    // A lettering file asks for its text in a box first; from a handler of the window thread
    // the box runs in a handler of its own, this call answers null and done hears the result.
    UEPI::IDesign* loadDesign(bool clearFirst, const MMU::CRcPtr<FSAI::IReader>& reader, const MMU::CRcPtr<PCC::CCatalogNode>& node,
                              std::int32_t option, LoadDone done = {});
    UEPI::IDesign* addDesign(UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches);
    UEPI::IDesign* cloneDesign(UEPI::IDesign* design);
    void cloneSelectedDesign();
    void deleteDesign(UEPI::IDesign* design);
    void deleteSelectedDesign();
    void deleteDesignsByName(const std::string& name);
    void clear();
    bool combineAllDesigns();
    bool joinDesigns(UEPI::IDesign* design, UEPI::IDesign* other, std::int32_t flag);
    void addBastingStitches(bool aroundHoop);
    void removeBastingStitches() { deleteDesignsByName(kBastingName); }
    bool isFittingInHoop();
    void chooseHoop();

    // The resume snapshot: the designs, the hoop, where the designs lie and the basting
    // setting, in two files of the data root. Reading checks both files before it changes
    // anything: the hoop id, or -1 when the snapshot cannot be used.
    void writeResumeSnapshot();
    void writeResumeSnapshotXml();
    std::int32_t readResumeSnapshot();
    void writeEngineData(SERI::IOutputStreamer& writer);

    // Stitch-out: the stitch data to the module and the hoop to the start stitch (a missing
    // hoop model is a failed check); true when a start stitch was found.
    bool sendStitchData(std::int32_t start);
    // The optimisation level (0 unless both parameters have a value) and its distance.
    static std::int32_t getOptimizationSettings(float& minimumDistance);
    void selectNearestStitch(std::int32_t x, std::int32_t y, std::int32_t limit);
    void setStartOffset(std::int32_t x, std::int32_t y, bool absolute);
    void setEndOffset(std::int32_t x, std::int32_t y, bool absolute);
    void getStartPosition(std::int32_t& x, std::int32_t& y) const;
    void getEndPosition(std::int32_t& x, std::int32_t& y) const;
    void alignOffsetsToTopStitch();

    // Drawing through a view; a null panel is a failed check. Into the bitmap when one is
    // given, else onto the panel.
    static void drawStopLayer(PegThing* panel, const CUICEbyViewMapping& view, UEPI::IStopLayer* layer, bool coloured,
                              PegBitmap* bitmap);
    // The whole combination; the extra flag has no effect.
    void draw(PegThing* panel, const CUICEbyViewMapping& view, bool useCache, bool allGrey, bool extra = false);
    // One design, or for a negative index the hoop and every design.
    void drawDesign(PegThing* panel, const CUICEbyViewMapping& view, std::int32_t index);
    // A preview (parameter 44 holding "bmp" and a BMP file, or "peg" and the raw picture);
    // width or height 0 gives 110 x 110. A picture whose encoding does not fit the byte
    // array's 16-bit length is refused: empty, with an Error line.
    MMU::CRcPtr<PARI::CParameter> renderDesignBitmap(std::int32_t width, std::int32_t height, UEPI::IDesign* design, bool bmp) const;
    static MMU::CRcPtr<PARI::CParameter> renderPreview(std::int32_t width, std::int32_t height, UEPI::IDesign* design,
                                                       UEPI::IDesign* root, bool bmp);
    // A preview of a design file; empty without an engine.
    static MMU::CRcPtr<PARI::CParameter> createDesignPreview(const MMU::CRcPtr<FSAI::IReader>& reader,
                                                             const MMU::CRcPtr<PCC::CCatalogNode>& node, std::int32_t width,
                                                             std::int32_t height, bool bmp);
    CArtisticViewRedrawTimer* getRedrawTimer() const { return m_redrawTimer.get(); }

    // As a model: the drawer paints the combination into a bound widget.
    UIF::IUIFBitmapProvider* getBitmapProvider() override;

    // The nested models (null before create and after terminate).
    CDrawer* getDrawer() const { return m_drawer; }
    CModelDesignWidth* getModelDesignWidth() const { return m_designWidth; }
    CModelDesignHeight* getModelDesignHeight() const { return m_designHeight; }
    CModelDesignExtent* getModelDesignExtent() const { return m_designExtent; }
    CModelStitchingTime* getModelStitchingTime() const { return m_stitchingTime; }
    CModelDesignSelector* getModelDesignSelector() const { return m_designSelector; }
    CModelStopLayerSelector* getModelStopLayerSelector() const { return m_stopLayerSelector; }
    CModelCurrentStopLayerThreadColor* getModelThreadColor() const { return m_threadColor; }
    CModelCurrentStopLayerThreadCode* getModelThreadCode() const { return m_threadCode; }
    CModelCurrentStopLayerThreadBrand* getModelThreadBrand() const { return m_threadBrand; }
    CModelStopLayerMode* getModelStopLayerMode() const { return m_stopLayerModeModel; }
    CModelHoopPosMode* getModelHoopPosMode() const { return m_hoopPosMode; }
    CModelCanDeleteSelectedDesign* getModelCanDelete() const { return m_canDelete; }
    CModelCanCloneSelectedDesign* getModelCanClone() const { return m_canClone; }
    CModelHasDesign* getModelHasDesign() const { return m_hasDesign; }
    CModelHasMultipleStopLayers* getModelHasMultipleStopLayers() const { return m_hasMultipleStopLayers; }
    CActionDeleteSelectedDesign* getActionDelete() const { return m_deleteAction; }
    CActionCloneSelectedDesign* getActionClone() const { return m_cloneAction; }
    CModelSelectedDesignChanged* getModelSelectedDesignChanged() const { return m_selectedDesignChanged; }
    CActionResetTransformations* createResetTransformationsAction();
    CModelDesignTransformation* createTransformationModel(std::int32_t kind, bool immediate);

    // The live instances (a trace line at level Info tells each change).
    static std::int32_t getInstanceCount();

private:
    void refresh(ENestedModel which);
    void refresh(std::initializer_list<ENestedModel> which);
    void refreshDependentModels();
    void restartRedrawTimer();
    CDesignEntry& addEntry(UEPI::IDesign* design);
    void removeEntry(UEPI::IDesign* design);
    void ensureEntries(std::vector<UEPI::IDesign*>* added);
    bool isBasting(UEPI::IDesign* design) const;
    UEPI::IDesign* findBastingDesign() const;
    std::vector<UEPI::IDesign*> designs() const;
    std::vector<UEPI::IStopLayer*> stopLayersOf(UEPI::IDesign* design) const;
    // Follows a stop layer of another design when a design is selected.
    void followStopLayer(std::int32_t layer);
    bool isInHoop(std::int32_t x, std::int32_t y) const;
    UEPI::IDesign* finishLoad(bool clearFirst, UEPI::IDesign* design, bool lettering, const std::string& text);
    UEPI::IDesign* loadAfterBox(bool clearFirst, const MMU::CRcPtr<FSAI::IReader>& reader, const MMU::CRcPtr<PCC::CCatalogNode>& node,
                                std::int32_t option, std::int32_t boxType);
    std::vector<std::pair<std::int32_t, std::int32_t>> bastingFrame(const CUICEbyExtent& extent) const;
    void createNestedModels();
    void releaseNestedModels();
    template <class Model>
    Model* keep(Model* model, ENestedModel slot);

    std::int32_t m_startOffsetX = 0;
    std::int32_t m_startOffsetY = 0;
    std::int32_t m_endOffsetX = 0;
    std::int32_t m_endOffsetY = 0;
    std::int32_t m_hoopFit = -1;
    bool m_hoopPositionMode = false;
    bool m_stopLayerMode = false;
    std::int32_t m_selectedDesign = -1;
    std::int32_t m_currentStitch = -1;
    std::int32_t m_currentStopLayer = -1;
    std::vector<std::unique_ptr<CCachedDrawing>> m_cachedDrawings;
    std::vector<std::unique_ptr<CDesignEntry>> m_entries;
    INestedModel* m_models[kNestedModelCount] = {};
    CUICEbyModelHoop* m_hoop = nullptr;
    UEPI::IDesignSet* m_root = nullptr;
    CUICEbyObserverList<IUIEbyDesignCB> m_observers;
    std::unique_ptr<CArtisticViewRedrawTimer> m_redrawTimer;
    // One reference on each, released by terminate in the order made.
    std::vector<UIF::IUIFReferenceCounted*> m_kept;
    CDrawer* m_drawer = nullptr;
    CModelDesignWidth* m_designWidth = nullptr;
    CModelDesignHeight* m_designHeight = nullptr;
    CModelDesignExtent* m_designExtent = nullptr;
    CModelStitchingTime* m_stitchingTime = nullptr;
    CModelDesignSelector* m_designSelector = nullptr;
    CModelStopLayerSelector* m_stopLayerSelector = nullptr;
    CModelCurrentStopLayerThreadColor* m_threadColor = nullptr;
    CModelCurrentStopLayerThreadCode* m_threadCode = nullptr;
    CModelCurrentStopLayerThreadBrand* m_threadBrand = nullptr;
    CModelStopLayerMode* m_stopLayerModeModel = nullptr;
    CModelHoopPosMode* m_hoopPosMode = nullptr;
    CModelCanDeleteSelectedDesign* m_canDelete = nullptr;
    CActionDeleteSelectedDesign* m_deleteAction = nullptr;
    CModelCanCloneSelectedDesign* m_canClone = nullptr;
    CActionCloneSelectedDesign* m_cloneAction = nullptr;
    CModelHasMultipleStopLayers* m_hasMultipleStopLayers = nullptr;
    CModelHasDesign* m_hasDesign = nullptr;
    CModelSelectedDesignChanged* m_selectedDesignChanged = nullptr;
    bool m_created = false;
    // Reset when the combination goes, so a load waiting for its box finds it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace UICEby
