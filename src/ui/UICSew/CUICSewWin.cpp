/*
 * Hands a sewing screen's widgets the actions, models and catalogues they are built over. One
 * group of accessors forwards to the sub-application, a second asks its sewing control and so
 * needs that control to exist, and a third returns process-wide instances. The window itself adds
 * the sideways delete gestures, which wrap the remove-pattern action, and builds the stitch editor
 * and the memory-stick device on demand. The device works on the same editor that getStitchEditor
 * hands out, so both share one set of stitches.
 */
#include "ui/UICSew/CUICSewWin.h"

#include "framework/TCSI/Assertion.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "platform/peg/PegThing.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUIActionSewCombination.h"
#include "ui/UICSew/CUIActionSewStitchSettings.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewModelFootList.h"
#include "ui/UICSew/CUICSewModelPresserFootWarning.h"
#include "ui/UICSew/CUICSewPositionAndAlertModels.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICSew/CUICSewUSBStickDevice.h"
#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UICUtil/CUIModelValue.h"

namespace UICSew {

// --- gesture actions ------------------------------------------------------------------------

CUICSewWin::CActionGestureDelete::CActionGestureDelete(UIF::IUIFActionCB* action) : m_action(action)
{
    QEL_ASSERT(action != nullptr);
}

// With edges at 100 and 200, an x of 200 is still inside and 201 is outside. Without a widget
// there are no edges to compare, so the answer is false and the action does not run.
bool CUICSewWin::CActionGestureDelete::outsideSideways(PegThing* widget, std::int32_t x)
{
    if (widget == nullptr) return false;
    return x > widget->mReal.wRight || x < widget->mReal.wLeft;
}

// The vertical position is ignored, so leaving over the top or bottom alone does nothing. No
// earlier run is remembered: each reported position outside the widget runs the action again.
void CUICSewWin::CActionGestureDelete::onPosition(PegThing* widget, std::int32_t x, std::int32_t)
{
    if (outsideSideways(widget, x)) m_action->execute(widget);
}

CUICSewWin::CActionGestureDeleteCombinationPreview::CActionGestureDeleteCombinationPreview(
    UIF::IUIFActionCB* action, CUICSewStitchSnapshotCombination* snapshot)
    : CActionGestureDelete(action), m_snapshot(snapshot)
{
    QEL_ASSERT(snapshot != nullptr);
    // The snapshot is held by a raw pointer, so its reference is counted by hand. This addRef
    // pairs with the release in the destructor; change one only together with the other.
    static_cast<UIF::CUIFValueModel*>(m_snapshot)->addRef();
}

CUICSewWin::CActionGestureDeleteCombinationPreview::~CActionGestureDeleteCombinationPreview()
{
    static_cast<UIF::CUIFValueModel*>(m_snapshot)->release();
}

void CUICSewWin::CActionGestureDeleteCombinationPreview::onPosition(PegThing* widget, std::int32_t x, std::int32_t)
{
    // The hit state belongs to the snapshot and is read at the moment of the call, not when the
    // action was made, so one action serves many presses.
    if (m_snapshot->hasHitPattern() && outsideSideways(widget, x)) m_action->execute(widget);
}

// --- the adapter ----------------------------------------------------------------------------

CUICSewWin::CUICSewWin(CUICSewApp* app) : m_app(app)
{
    QEL_ASSERT(app != nullptr);
}

// Defined here because deleting the device through its unique_ptr needs the full type, which the
// header only declares. The window drops its own editor reference first; the device holds a
// counted one, so the editor still exists while the device is destroyed.
CUICSewWin::~CUICSewWin()
{
    m_stitchEditor = nullptr;
    m_usbStickDevice.reset();
}

// getParameterCB calls this virtual method too, so a window that overrides it changes both routes
// to a parameter.
UIF::CUIFValueModel* CUICSewWin::getParamModel(std::int32_t id)
{
    return m_app->getParameters()->getParamAdapter(id);
}

UIF::IUIFActionCB* CUICSewWin::getActionAddPatternToPersonalProgram()
{
    return m_app->getActionAddPatternToPersonalProgram();
}

UIF::IUIFActionCB* CUICSewWin::getActionEscape()
{
    return m_app->getActionEscape();
}

UICUtil::CUIActionInvokeSYMModeFactory* CUICSewWin::getActionInvokeSYMModeFactory()
{
    return m_app->getActionInvokeSYMModeFactory();
}

UIF::IUIFActionCB* CUICSewWin::getActionModeDeleteCombination()
{
    return m_app->getActionModeDeleteCombination();
}

UIF::IUIFActionCB* CUICSewWin::getActionModeLoadNewCombination()
{
    return m_app->getActionModeLoadNewCombination();
}

UIF::IUIFActionCB* CUICSewWin::getActionModeOverwriteCombination()
{
    return m_app->getActionModeOverwriteCombination();
}

UICUtil::CUIActionParamApplyAndSave* CUICSewWin::getActionParamApplyAndSave()
{
    return m_app->getActionParamApplyAndSave();
}

UICUtil::CUIActionParamRevertAndSave* CUICSewWin::getActionParamRevertAndSave()
{
    return m_app->getActionParamRevertAndSave();
}

CUIActionSewRemoveAllPatterns* CUICSewWin::getActionRemoveAllPatterns()
{
    return m_app->getActionRemoveAllPatterns();
}

CUIActionSewRemovePattern* CUICSewWin::getActionRemovePattern()
{
    return m_app->getActionRemovePattern();
}

UIF::IUIFActionCB* CUICSewWin::getActionRemovePatternFromPersonalProgram()
{
    return m_app->getActionRemovePatternFromPersonalProgram();
}

UIF::IUIFActionCB* CUICSewWin::getActionResetStitchSettings()
{
    return m_app->getActionResetStitchSettings();
}

UIF::IUIFActionCB* CUICSewWin::getActionRewindToStart()
{
    return m_app->getActionRewindToStart();
}

UICUtil::CUIActionSaveRestoreParams* CUICSewWin::getActionSaveRestoreParams()
{
    return m_app->getActionSaveRestoreParams();
}

UIF::IUIFActionCB* CUICSewWin::getActionSaveStitchSettings()
{
    return m_app->getActionSaveStitchSettings();
}

CUICSewWin::CActionGestureDelete* CUICSewWin::createActionGestureDelete()
{
    return new CActionGestureDelete(m_app->getActionRemovePattern());
}

// The snapshot must already exist in the sewing control, since the constructor checks it and then
// counts a reference on it.
CUICSewWin::CActionGestureDeleteCombinationPreview* CUICSewWin::createActionGestureDeleteCombinationPreview()
{
    return new CActionGestureDeleteCombinationPreview(m_app->getActionRemovePattern(), getCombinationSnapshot());
}

UIF::CUIFValueModel* CUICSewWin::getModelActive()
{
    return m_app->getModelActive();
}

CUICSewModelFootList* CUICSewWin::getModelFootList()
{
    return m_app->getModelFootList();
}

CUICSewModelHasLengthControlFeature* CUICSewWin::getModelHasLengthControlFeature()
{
    return m_app->getModelLengthControlFeature();
}

CUICSewModelIsManualSegmentFeatureActive* CUICSewWin::getModelIsManualSegmentFeatureActive()
{
    return m_app->getModelSegmentFeature();
}

UIF::CUIFValueModel* CUICSewWin::getModelPresserFootWarning()
{
    return m_app->getModelPresserFootWarning();
}

CUICSewModelStitchLength* CUICSewWin::getModelStitchLength()
{
    return m_app->getModelStitchLength();
}

CUICSewModelStitchWidth* CUICSewWin::getModelStitchWidth()
{
    return m_app->getModelStitchWidth();
}

UICUtil::CUIModelSYMRunMode* CUICSewWin::getModelSYMRunMode()
{
    return m_app->getModelSYMRunMode();
}

UICUtil::CUIModelSYMSubMode* CUICSewWin::getModelSYMSubMode()
{
    return m_app->getModelSYMSubMode();
}

UICUtil::CUIVFMActionDelegator* CUICSewWin::getVFMActionDelegator()
{
    return m_app->getVFMActionDelegator();
}

CUICSewControl* CUICSewWin::getSewControl()
{
    return m_app->getSewControl();
}

UICUtil::CUIStorageDeviceCatalog* CUICSewWin::getCatalog()
{
    return getSewControl()->getCatalog();
}

UICUtil::CUIStorageDeviceCatalog* CUICSewWin::getCatalogMyCombination()
{
    return getSewControl()->getCatalogMyCombination();
}

UICUtil::CUIStorageDeviceCatalog* CUICSewWin::getCatalogPersonal()
{
    return getSewControl()->getCatalogPersonal();
}

CUICSewStitchSnapshotCombination* CUICSewWin::getCombinationSnapshot()
{
    return getSewControl()->getCombinationSnapshot();
}

UIF::CUIFValueModel* CUICSewWin::getModelFileAction()
{
    return getSewControl()->getModelFileAction();
}

UIF::CUIFValueModel* CUICSewWin::getModelIsCombiModified()
{
    return getSewControl()->getModelIsCombiModified();
}

UIF::CUIFValueModel* CUICSewWin::getModelIsPersonalStitchSelected()
{
    return getSewControl()->getModelIsPersonalStitchSelected();
}

UICUtil::CUIModelText* CUICSewWin::getModelPatternNumber()
{
    return getSewControl()->getModelPatternNumber();
}

UIF::CUIFValueModel* CUICSewWin::getModelPatternSelectionType()
{
    return getSewControl()->getModelPatternSelectionType();
}

CUICSewModelPositionAtCombiBegin* CUICSewWin::getModelPositionAtCombiBegin()
{
    return CUICSewModelPositionAtCombiBegin::getInstance(m_app->getParameters());
}

CUICSewModelRecommendedPresserFootAlert* CUICSewWin::getModelRecommendedPresserFootAlert()
{
    return CUICSewModelRecommendedPresserFootAlert::getInstance();
}

CUICSewModelSecuritySelected* CUICSewWin::createModelSecuritySelected()
{
    return new CUICSewModelSecuritySelected;
}

// The editor's constructor registers with the sewing control, so the control should exist by the
// first call. With a null control the editor still works, but it is not told of loaded
// combinations and keeps its old stitches.
CUIStitchEditor* CUICSewWin::getStitchEditor()
{
    if (m_stitchEditor.isNull()) m_stitchEditor = new CUIStitchEditor(m_app);
    return m_stitchEditor.get();
}

// While no device exists the conditions are tried again on each call, so a stick catalogue or an
// engine that turns up later is picked up by the next request. Once made, the device is returned
// whatever has become of either.
CUICSewUSBStickDevice* CUICSewWin::getUSBStickDevice()
{
    // The device reads and writes designs through the design engine: none without one.
    UICUtil::CUIStorageDeviceCatalog* stick = getSewControl()->getCatalogUSBStick();
    if (m_usbStickDevice == nullptr && stick != nullptr && UEPI::IUepMGR::getInstance() != nullptr) {
        // Going through the accessor makes the editor if nobody has asked for it yet. An editor
        // made separately here would split the stitches between two chains.
        CUIStitchEditor* editor = getStitchEditor();
        m_usbStickDevice = std::make_unique<CUICSewUSBStickDevice>(stick, editor);
    }
    return m_usbStickDevice.get();
}

}  // namespace UICSew
