// The picture and list of the patterns of the combination the machine sews: one pattern
// snapshot per pattern of the last stitch message (bus kind 27), chained one behind the other
// and drawn into every widget bound to it (following the sewing position in the sewing view,
// keeping the selected pattern behind the selection bar in a portrait view).
//
// It is a value model whose value is the index of the current pattern, mirroring parameter 69
// both ways, with further models (pattern position with a place before the first pattern,
// position among real patterns, selected pattern, all patterns selected, counter texts) and
// the touch actions (select, move, scroll). Removing patterns asks the machine with bus kind 28.
//
// Lifetimes: the pattern snapshots live on the list's one reference each. When it goes, the
// combination detaches what widgets may still hold of it: the drawers of itself and of its
// patterns draw nothing and the extent texts read "" from then on.
//
// Made with new on the window thread; its last reference ends it through its statechart.
#pragma once

#include <cstdint>
#include <list>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/SewMessages.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIReactive.h"
#include "ui/UICSew/CUICSewStitchSnapshot.h"
#include "ui/UICSew/ISewCombinationPosition.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionPosCB.h"

namespace UICSew {

class CUICSewStitchSnapshotPattern;

class CUICSewStitchSnapshotCombination : public CUICSewStitchSnapshot,
                                         public UIF::CUIFValueModel,
                                         public UICI::IUIReactiveAndMsgHandler,
                                         public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                                         public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                         public UIF::CUIFModelCB,
                                         public ISewCombinationPosition {
public:
    using OXF::OMMemoryManaged::operator new;
    using OXF::OMMemoryManaged::operator delete;

    static constexpr std::int32_t kPatternIndexPar = 69;
    static constexpr std::int32_t kSegmentIndexPar = 70;
    static constexpr std::int32_t kCombinationModePar = 81;
    static constexpr std::int32_t kLengthControlModePar = 82;
    static constexpr std::int32_t kMachineRangePar = 196;
    static constexpr std::int32_t kRepetitionPar = 250;
    static constexpr std::int32_t kFootWidthRangePar = 359;
    static constexpr std::int32_t kNeedleBarRangePar = 373;
    static constexpr std::int32_t kOffsetXPar = 382;
    static constexpr std::int32_t kOffsetYPar = 383;
    static constexpr std::int32_t kMultiMovePar = 385;
    static constexpr std::int32_t kPointerPar = 575;

    class CModelPatternPosition : public UIF::CUIFValueModel {
    public:
        explicit CModelPatternPosition(CUICSewStitchSnapshotCombination* combination);
        float getMax() override;
        float getMin() override;
        float getValue() override;
        void setValue(float value) override;

    private:
        CUICSewStitchSnapshotCombination* m_combination;
    };

    class CModelRealPatternPosition : public UIF::CUIFValueModel {
    public:
        explicit CModelRealPatternPosition(CUICSewStitchSnapshotCombination* combination);
        float getMax() override;
        float getMin() override { return 0.0f; }
        float getValue() override;
        void setValue(float value) override;

    private:
        CUICSewStitchSnapshotCombination* m_combination;
    };

    class CModelSelectedPattern : public UIF::CUIFValueModel {
    public:
        class CModelSelectedPatternSimpleText : public UIF::CUIFValueModel {
        public:
            explicit CModelSelectedPatternSimpleText(CModelSelectedPattern* owner) : m_owner(owner) {}
            UIF::IUIFTextProvider* getValueTextProvider() override;

        private:
            CModelSelectedPattern* m_owner;
            char m_text[32] = {};
            MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_provider;
        };

        explicit CModelSelectedPattern(CUICSewStitchSnapshotCombination* combination);
        ~CModelSelectedPattern() override;
        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        UIF::IUIFTextProvider* getValueTextProvider() override;
        float getMax() override;
        float getMin() override;
        UIF::CUIFPresentationModel* getItemModel(float value) override;
        float getValue() override;
        void setValue(float value) override;
        CModelSelectedPatternSimpleText* getTextModel() const { return m_textModel.get(); }
        // The pattern snapshot whose pattern index is the combination's value, or null.
        CUICSewStitchSnapshotPattern* selected() const;

    private:
        CUICSewStitchSnapshotCombination* m_combination;
        MMU::CRcPtr<CModelSelectedPatternSimpleText> m_textModel;
    };

    // "current/total": currentIndex + 1 and the number of patterns.
    class CUICSewStitchSnapshotSimpleText : public UIF::CUIFValueModel {
    public:
        explicit CUICSewStitchSnapshotSimpleText(CUICSewStitchSnapshotCombination* combination) : m_combination(combination) {}
        UIF::IUIFTextProvider* getValueTextProvider() override;

    private:
        CUICSewStitchSnapshotCombination* m_combination;
        char m_text[32] = {};
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_provider;
    };

    class CModelAllPatternsSelected : public UIF::CUIFValueModel,
                                      public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
    public:
        CModelAllPatternsSelected();
        float getMax() override { return 1.0f; }
        float getMin() override { return 0.0f; }
        float getValue() override { return m_allSelected ? 1.0f : 0.0f; }
        bool isSelected() override { return m_allSelected; }
        void setValue(float value) override;
        void receive(const PARI::CMsgPARParameterChanged& message) override;

    private:
        bool m_allSelected = false;
    };

