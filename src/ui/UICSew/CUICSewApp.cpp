/*
 * Builds the objects a sewing screen binds to and feeds the life cycle and the system mode into
 * the models among them. The child list holds the things, while the members are plain pointers for
 * the getters. The active model is the state that the life-cycle hooks share: each hook writes 0
 * or 1 to it. Creation order matters, since later things take earlier ones as constructor
 * arguments.
 */
#include "ui/UICSew/CUICSewApp.h"

#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUIActionSewClearStitchSettings.h"
#include "ui/UICSew/CUIActionSewCombination.h"
#include "ui/UICSew/CUIActionSewStitchSettings.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUIActionSewShowOrvissa.h"
#include "ui/UICSew/CUICSewModelFootList.h"
#include "ui/UICSew/CUICSewModelHasLengthControlFeature.h"
#include "ui/UICSew/CUICSewOrvissa.h"
#include "ui/UICSew/CUICSewModelIsManualSegmentFeatureActive.h"
#include "ui/UICSew/CUICSewModelPresserFootWarning.h"
#include "ui/UICSew/CUICSewModelStitchLength.h"
#include "ui/UICSew/CUICSewModelStitchWidth.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CUIModelValue.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"

namespace UICSew {

CUICSewApp::CUICSewApp(OXF::OMThread* thread) : IUISubApp(thread) {}

CUICSewApp::~CUICSewApp() = default;

template <class Thing>
Thing* CUICSewApp::adopt(Thing* thing)
{
    // The list takes the thing as a child while the caller keeps the concrete type, so create can
    // fill a typed member in the same statement.
    getChildren()->addThing(thing);
    return thing;
}

bool CUICSewApp::create()
{
    // The control has to come first: the eight combination actions, the clear action and the
    // advisor all receive this pointer, and the action base asserts that it is not null.
    m_sewControl = adopt(new CUICSewControl(nullptr));
    m_addPatternToPersonalProgram = adopt(new CUIActionSewAddPatternToPersonalProgram(m_sewControl));
    m_removePatternFromPersonalProgram = adopt(new CUIActionSewRemovePatternFromPersonalProgram(m_sewControl));
    m_modeOverwriteCombination = adopt(new CUIActionSewModeOverwriteCombination(m_sewControl));
    m_modeLoadNewCombination = adopt(new CUIActionSewModeLoadNewCombination(m_sewControl));
    m_modeDeleteCombination = adopt(new CUIActionSewModeDeleteCombination(m_sewControl));
    m_escape = adopt(new CUIActionSewEscape(m_sewControl));
    m_removePattern = adopt(new CUIActionSewRemovePattern(m_sewControl));
    m_removeAllPatterns = adopt(new CUIActionSewRemoveAllPatterns(m_sewControl));
    m_paramApplyAndSave = adopt(new UICUtil::CUIActionParamApplyAndSave);
    m_paramRevertAndSave = adopt(new UICUtil::CUIActionParamRevertAndSave);
    m_actionDelegator = adopt(new UICUtil::CUIVFMActionDelegator(nullptr));
    m_subModeModel = adopt(new UICUtil::CUIModelSYMSubMode);
    m_runModeModel = adopt(new UICUtil::CUIModelSYMRunMode);
    m_modeActions = adopt(new UICUtil::CUIActionInvokeSYMModeFactory);
    m_saveRestoreParams = adopt(new UICUtil::CUIActionSaveRestoreParams(getParameters()));
    m_rewindToStart = adopt(new CUIActionSewRewindToStart);
    m_saveStitchSettings = adopt(new CUIActionSewSaveStitchSettings);
    m_resetStitchSettings = adopt(new CUIActionSewResetStitchSettings);
    m_clearStitchSettings = adopt(new CUIActionSewClearStitchSettings(m_sewControl));
    m_segmentFeature = adopt(new CUICSewModelIsManualSegmentFeatureActive(getParameters()));
    m_lengthControlFeature = adopt(new CUICSewModelHasLengthControlFeature(getParameters()));
    m_stitchLength = adopt(new CUICSewModelStitchLength(getParameters()));
    m_stitchWidth = adopt(new CUICSewModelStitchWidth(getParameters()));
    m_presserFootWarning = adopt(new CUICSewModelPresserFootWarning(getParameters()));
    // The model is set up through a local before it is adopted. The range 0 to 1 is set before the
    // value, so the starting 0 already lies inside it.
    auto* active = new UICUtil::CUIModelValue;
    active->setMin(0.0f);
    active->setMax(1.0f);
    active->setValue(0.0f);
    m_modelActive = adopt(active);
    m_advisor = adopt(new CUICSewOrvissa(m_sewControl));
    // Needs m_advisor from the line above; its constructor asserts that the advisor is not null.
    m_showAdvisor = adopt(new CUIActionSewShowOrvissa(m_advisor));
    m_footList = adopt(new CUICSewModelFootList);
    return true;
}

void CUICSewApp::onInitialize(UICI::CUIConfirmationTokenPtr)
{
    // The sizes are ready before the active model changes, so an observer of that change can
    // already read them.
    CUICSewControl::initThumbnailSizes();
    if (m_modelActive != nullptr) m_modelActive->setValue(1.0f);
}

void CUICSewApp::onDeinitialize(UICI::CUIConfirmationTokenPtr)
{
    if (m_modelActive != nullptr) m_modelActive->setValue(1.0f);
}

void CUICSewApp::onTerminate()
{
    // The children must be terminated first, while the two parameter actions still exist. Deleting
    // those before this call would leave dangling pointers in the child list.
    IUISubApp::onTerminate();
    // Action containers outlive their last reference; their creator ends them.
    delete m_paramApplyAndSave;
    delete m_paramRevertAndSave;
    // Cleared so that the getters answer null and a repeated call deletes nothing.
    m_paramApplyAndSave = nullptr;
    m_paramRevertAndSave = nullptr;
    // The models went with their last reference.
    m_segmentFeature = nullptr;
    m_lengthControlFeature = nullptr;
    m_stitchLength = nullptr;
    m_stitchWidth = nullptr;
    m_presserFootWarning = nullptr;
    m_advisor = nullptr;
    m_footList = nullptr;
    m_showAdvisor = nullptr;
    // So did the actions.
    m_addPatternToPersonalProgram = nullptr;
    m_removePatternFromPersonalProgram = nullptr;
    m_modeOverwriteCombination = nullptr;
    m_modeLoadNewCombination = nullptr;
    m_modeDeleteCombination = nullptr;
    m_escape = nullptr;
    m_removePattern = nullptr;
    m_removeAllPatterns = nullptr;
    m_rewindToStart = nullptr;
    m_saveStitchSettings = nullptr;
    m_resetStitchSettings = nullptr;
    m_clearStitchSettings = nullptr;
}

void CUICSewApp::onEnterSetup()
{
    if (m_modelActive != nullptr) m_modelActive->setValue(1.0f);
}

void CUICSewApp::onExitSetup()
{
    // Undoes onEnterSetup: the card covered by the setup screens is selected again.
    if (m_modelActive != nullptr) m_modelActive->setValue(0.0f);
}

void CUICSewApp::prepareModeChange(UICI::CUIConfirmationTokenPtr) {}

void CUICSewApp::onSystemModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    // Both mode models are set before the active model goes to 0, so whoever reacts to the card
    // change finds the new modes in place.
    if (m_runModeModel != nullptr) m_runModeModel->setRunMode(runMode);
    if (m_subModeModel != nullptr) m_subModeModel->setSubMode(subMode);
    if (m_modelActive != nullptr) m_modelActive->setValue(0.0f);
}

}  // namespace UICSew
