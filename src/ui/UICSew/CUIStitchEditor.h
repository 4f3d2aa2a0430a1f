// The stitch editor: the user draws a straight-stitch pattern point by point, edits it (move,
// mirror, reverse, triple stitch, duplicate, delete, undo) and hands it to the sewing side as a
// new combination written as a stitch program. The editor is a value model whose value is the
// number of the current point; nested models serve a screen: the sideways position and step of
// the current point, a width lock, one model per action and the size of the selection. Its
// picture source is the drawer and the widget's pointer callback the touch input; the play
// animation runs on a timer of its own. Window thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/SWCI/SewingPatternMessages.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "ui/UICSew/CStitchPoint.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UIF {
class CUIFSimpleTextPresentationModel;
class CUIFWidget;
class IUIFBitmapProvider;
}  // namespace UIF

namespace UICSew {

class CStitchMapping;
class CUICSewApp;
class CUICSewStitchView;

class CUIStitchEditor : public UIF::CUIFValueModel, public UIF::CUIFModelCB, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    using CStitchPoint = UICSew::CStitchPoint;

    enum EAction : int {
        ACTION_APPLY = 0,
        ACTION_NEW = 1,
        ACTION_DELETE = 2,
        ACTION_DUPLICATE = 3,
        ACTION_MIRROR_X = 4,
        ACTION_MIRROR_Y = 5,
        ACTION_TOGGLE_RANGE = 6,
        ACTION_SELECT_ALL_OR_NONE = 7,
        ACTION_START_RANGE = 8,
        ACTION_SELECT_ALL = 9,
        ACTION_CLEAR_RANGE = 10,
        ACTION_TRIPLE = 11,
        ACTION_REVERSE = 12,
        ACTION_PLAY = 13,
        ACTION_STOP = 14,
        ACTION_RECENTRE = 15,
        ACTION_GRID = 16,
        ACTION_UNDO = 17,
        ACTION_REDO = 18,
        ACTION_GO_TO = 19,
        ACTION_IMPORT = 20,
        ACTION_COUNT = 21
    };

    static constexpr std::int32_t kFeedStep = 1000;
    static constexpr std::int32_t kNeedleSwing = 9000;
    static constexpr std::int32_t kMaxStitchLength = 6000;
    static constexpr std::int32_t kGrid = 1000;
    static constexpr std::int32_t kMaxPoints = 2000;
    static constexpr std::int32_t kPlayPeriodMs = 250;
    // Undo steps kept before a new one is added.
    static constexpr std::size_t kUndoSteps = 20;
    static constexpr std::int32_t kSimplifyTolerance = 350;
    static constexpr std::int32_t kRawSplitDistance = 4000;
    // The number box that asks for a point to go to, on a scratch parameter.
    static constexpr std::int32_t kGoToBox = 6;
    static constexpr std::int32_t kGoToParameter = 236;

    class CModelAction;
    class CModelXDistance;
    class CModelYDistance;
    class CModelWidthLock;
    class CTouchInput;
    class CDrawer;

    // The sub-application is not owned; null is a failed check.
    explicit CUIStitchEditor(CUICSewApp* app);
    ~CUIStitchEditor() override;

    CUICSewApp* getSewApp() const { return m_app; }

    // The value model: the number of the current (or playing) point.
    float getMax() override;
    float getMin() override;
    float getValue() override;
    void setValue(float value) override;
    void notifyAll() override;
    // A change of the width lock.
    void onModelChanged() override { notifyAll(); }
    // The drawer.
    UIF::IUIFBitmapProvider* getBitmapProvider() override;

    // New model for action n.
    CModelAction* createActionModel(int n);
    void executeAction(int n);
    bool isActionEnabled(int n);
    bool isActionSelected(int n);

    CTouchInput* getTouchInput() const { return m_touchInput.get(); }
    CDrawer* getDrawer() const { return m_drawer.get(); }
    CModelWidthLock* getWidthLock() const { return m_widthLock.get(); }
    CModelXDistance* getXDistance() const { return m_xDistance.get(); }
    CModelYDistance* getYDistance() const { return m_yDistance.get(); }
    UIF::CUIFPresentationModel* getSizeTextModel() const;
    const char* getSizeText() const { return m_sizeText; }
    CStitchPoint* getHead() const { return m_head; }
    CStitchPoint* getCurrent() const { return m_current; }
    CStitchPoint* getAnchor() const { return m_anchor; }
    std::int32_t getMaxPoints() const { return kMaxPoints; }
    std::int32_t getMaxStitchLength() const { return kMaxStitchLength; }
    bool isGridOn() const { return m_gridOn; }
    bool isRecentreRequested() const { return m_recentreRequested; }
    void clearRecentreRequest() { m_recentreRequested = false; }