    class CActionSelectPattern : public UIF::IUIFActionPosCB {
    public:
        explicit CActionSelectPattern(CUICSewStitchSnapshotCombination* combination);
        void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;

    private:
        CUICSewStitchSnapshotCombination* m_combination;
    };

    class CActionMovePattern : public UIF::IUIFActionPosCB {
    public:
        explicit CActionMovePattern(CUICSewStitchSnapshotCombination* combination);
        void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;

    private:
        CUICSewStitchSnapshotCombination* m_combination;
    };

    class CActionKeepRecentBalancedSegments : public UICI::IUIAction {
    public:
        CActionKeepRecentBalancedSegments(CUICSewStitchSnapshotCombination* combination, bool keep);
        using IUIAction::execute;
        void execute(float value) override;

    private:
        CUICSewStitchSnapshotCombination* m_combination;
        bool m_keep = true;
    };

    explicit CUICSewStitchSnapshotCombination(OXF::OMThread* thread = nullptr);
    ~CUICSewStitchSnapshotCombination() override;

    std::string getName() const override { return "CUICSewStitchSnaphsotCombination"; }

    // The thing: create takes a reference on the value model and makes the models made with
    // it; terminate gives the reference back.
    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onStart() override {}
    void onTerminate() override {}
    // The last reference went: it ends once it is uninitialised.
    void deleteSelf() override;

    // The bus message of the stitches; one without stitches is traced and ignored.
    void onMsgSewStitchSnapShot(const MSBI::CMsgSewStitchSnapShot& message) override;
    void updateStitchData(const MMU::CRcPtrConst<MSBI::CSewCombinationStitches>& stitches, bool newCombination);
    void receive(const PARI::CMsgPARParameterChanged& message) override;
    void onParameterChanged(const PARI::CParameter* parameter);
    void onModelChanged() override { notifyAll(); }

    // The snapshot face.
    void computeMapping(UIF::CUIFWidget* widget, CStitchMapping& mapping) override;
    void drawStitches(const CStitchMapping& mapping, UIF::CUIFWidget* widget, bool singlePass) override;
    void getExtent(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY, std::int32_t& maxY, bool balanced,
                   bool singlePass) override;
    void getStitchPosition(std::int32_t patternIndex, std::int32_t segmentIndex, std::int32_t stitchIndex, std::int32_t& x,
                           std::int32_t& y) override;
    bool hasSidewayMotion() override;
    void notifyChanged() override;
    void drawOnView(UIF::CUIFWidget* widget, CUICSewStitchView* view) override;
    CModelSelectedPattern* getSelectedPatternModel() const { return m_modelSelectedPattern.get(); }

