// The service sub-application of the display (run modes Service and ProductionTest): it owns
// the models and actions that the service and production-test screens bind, reached by the
// screens through the service window adapter (CUICSrcWinService), and turns test commands
// (CMsgSRCTestCommand) into runs of the standard service scripts, with the run mode and
// sub-mode recorded on the sub-application.
//
// create makes the test-mode handler (on the calling display thread; not a child), then these
// children in this order: the four production-test state models (state, step, start/stop,
// start/step), parameter apply-and-save, clear of the TEMP layer, the key-state factory, the
// sub-mode model, the production-test status and confirmation factories, the virtual-function
// delegator, the system-mode action factory, parameter save/restore, the parameter
// change/increment factory, the embroidery-module calibration, a sewing control, the
// foot-control position and kick-back models, the resets to factory of scopes 12, 8, 4 and 16,
// the two stitch-regulator direction models (sensor 0 and 1) and the thread-tension plot; last
// the service-script runner (held by one reference, not a child). Their create is left to the
// subclass, which creates all children.
//
// At each system-mode change: the production-test models and the confirmation are reset, the
// runner's line emptied; sub-modes 0 to 2 stop a running script; sub-modes 20 to 22 (saving and
// restoring user settings) deinitialise the sewing control, any other initialises it and, once
// that is confirmed, starts it; sub-modes 83, 92 and 138 select their test stitch (node 1 of
// the categories "SrcDurationRunStitches" 11, "SrcFeedDogBalanceStitches" 10 in Service or
// "PTFeedDogBalanceStitches" 12 otherwise, "PTButtonhole" 13) unless it is already selected,
// traced at Info ("CUICSrcApp: test stitch 1 of SrcFeedDogBalanceStitches selected").
//
// Made on the window thread, without a thread of its own; create runs there too.
#pragma once

#include <cstdint>

#include "interfaces/SRCI/ServiceTestInterface.h"
#include "ui/UICI/IUISubApp.h"
#include "ui/UICUtil/CUIModelKeyState.h"

namespace UICEby {
class CUIActionEbyCalibrate;
class CUICEbyModelHoop;
}  // namespace UICEby

namespace UICSew {
class CUICSewControl;
}

