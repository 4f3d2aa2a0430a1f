// The sub-application of the sewing UI ("UISubAppSewing", no bus-message kinds): it owns the
// sewing control and the actions and models that a sewing screen binds besides the control's
// own, all as its children, and an active model that selects the sewing screen's card: 0 while
// the sewing sub-application has the display, 1 while it initialises, is deinitialised or is
// covered by the setup screens. The main UI's stitch-regulation sub-application derives from
// it and creates, initialises and deinitialises the children itself.
//
// The children so far, in the order create makes them: the sewing control, its eight
// combination and personal-program actions, the parameter apply-and-save and revert-and-save
// actions, the virtual-function action delegator, the sub-mode and run-mode models, the
// system-mode action factory, the parameter snapshot and restore, the rewind, save, reset and
// clear stitch-settings actions, the segment and length-control feature models, the stitch
// length and width models, the presser-foot warning, the active model, the fabric and technique
// advisor with its show action, and the presser-foot list.
//
// Made with new without a thread; window thread from then on.
#pragma once

#include <cstdint>

#include "ui/UICI/IUISubApp.h"

namespace UICUtil {
class CUIActionInvokeSYMModeFactory;
class CUIActionSaveRestoreParams;
class CUIModelSYMRunMode;
class CUIModelSYMSubMode;
class CUIModelValue;
class CUIVFMActionDelegator;
class CUIActionParamApplyAndSave;
class CUIActionParamRevertAndSave;
}  // namespace UICUtil

namespace UICSew {

class CUIActionSewAddPatternToPersonalProgram;
class CUIActionSewClearStitchSettings;
class CUIActionSewEscape;
class CUIActionSewModeDeleteCombination;
class CUIActionSewModeLoadNewCombination;
class CUIActionSewModeOverwriteCombination;
class CUIActionSewRemoveAllPatterns;
class CUIActionSewRemovePattern;
class CUIActionSewRemovePatternFromPersonalProgram;
class CUIActionSewResetStitchSettings;
class CUIActionSewRewindToStart;
class CUIActionSewSaveStitchSettings;
class CUICSewControl;
class CUICSewModelHasLengthControlFeature;
class CUICSewModelIsManualSegmentFeatureActive;
class CUICSewModelPresserFootWarning;
class CUICSewModelStitchLength;
class CUICSewModelStitchWidth;
class CUICSewModelFootList;
class CUICSewOrvissa;
class CUIActionSewShowOrvissa;

class CUICSewApp : public UICI::IUISubApp {
public:
    explicit CUICSewApp(OXF::OMThread* thread);
    ~CUICSewApp() override;

    std::string getName() const override { return "UISubAppSewing"; }

    // Makes the children and adds them; their create is left to the subclass. True.
    bool create() override;
    // The thumbnail sizes (once per process), then the active model 1; the token goes.
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    // The active model 1; the token goes.
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    // Terminates the children, then deletes the two parameter actions, which stay after it.
    void onTerminate() override;
    // The active model 1 and 0.
    void onEnterSetup() override;
    void onExitSetup() override;
    // Releases the token at once.
    void prepareModeChange(UICI::CUIConfirmationTokenPtr token) override;
    // The run-mode and sub-mode models (each notifies a change only), then the active model 0.
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override;