    // The value-model face.
    UIF::IUIFBitmapProvider* getBitmapProvider() override { return getDrawer(); }
    UIF::IUIFTextProvider* getValueTextProvider() override { return getExtentText(); }
    float getMax() override { return float(getPatternCount() - 1); }
    float getMin() override { return 0.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    UIF::CUIFPresentationModel* getSelectedItemModel() override { return m_modelSelectedPattern.get(); }
    float getValue() override { return float(m_currentIndex); }
    // Selects the pattern; above the last it is the last, below -1 it is -1 (none).
    void setValue(float value) override;

    // The position the pattern snapshots read.
    std::int32_t getSelectedPatternIndex() const override { return m_currentIndex; }
    std::int32_t getCurrentElement() const override { return m_currentSegment; }
    std::int32_t getCurrentRepetition() const override { return m_currentRepetition; }
    std::int32_t getCurrentStitch() const override { return m_currentStitch; }
    bool isAllPatternsSelected() const override { return areAllPatternsSelected(); }
    bool isPositionBeforeFirstPattern() const override { return m_positionBeforeFirst; }
    std::int32_t getPatternCount() const override { return std::int32_t(m_patterns.size()); }

    std::int32_t getCurrentIndex() const { return m_currentIndex; }
    std::int32_t getCurrentSegment() const { return m_currentSegment; }
    bool isPositionBeforeFirst() const { return m_positionBeforeFirst; }
    bool hasHitPattern() const { return m_hitPattern; }
    std::int32_t getScrollOffset() const { return m_scrollOffset; }
    CUICSewStitchSnapshotPattern* patternSnapshotAt(std::int32_t patternIndex) const;
    // By place in the list, null beyond it.
    CUICSewStitchSnapshotPattern* patternAtPosition(std::int32_t position) const;
    bool areAllPatternsSelected() const;
    CModelPatternPosition* getPatternPositionModel() const { return m_modelPatternPosition.get(); }
    CUICSewStitchSnapshotSimpleText* getSimpleTextModel() const { return m_modelSimpleText.get(); }
    CModelRealPatternPosition* getRealPatternPositionModel();
    CModelAllPatternsSelected* getAllPatternsSelectedModel();
    // Whether the all-patterns-selected model was made and its value is above 0.
    bool isAllPatternsSelectedModelSet() const
    {
        return !m_modelAllPatternsSelected.isNull() && m_modelAllPatternsSelected->isSelected();
    }

    void removePatternAt(std::int32_t index);
    void clear();
    void refreshAfterDriveStop(bool keep);
    void setPositionBeforeFirst(bool flag);
    std::int32_t findPatternAt(UIF::CUIFWidget* widget, std::int32_t x, std::int32_t y);
    void selectPatternAt(UIF::CUIFWidget* widget, std::int32_t x, std::int32_t y);
    void movePattern(UIF::CUIFWidget* widget, std::int32_t x, std::int32_t y);
    void scrollBy(std::int32_t dy);
    void updateStitchWidth();

    UIF::IUIFActionPosCB* createSelectPatternAction() { return new CActionSelectPattern(this); }
    UIF::IUIFActionPosCB* createMovePatternAction() { return new CActionMovePattern(this); }
    UICI::IUIAction* createKeepRecentBalancedSegmentsAction(bool keep) { return new CActionKeepRecentBalancedSegments(this, keep); }

    // Placement of the selection-bar view, shared by every widget (for tests: reset).
    static inline std::int32_t selectionAnchorY = 0;
    static inline std::int32_t selectionAnchorPixel = 0;
    static inline bool selectionAnchorSet = false;
    static void resetSelectionAnchor()
    {
        selectionAnchorY = 0;
        selectionAnchorPixel = 0;
        selectionAnchorSet = false;
    }

protected:
    // Gives back the reference of create.
    void terminateThing() override;
    // Posts the message on the bus of the installed bus manager (dropped without one).
    virtual void postBusMessage(MSBI::IMsg* message);

private:
    // The life cycle's rows and the end that waits for uninitialized.
    static const UICI::CUIReactiveRows& chartRows();
    void endIfRemembered();

    void notifyPositionModels();
    void notifyValueAndSelected();
    void chainOrigins();
    void releasePatterns();
    void mappingFor(UIF::CUIFWidget* widget, CStitchMapping& mapping);
    void lastPoint(std::int32_t& x, std::int32_t& y);
    void paintSelectionBar(UIF::CUIFWidget* widget, const CStitchMapping& mapping, COLORVAL colour);

    bool m_endPending = false;
    bool m_hitPattern = false;
    bool m_positionBeforeFirst = false;
    std::int16_t m_lastTouchX = 0;
    std::int16_t m_lastTouchY = 0;
    std::int32_t m_currentStitch = 0;
    std::int32_t m_currentIndex = -1;
    std::int32_t m_currentSegment = 0;
    std::int32_t m_currentRepetition = 0;
    std::int32_t m_scrollOffset = 0;
    std::int32_t m_startPointX = 0;
    std::int32_t m_startPointY = 0;
    MMU::CRcPtr<CModelAllPatternsSelected> m_modelAllPatternsSelected;
    MMU::CRcPtr<CModelPatternPosition> m_modelPatternPosition;
    MMU::CRcPtr<CModelRealPatternPosition> m_modelRealPatternPosition;
    MMU::CRcPtr<CModelSelectedPattern> m_modelSelectedPattern;
    std::list<MMU::CRcPtr<CUICSewStitchSnapshotPattern>> m_patterns;
    MMU::CRcPtr<CUICSewStitchSnapshotSimpleText> m_modelSimpleText;
};

}  // namespace UICSew
