// The setup sub-application of the display (run mode Setup): it owns the actions and models
// the setup screens bind, reached by the screens through the setup window adapter
// (CUICStpWinSetup), chooses the setup page from the sub-mode and, in every setup sub-mode
// (ResetToFactoryQEL, 102, among them), opens the catalogues of the user's stored sewing
// programs and, with an embroidery subsystem ("EMC" or "EBY") registered, of the stored
// designs. Its reset to factory deletes the personal sewing programs first when it covers
// sewing, from setup's reset page as from the service page of sub-mode 102.
//
// create makes these children in this order: parameter apply-and-save, clear of the TEMP
// layer, the virtual-function delegator, the system-mode action factory, the parameter
// change/increment factory, the embroidery-module calibration, parameter save/restore, the flag
// model (0..1), the page model (0..2), the MyCombination, Personal, MyDesign and EBY_PC_CARD
// catalogues, the deletion of the personal programs, the reset-to-factory model (scope 12, the
// deletion first), the production-test state and start/stop models and the sub-mode model.
// Their create is left to the subclass, which creates all children.
//
// At each system-mode change the sub-mode model takes the sub-mode, the production-test models
// and the flag model go back to 0 and the page follows the sub-mode: 0 and 1 give page 0, 22
// (restoring the user settings after an update) page 1, 160 (Home) page 2; any other keeps it.
// A changed page is traced at Info ("CUICStpApp: page 2").
//
// Made on the window thread, without a thread of its own; create runs there too.
#pragma once

#include <cstdint>

#include "ui/UICI/IUISubApp.h"
#include "ui/UICStp/CUIActionStpDeletePersonalSewingProgram.h"

namespace UICEby {
class CUIActionEbyCalibrate;
class CUICEbyModelHoop;
}  // namespace UICEby

namespace UICSrc {
class CUICSrcModelStartStop;
class CUICSrcModelState;
}  // namespace UICSrc

namespace UICUtil {
class CUIActionAlterParameterFactory;
class CUIActionInvokeSYMModeFactory;
class CUIActionParamApplyAndSave;
class CUIActionParamClearSettings;
class CUIActionSaveRestoreParams;
class CUIModelResetToFactory;
class CUIModelSYMSubMode;
class CUIModelValue;
class CUIStorageDeviceCatalog;
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UICStp {

class CUICStpApp : public UICI::IUISubApp {
public:
    static constexpr std::int32_t kResetToFactorySubMode = 102;
    static constexpr std::int32_t kResetScope = 12;

    explicit CUICStpApp(OXF::OMThread* thread) : IUISubApp(thread) {}

    std::string getName() const override { return "UISubAppSetup"; }

    // Makes the members (their create is left to the subclass, with the other children): true.
    bool create() override;
    // Terminates the children, then ends the apply-and-save action, which outlives them.
    void onTerminate() override;
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override;

    // The page a sub-mode shows, -1 when it keeps the page.
    static std::int32_t pageOfSubMode(std::int32_t subMode);

    // Null before create.
    UICUtil::CUIActionParamApplyAndSave* getActionParamApplyAndSave() const { return m_applyAndSave; }
    UICEby::CUIActionEbyCalibrate* getActionEbyCalibrate() const { return m_ebyCalibrate; }
    UICUtil::CUIActionParamClearSettings* getActionParamClearSettings() const { return m_clearSettings; }
    UICUtil::CUIActionAlterParameterFactory* getActionAlterParameterFactory() const { return m_alterParameters; }
    CUIActionStpDeletePersonalSewingProgram* getActionDeletePersonalSewingProgram() const { return m_deletePersonal; }
    UICUtil::CUIActionInvokeSYMModeFactory* getActionInvokeSYMModeFactory() const { return m_modeActions; }
    UICUtil::CUIActionSaveRestoreParams* getActionSaveRestoreParams() const { return m_saveRestoreParams; }
    UICSrc::CUICSrcModelStartStop* getModelStartStop() const { return m_modelStartStop; }
    UICSrc::CUICSrcModelState* getModelState() const { return m_modelState; }
    UICUtil::CUIModelSYMSubMode* getModelSYMSubMode() const { return m_subModeModel; }
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator() const { return m_actionDelegator; }
    UICUtil::CUIStorageDeviceCatalog* getCatalogMyDesign() const { return m_catalogMyDesign; }
    UICUtil::CUIStorageDeviceCatalog* getCatalogEbyPcCard() const { return m_catalogEbyPcCard; }
    UICUtil::CUIModelValue* getModelFlag() const { return m_modelFlag; }
    UICUtil::CUIModelResetToFactory* getModelResetToFactory() const { return m_modelResetToFactory; }
    UICUtil::CUIModelValue* getModelPage() const { return m_modelPage; }
    UICUtil::CUIStorageDeviceCatalog* getCatalogMyCombination() const { return m_catalogMyCombination; }
    UICUtil::CUIStorageDeviceCatalog* getCatalogPersonal() const { return m_catalogPersonal; }
    // The embroidery UI's hoop model, not owned (none in this program).
    static UICEby::CUICEbyModelHoop* getModelHoop();

private:
    template <class Thing>
    Thing* adopt(Thing* thing);
    void forgetChildren();

    UICUtil::CUIActionParamApplyAndSave* m_applyAndSave = nullptr;
    UICEby::CUIActionEbyCalibrate* m_ebyCalibrate = nullptr;
    UICUtil::CUIActionParamClearSettings* m_clearSettings = nullptr;
    UICUtil::CUIActionAlterParameterFactory* m_alterParameters = nullptr;
    CUIActionStpDeletePersonalSewingProgram* m_deletePersonal = nullptr;
    UICUtil::CUIActionInvokeSYMModeFactory* m_modeActions = nullptr;
    UICUtil::CUIActionSaveRestoreParams* m_saveRestoreParams = nullptr;
    UICSrc::CUICSrcModelStartStop* m_modelStartStop = nullptr;
    UICSrc::CUICSrcModelState* m_modelState = nullptr;
    UICUtil::CUIModelSYMSubMode* m_subModeModel = nullptr;
    UICUtil::CUIVFMActionDelegator* m_actionDelegator = nullptr;
    UICUtil::CUIStorageDeviceCatalog* m_catalogMyDesign = nullptr;
    UICUtil::CUIStorageDeviceCatalog* m_catalogEbyPcCard = nullptr;
    UICUtil::CUIModelValue* m_modelFlag = nullptr;
    UICUtil::CUIModelResetToFactory* m_modelResetToFactory = nullptr;
    UICUtil::CUIModelValue* m_modelPage = nullptr;
    UICUtil::CUIStorageDeviceCatalog* m_catalogMyCombination = nullptr;
    UICUtil::CUIStorageDeviceCatalog* m_catalogPersonal = nullptr;
};

}  // namespace UICStp