    CStitchPoint* appendPoint(std::int32_t x, std::int32_t y);
    CStitchPoint* addFreehandPoint(std::int32_t x, std::int32_t y);
    void deletePoint(CStitchPoint* point);
    void markAnchor(bool on);
    void selectPoint(CStitchPoint* point);
    CStitchPoint* findNearestPoint(std::int32_t x, std::int32_t y) const;
    std::vector<CStitchPoint*> collectSelection() const;
    void moveSelection(const std::vector<CStitchPoint*>& list, std::int32_t dx, std::int32_t dy);
    void snapToGrid(std::int32_t& x, std::int32_t& y) const;
    void snapSelection(const std::vector<CStitchPoint*>& list);
    std::int32_t clampToWidth(std::int32_t x) const;
    void simplifyStroke(const std::vector<CStitchPoint*>& list);
    void trimToMaxPoints();
    void recordUndoStep();
    void requestRecentre();
    void clear();
    void detectTripleStitches();
    // The first pattern of the sewing control's combination becomes the pattern.
    void importCurrentPattern();
    void apply();
    bool isPlaying() const { return m_playPoint != nullptr; }
    CStitchPoint* getPlayPoint() const { return m_playPoint; }
    int getPlayPhase() const { return m_playPhase; }
    // The animation steps on its own timer.
    void startPlaying();
    void stopPlaying();
    // One step of the play animation.
    void playTick();
    void receive(const MSGI::CMsgTimer&) override { playTick(); }
    void onCombinationLoaded();

    // Point numbers count from 1; 0 for none or a point outside the chain.
    std::int32_t numberOf(const CStitchPoint* point) const;
    CStitchPoint* pointNumber(std::int32_t n) const;
    std::int32_t countPoints() const { return CStitchPoint::countChain(m_head); }
    CStitchPoint* predecessorOf(const CStitchPoint* point) const;
    // The width lock as half a width in micrometres; 0 without a lock.
    std::int32_t halfLockedWidth() const;

    // The undo steps held and the position among them.
    std::size_t getUndoStepCount() const { return m_undo.size(); }
    std::int32_t getUndoPosition() const { return m_undoPosition; }

    // Draws the pattern into the widget through the view: the main view ("EditorView") is
    // scrolled to a point asked for and keeps what lies at its centre, a preview shows the
    // pattern from its first row.
    void draw(UIF::CUIFWidget* widget, CUICSewStitchView& view);

    // The chain handed to the stitch program: triple stitches spelled out, long steps split,
    // the sideways feed assigned. The caller frees it.
    CStitchPoint* prepareProgram() const;

private:
    struct CUndoStep {
        CStitchPoint* chain = nullptr;
        std::int32_t current = 0;
        std::int32_t anchor = 0;
    };

    void freeChain();
    void clearUndo();
    void restoreUndoStep(std::size_t position);
    bool allSelected() const;
    void goToAskedPoint();
    void deleteSelection();
    void duplicateSelection();
    void mirrorRun(bool alongY, bool reverse);
    void toggleTriple();
    void setSelectionFirstLast(CStitchPoint*& first, CStitchPoint*& last) const;
    void placeView(UIF::CUIFWidget* widget, CUICSewStitchView& view);
    void drawGrid(UIF::CUIFWidget* widget, const CStitchMapping& mapping, std::uint32_t colour);
    void drawStitches(UIF::CUIFWidget* widget, CUICSewStitchView& view, bool dense);

    CUICSewApp* m_app;
    CStitchPoint* m_head = nullptr;
    CStitchPoint* m_current = nullptr;
    CStitchPoint* m_anchor = nullptr;
    CStitchPoint* m_playPoint = nullptr;
    int m_playPhase = 0;
    bool m_gridOn = false;
    bool m_recentreRequested = false;
    char m_sizeText[63] = {};
    std::vector<CUndoStep> m_undo;
    std::int32_t m_undoPosition = -1;
    // The editor's registration with the sewing control: a loaded pattern clears the editor.
    class CSewControlLink;
    std::unique_ptr<CSewControlLink> m_sewControlLink;
    MMU::CRcPtr<CTouchInput> m_touchInput;
    MMU::CRcPtr<CDrawer> m_drawer;
    MMU::CRcPtr<CModelWidthLock> m_widthLock;
    MMU::CRcPtr<CModelXDistance> m_xDistance;
    MMU::CRcPtr<CModelYDistance> m_yDistance;
    MMU::CRcPtr<UIF::CUIFSimpleTextPresentationModel> m_sizeTextModel;
    // Made at the first apply, on the window thread.
    std::unique_ptr<SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationSender> m_loadSender;
};

class CUIStitchEditor::CModelWidthLock : public UIF::CUIFValueModel {
public:
    float getMin() override { return 0; }
    float getMax() override { return 9; }
    float getValue() override { return m_value; }
    void setValue(float value) override;
    bool isSelected() override { return m_value > 0; }

private:
    float m_value = 0;
};

class CUIStitchEditor::CModelXDistance : public UIF::CUIFValueModel {
public:
    explicit CModelXDistance(CUIStitchEditor& editor) : m_editor(editor) {}
    float getMin() override { return -getMax(); }
    float getMax() override;
    float getValue() override;
    void setValue(float value) override;

private:
    CUIStitchEditor& m_editor;
};

class CUIStitchEditor::CModelYDistance : public UIF::CUIFValueModel {
public:
    explicit CModelYDistance(CUIStitchEditor& editor) : m_editor(editor) {}
    float getMin() override { return -1000000; }
    float getMax() override { return 1000000; }
    float getValue() override;
    void setValue(float value) override;

private:
    CUIStitchEditor& m_editor;
};

class CUIStitchEditor::CModelAction : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    CModelAction(CUIStitchEditor* editor, int action);
    ~CModelAction() override;
    bool isEnabled() override { return m_editor->isActionEnabled(m_action); }
    bool isSelected() override { return m_editor->isActionSelected(m_action); }
    void setValue(float) override { m_editor->executeAction(m_action); }
    void onModelChanged() override { notifyAll(); }

private:
    MMU::CRcPtr<CUIStitchEditor> m_editor;
    int m_action;
};

}  // namespace UICSew