    // Null before create.
    CUICSewControl* getSewControl() const { return m_sewControl; }
    UICUtil::CUIActionParamApplyAndSave* getActionParamApplyAndSave() const { return m_paramApplyAndSave; }
    UICUtil::CUIActionParamRevertAndSave* getActionParamRevertAndSave() const { return m_paramRevertAndSave; }
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator() const { return m_actionDelegator; }
    UICUtil::CUIModelSYMSubMode* getModelSYMSubMode() const { return m_subModeModel; }
    UICUtil::CUIModelSYMRunMode* getModelSYMRunMode() const { return m_runModeModel; }
    UICUtil::CUIActionInvokeSYMModeFactory* getActionInvokeSYMModeFactory() const { return m_modeActions; }
    UICUtil::CUIActionSaveRestoreParams* getActionSaveRestoreParams() const { return m_saveRestoreParams; }
    CUIActionSewClearStitchSettings* getActionClearStitchSettings() const { return m_clearStitchSettings; }
    CUIActionSewAddPatternToPersonalProgram* getActionAddPatternToPersonalProgram() const { return m_addPatternToPersonalProgram; }
    CUIActionSewRemovePatternFromPersonalProgram* getActionRemovePatternFromPersonalProgram() const
    {
        return m_removePatternFromPersonalProgram;
    }
    CUIActionSewModeOverwriteCombination* getActionModeOverwriteCombination() const { return m_modeOverwriteCombination; }
    CUIActionSewModeLoadNewCombination* getActionModeLoadNewCombination() const { return m_modeLoadNewCombination; }
    CUIActionSewModeDeleteCombination* getActionModeDeleteCombination() const { return m_modeDeleteCombination; }
    CUIActionSewEscape* getActionEscape() const { return m_escape; }
    CUIActionSewRemovePattern* getActionRemovePattern() const { return m_removePattern; }
    CUIActionSewRemoveAllPatterns* getActionRemoveAllPatterns() const { return m_removeAllPatterns; }
    CUIActionSewRewindToStart* getActionRewindToStart() const { return m_rewindToStart; }
    CUIActionSewSaveStitchSettings* getActionSaveStitchSettings() const { return m_saveStitchSettings; }
    CUIActionSewResetStitchSettings* getActionResetStitchSettings() const { return m_resetStitchSettings; }
    UICUtil::CUIModelValue* getModelActive() const { return m_modelActive; }
    CUICSewModelIsManualSegmentFeatureActive* getModelSegmentFeature() const { return m_segmentFeature; }
    CUICSewModelHasLengthControlFeature* getModelLengthControlFeature() const { return m_lengthControlFeature; }
    CUICSewModelStitchLength* getModelStitchLength() const { return m_stitchLength; }
    CUICSewModelStitchWidth* getModelStitchWidth() const { return m_stitchWidth; }
    CUICSewModelPresserFootWarning* getModelPresserFootWarning() const { return m_presserFootWarning; }
    CUICSewModelFootList* getModelFootList() const { return m_footList; }
    CUICSewOrvissa* getAdvisor() const { return m_advisor; }
    CUIActionSewShowOrvissa* getActionShowOrvissa() const { return m_showAdvisor; }

private:
    // Adds the thing to the children and answers it.
    template <class Thing>
    Thing* adopt(Thing* thing);

    CUICSewControl* m_sewControl = nullptr;
    UICUtil::CUIActionParamApplyAndSave* m_paramApplyAndSave = nullptr;
    UICUtil::CUIActionParamRevertAndSave* m_paramRevertAndSave = nullptr;
    UICUtil::CUIVFMActionDelegator* m_actionDelegator = nullptr;
    UICUtil::CUIModelSYMSubMode* m_subModeModel = nullptr;
    UICUtil::CUIModelSYMRunMode* m_runModeModel = nullptr;
    UICUtil::CUIActionInvokeSYMModeFactory* m_modeActions = nullptr;
    UICUtil::CUIActionSaveRestoreParams* m_saveRestoreParams = nullptr;
    CUIActionSewClearStitchSettings* m_clearStitchSettings = nullptr;
    CUIActionSewAddPatternToPersonalProgram* m_addPatternToPersonalProgram = nullptr;
    CUIActionSewRemovePatternFromPersonalProgram* m_removePatternFromPersonalProgram = nullptr;
    CUIActionSewModeOverwriteCombination* m_modeOverwriteCombination = nullptr;
    CUIActionSewModeLoadNewCombination* m_modeLoadNewCombination = nullptr;
    CUIActionSewModeDeleteCombination* m_modeDeleteCombination = nullptr;
    CUIActionSewEscape* m_escape = nullptr;
    CUIActionSewRemovePattern* m_removePattern = nullptr;
    CUIActionSewRemoveAllPatterns* m_removeAllPatterns = nullptr;
    CUIActionSewRewindToStart* m_rewindToStart = nullptr;
    CUIActionSewSaveStitchSettings* m_saveStitchSettings = nullptr;
    CUIActionSewResetStitchSettings* m_resetStitchSettings = nullptr;
    UICUtil::CUIModelValue* m_modelActive = nullptr;
    CUICSewModelIsManualSegmentFeatureActive* m_segmentFeature = nullptr;
    CUICSewModelHasLengthControlFeature* m_lengthControlFeature = nullptr;
    CUICSewModelStitchLength* m_stitchLength = nullptr;
    CUICSewModelStitchWidth* m_stitchWidth = nullptr;
    CUICSewModelPresserFootWarning* m_presserFootWarning = nullptr;
    CUICSewOrvissa* m_advisor = nullptr;
    CUIActionSewShowOrvissa* m_showAdvisor = nullptr;
    CUICSewModelFootList* m_footList = nullptr;
};

}  // namespace UICSew
