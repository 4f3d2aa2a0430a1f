// The window adapter of the service screens: the main UI's service window derives from it and
// builds the screens, whose widgets reach the service sub-application's models and actions only
// through these accessors (null before the sub-application's create) and its parameters
// through getParameterCB, which answers the sub-application's own adapters so that the screens
// share them with its models. The create accessors hand out new objects whose first reference
// the caller takes; everything else belongs to the sub-application or to the window: the
// window's trace log (made and created by the constructor) and its list of the service scripts
// (made on the first request, without run-on-select).
//
// Window thread; made and deleted by the main UI's service sub-application.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UICI/IUIWinAdapter.h"

namespace PCC {
class CCatalogNode;
}

namespace UICEby {
class CUICEbyModelHoop;
class CUIActionEbyCalibrate;
}  // namespace UICEby

namespace UICUtil {
class CUIActionAlterParameterFactory;
class CUIActionInvokeSYMModeFactory;
class CUIActionParamApplyAndSave;
class CUIActionParamClearSettings;
class CUIActionParamResetAllToFactory;
class CUIActionSaveRestoreParams;
class CUIModelFileContainer;
class CUIModelKeyState;
class CUIModelObservables;
class CUIModelSYMSubMode;
class CUIStorageDeviceCatalog;
class CUITraceLog;
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UIF {
class CUIFPresentationModel;
class CUIFValueModel;
}  // namespace UIF

namespace UICSrc {

class CUICSrcApp;

class CUICSrcWinService : public UICI::IUIWinAdapter {
public:
    static constexpr const char* kServiceScripts = "servicescripts.zip";
    static constexpr const char* kScriptPattern = "*.xml";

    // The sub-application is not owned (null is a failed check).
    explicit CUICSrcWinService(CUICSrcApp* app);
    ~CUICSrcWinService() override;

    // The sub-application's adapter of the parameter.
    UIF::CUIFValueModel* getParameterCB(std::int32_t id) override;

    UICUtil::CUIActionParamApplyAndSave* getActionParamApplyAndSave() const;
    UICEby::CUIActionEbyCalibrate* getActionEbyCalibrate() const;
    UICUtil::CUIActionInvokeSYMModeFactory* getActionInvokeSYMModeFactory() const;
    UICUtil::CUIActionAlterParameterFactory* getActionAlterParameterFactory() const;
    static UICI::IUIAction* createActionPTMode(std::int32_t subMode);
    static UICI::IUIAction* createActionSrcCommand(std::int32_t command);
    static UICI::IUIAction* createActionSrcMode(std::int32_t subMode);
    UICI::IUIAction* getActionUserConfirmationOK() const;
    UICI::IUIAction* getActionUserConfirmationCancel() const;
    UIF::CUIFPresentationModel* getModelUserConfirmationCancel() const;
    UIF::CUIFPresentationModel* getModelUserConfirmationOK() const;
    UICUtil::CUIActionParamResetAllToFactory* getActionParamResetAllToFactory() const;
    UICUtil::CUIActionParamResetAllToFactory* getActionParamResetSewingToFactory() const;
    UICUtil::CUIActionParamResetAllToFactory* getActionParamResetEmbroideryToFactory() const;
    UICUtil::CUIActionParamResetAllToFactory* getActionParamResetThreadTensionToFactory() const;
    UICUtil::CUIActionParamClearSettings* getActionParamClearSettings() const;
    UICUtil::CUIActionSaveRestoreParams* getActionSaveRestoreParams() const;
    // The second sensor's model for a non-zero flag, else the first's.
    UIF::CUIFValueModel* getModelKMTDirection(std::int32_t flag) const;
    UIF::CUIFPresentationModel* getModelFootControlKickBack() const;
    UIF::CUIFValueModel* getModelFootControlPosition() const;
    static UICEby::CUICEbyModelHoop* getModelHoop();
    UICUtil::CUIModelKeyState* createModelKeyState(std::int32_t keyCode) const;
    UICUtil::CUIModelKeyState* createModelKeyState2(std::int32_t virtualFunction) const;
    static UICUtil::CUIModelObservables* createModelObservables();
    UIF::CUIFValueModel* getModelPTStatus(std::int32_t test) const;
    UICUtil::CUIModelSYMSubMode* getModelSYMSubMode() const;
    UIF::CUIFPresentationModel* getModelScriptRunner() const;
    // A new list of the archive's scripts that starts a script when it is selected.
    static UICUtil::CUIModelFileContainer* createModelScripts(const std::string& archive);
    UICUtil::CUIModelFileContainer* getModelServiceScripts();
    UIF::CUIFValueModel* getModelStartStep() const;
    UIF::CUIFValueModel* getModelStartStop() const;
    UIF::CUIFValueModel* getModelState() const;
    UIF::CUIFValueModel* getModelStep() const;
    UICUtil::CUIStorageDeviceCatalog* getSewCatalog() const;
    UIF::CUIFValueModel* getModelTTACalibration() const;
    UICUtil::CUITraceLog* getTraceLog() const { return m_traceLog; }
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator() const;

    CUICSrcApp* getApp() const { return m_app; }

private:
    CUICSrcApp* m_app;
    UICUtil::CUIModelFileContainer* m_serviceScripts = nullptr;
    UICUtil::CUITraceLog* m_traceLog;
};

}  // namespace UICSrc