namespace UICUtil {
class CUIActionAlterParameterFactory;
class CUIActionInvokeSYMModeFactory;
class CUIActionParamApplyAndSave;
class CUIActionParamClearSettings;
class CUIActionParamResetAllToFactory;
class CUIActionSaveRestoreParams;
class CUIModelSYMSubMode;
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UICSrc {

class CUICSrcModelFootControlKickBack;
class CUICSrcModelFootControlPosition;
class CUICSrcModelKMTDirection;
class CUICSrcModelPTStatusFactory;
class CUICSrcModelStartStep;
class CUICSrcModelStartStop;
class CUICSrcModelState;
class CUICSrcModelStep;
class CUICSrcModelTTACalibration;
class CUICSrcPTUserConfirmationFactory;
class CUICSrcScriptRunner;

class CUICSrcApp : public UICI::IUISubApp, public SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandReceiver {
public:
    class CTestModeHandler;

    static constexpr std::int32_t kServiceRunMode = 2;
    static constexpr std::int32_t kNodeIndexParameter = 195;

    explicit CUICSrcApp(OXF::OMThread* thread);
    // Gives back the runner (abandoning a script it still runs) and deletes the handler.
    ~CUICSrcApp() override;

    std::string getName() const override { return "UISubAppService"; }

    // Makes the members (their create is left to the subclass, with the other children): true.
    bool create() override;
    // Nothing here: the main UI's sub-application hands the steps to the children.
    void onInitialize(UICI::CUIConfirmationTokenPtr) override {}
    void onDeinitialize(UICI::CUIConfirmationTokenPtr) override {}
    // Terminates the children, then ends the apply-and-save action, which outlives them.
    void onTerminate() override;
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override;
    // Ignored before create.
    void receive(const SRCI::CMsgSRCTestCommand& message) override;

    // The stitch category a sub-mode selects in the run mode, 0 for none.
    static std::int32_t testStitchCategory(std::int32_t runMode, std::int32_t subMode);

    // Null before create.
    CTestModeHandler* getTestModeHandler() const { return m_testModeHandler; }
    CUICSrcModelState* getModelState() const { return m_modelState; }
    CUICSrcModelStep* getModelStep() const { return m_modelStep; }
    CUICSrcModelStartStop* getModelStartStop() const { return m_modelStartStop; }
    CUICSrcModelStartStep* getModelStartStep() const { return m_modelStartStep; }
    UICUtil::CUIActionParamApplyAndSave* getActionParamApplyAndSave() const { return m_applyAndSave; }
    UICUtil::CUIActionParamClearSettings* getActionParamClearSettings() const { return m_clearSettings; }
    UICUtil::CUIModelKeyState::CUIModelKeyStateFactory* getModelKeyStateFactory() const { return m_keyStateFactory; }
    UICUtil::CUIModelSYMSubMode* getModelSYMSubMode() const { return m_subModeModel; }
    CUICSrcModelPTStatusFactory* getModelPTStatusFactory() const { return m_statusFactory; }
    CUICSrcPTUserConfirmationFactory* getPTUserConfirmationFactory() const { return m_confirmationFactory; }
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator() const { return m_actionDelegator; }
    UICUtil::CUIActionInvokeSYMModeFactory* getActionInvokeSYMModeFactory() const { return m_modeActions; }
    UICUtil::CUIActionSaveRestoreParams* getActionSaveRestoreParams() const { return m_saveRestoreParams; }
    UICUtil::CUIActionAlterParameterFactory* getActionAlterParameterFactory() const { return m_alterParameters; }
    UICEby::CUIActionEbyCalibrate* getActionEbyCalibrate() const { return m_ebyCalibrate; }
    UICSew::CUICSewControl* getSewControl() const { return m_sewControl; }
    CUICSrcModelFootControlPosition* getModelFootControlPosition() const { return m_footControlPosition; }
    CUICSrcModelFootControlKickBack* getModelFootControlKickBack() const { return m_footControlKickBack; }
    UICUtil::CUIActionParamResetAllToFactory* getActionParamResetAllToFactory() const { return m_resetAll; }
    UICUtil::CUIActionParamResetAllToFactory* getActionParamResetSewingToFactory() const { return m_resetSewing; }
    UICUtil::CUIActionParamResetAllToFactory* getActionParamResetEmbroideryToFactory() const { return m_resetEmbroidery; }
    UICUtil::CUIActionParamResetAllToFactory* getActionParamResetThreadTensionToFactory() const { return m_resetThreadTension; }
    CUICSrcModelKMTDirection* getModelKMTDirection0() const { return m_direction0; }
    CUICSrcModelKMTDirection* getModelKMTDirection1() const { return m_direction1; }
    CUICSrcModelTTACalibration* getModelTTACalibration() const { return m_ttaCalibration; }
    CUICSrcScriptRunner* getScriptRunner() const { return m_scriptRunner; }
    // The embroidery UI's hoop model, not owned (none in this program).
    static UICEby::CUICEbyModelHoop* getModelHoop();

private:
    using TestCommandReceiver = SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandReceiver;

    // Adds the thing to the children and answers it.
    template <class Thing>
    Thing* adopt(Thing* thing);
    // Nulls the members that end with the children.
    void forgetChildren();

    CTestModeHandler* m_testModeHandler = nullptr;
    CUICSrcModelState* m_modelState = nullptr;
    CUICSrcModelStep* m_modelStep = nullptr;
    CUICSrcModelStartStop* m_modelStartStop = nullptr;
    CUICSrcModelStartStep* m_modelStartStep = nullptr;
    UICUtil::CUIActionParamApplyAndSave* m_applyAndSave = nullptr;
    UICUtil::CUIActionParamClearSettings* m_clearSettings = nullptr;
    UICUtil::CUIModelKeyState::CUIModelKeyStateFactory* m_keyStateFactory = nullptr;
    UICUtil::CUIModelSYMSubMode* m_subModeModel = nullptr;
    CUICSrcModelPTStatusFactory* m_statusFactory = nullptr;
    CUICSrcPTUserConfirmationFactory* m_confirmationFactory = nullptr;
    UICUtil::CUIVFMActionDelegator* m_actionDelegator = nullptr;
    UICUtil::CUIActionInvokeSYMModeFactory* m_modeActions = nullptr;
    UICUtil::CUIActionSaveRestoreParams* m_saveRestoreParams = nullptr;
    UICUtil::CUIActionAlterParameterFactory* m_alterParameters = nullptr;
    UICEby::CUIActionEbyCalibrate* m_ebyCalibrate = nullptr;
    UICSew::CUICSewControl* m_sewControl = nullptr;
    CUICSrcModelFootControlPosition* m_footControlPosition = nullptr;
    CUICSrcModelFootControlKickBack* m_footControlKickBack = nullptr;
    UICUtil::CUIActionParamResetAllToFactory* m_resetAll = nullptr;
    UICUtil::CUIActionParamResetAllToFactory* m_resetSewing = nullptr;
    UICUtil::CUIActionParamResetAllToFactory* m_resetEmbroidery = nullptr;
    UICUtil::CUIActionParamResetAllToFactory* m_resetThreadTension = nullptr;
    CUICSrcModelKMTDirection* m_direction0 = nullptr;
    CUICSrcModelKMTDirection* m_direction1 = nullptr;
    CUICSrcModelTTACalibration* m_ttaCalibration = nullptr;
    CUICSrcScriptRunner* m_scriptRunner = nullptr;
};

}  // namespace UICSrc
