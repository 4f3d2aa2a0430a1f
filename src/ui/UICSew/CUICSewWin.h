// The window adapter of the sewing sub-application: a sewing screen's window derives from it
// and builds its widgets over what the accessors hand it. Each accessor answers the object that
// the sub-application or its sewing control made in its own create step, without counting it,
// unless it says otherwise. The two gesture-delete actions are made anew for the caller; the
// stitch editor and the memory-stick device are made on the first request and kept until the
// window goes. Window thread.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UIF/IUIFActionPosCB.h"

namespace UICUtil {
class CUIActionInvokeSYMModeFactory;
class CUIActionParamApplyAndSave;
class CUIActionParamRevertAndSave;
class CUIActionSaveRestoreParams;
class CUIModelSYMRunMode;
class CUIModelSYMSubMode;
class CUIModelText;
class CUIStorageDeviceCatalog;
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UIF {
class CUIFPresentationModel;
class CUIFValueModel;
class IUIFActionCB;
}  // namespace UIF

namespace UICSew {

class CUIActionSewRemoveAllPatterns;
class CUIActionSewRemovePattern;
class CUICSewApp;
class CUICSewControl;
class CUICSewModelFootList;
class CUICSewModelHasLengthControlFeature;
class CUICSewModelIsManualSegmentFeatureActive;
class CUICSewModelPositionAtCombiBegin;
class CUICSewModelRecommendedPresserFootAlert;
class CUICSewModelSecuritySelected;
class CUICSewModelStitchLength;
class CUICSewModelStitchWidth;
class CUICSewStitchSnapshotCombination;
class CUICSewUSBStickDevice;
class CUIStitchEditor;

class CUICSewWin : public UICI::IUIWinAdapter {
public:
    // Runs the action with the widget when the pointer has left the widget sideways (x beyond
    // its left or right edge; on an edge is inside). A failed check without an action.
    class CActionGestureDelete : public UIF::IUIFActionPosCB {
    public:
        explicit CActionGestureDelete(UIF::IUIFActionCB* action);
        void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;

    protected:
        static bool outsideSideways(PegThing* widget, std::int32_t x);
        MMU::CRcPtr<UIF::IUIFActionCB> m_action;
    };

    // The same, and only when the last press on the combination hit a pattern. A failed check
    // without an action or a snapshot.
    class CActionGestureDeleteCombinationPreview : public CActionGestureDelete {
    public:
        CActionGestureDeleteCombinationPreview(UIF::IUIFActionCB* action, CUICSewStitchSnapshotCombination* snapshot);
        ~CActionGestureDeleteCombinationPreview() override;
        void onPosition(PegThing* widget, std::int32_t x, std::int32_t y) override;

    private:
        CUICSewStitchSnapshotCombination* m_snapshot;
    };

    // The sub-application is not owned; null is a failed check.
    explicit CUICSewWin(CUICSewApp* app);
    // Gives back the stitch editor and deletes the memory-stick device when they were made.
    ~CUICSewWin() override;

    // The sub-application's parameter adapter of the number, made on the first request.
    virtual UIF::CUIFValueModel* getParamModel(std::int32_t id);
    UIF::CUIFValueModel* getParameterCB(std::int32_t id) override { return getParamModel(id); }

    // The sub-application's actions.
    UIF::IUIFActionCB* getActionAddPatternToPersonalProgram();
    UIF::IUIFActionCB* getActionEscape();
    UICUtil::CUIActionInvokeSYMModeFactory* getActionInvokeSYMModeFactory();
    UIF::IUIFActionCB* getActionModeDeleteCombination();
    UIF::IUIFActionCB* getActionModeLoadNewCombination();
    UIF::IUIFActionCB* getActionModeOverwriteCombination();
    UICUtil::CUIActionParamApplyAndSave* getActionParamApplyAndSave();
    UICUtil::CUIActionParamRevertAndSave* getActionParamRevertAndSave();
    CUIActionSewRemoveAllPatterns* getActionRemoveAllPatterns();
    CUIActionSewRemovePattern* getActionRemovePattern();
    UIF::IUIFActionCB* getActionRemovePatternFromPersonalProgram();
    UIF::IUIFActionCB* getActionResetStitchSettings();
    UIF::IUIFActionCB* getActionRewindToStart();
    UICUtil::CUIActionSaveRestoreParams* getActionSaveRestoreParams();
    UIF::IUIFActionCB* getActionSaveStitchSettings();
    // New actions over the remove-pattern action; the caller holds them.
    CActionGestureDelete* createActionGestureDelete();
    CActionGestureDeleteCombinationPreview* createActionGestureDeleteCombinationPreview();

    // The sub-application's models.
    UIF::CUIFValueModel* getModelActive();
    CUICSewModelFootList* getModelFootList();
    CUICSewModelHasLengthControlFeature* getModelHasLengthControlFeature();
    CUICSewModelIsManualSegmentFeatureActive* getModelIsManualSegmentFeatureActive();
    UIF::CUIFValueModel* getModelPresserFootWarning();
    CUICSewModelStitchLength* getModelStitchLength();
    CUICSewModelStitchWidth* getModelStitchWidth();
    UICUtil::CUIModelSYMRunMode* getModelSYMRunMode();
    UICUtil::CUIModelSYMSubMode* getModelSYMSubMode();
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator();
    CUICSewControl* getSewControl();

    // The sewing control's catalogs, snapshot and models.
    UICUtil::CUIStorageDeviceCatalog* getCatalog();
    UICUtil::CUIStorageDeviceCatalog* getCatalogMyCombination();
    UICUtil::CUIStorageDeviceCatalog* getCatalogPersonal();
    CUICSewStitchSnapshotCombination* getCombinationSnapshot();
    UIF::CUIFValueModel* getModelFileAction();
    UIF::CUIFValueModel* getModelIsCombiModified();
    UIF::CUIFValueModel* getModelIsPersonalStitchSelected();
    UICUtil::CUIModelText* getModelPatternNumber();
    UIF::CUIFValueModel* getModelPatternSelectionType();

    // The process-wide models, made on first use.
    CUICSewModelPositionAtCombiBegin* getModelPositionAtCombiBegin();
    CUICSewModelRecommendedPresserFootAlert* getModelRecommendedPresserFootAlert();
    // A new model on every call; the caller holds it.
    CUICSewModelSecuritySelected* createModelSecuritySelected();

    // Made on the first call; the memory-stick device makes the editor first when needed.
    CUIStitchEditor* getStitchEditor();
    // Null while no design engine is installed or the control has no stick catalogue.
    CUICSewUSBStickDevice* getUSBStickDevice();

    CUICSewApp* getSewApp() const { return m_app; }

private:
    CUICSewApp* m_app;
    MMU::CRcPtr<CUIStitchEditor> m_stitchEditor;
    std::unique_ptr<CUICSewUSBStickDevice> m_usbStickDevice;
};

}  // namespace UICSew
