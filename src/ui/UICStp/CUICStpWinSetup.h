// The window adapter of the setup screens: the main UI's setup window derives from it and
// builds the screens, whose widgets reach the setup sub-application's models and actions only
// through these accessors (null before the sub-application's create) and its parameters
// through getParameterCB, which answers the sub-application's own adapters. The create
// accessors hand out new objects whose first reference the caller takes; the window keeps its
// trace log (made and created by the constructor) and the count of the personal sewing entries
// (made on the first request). The page model selects the card of the setup screen's deck.
//
// Window thread; made and deleted by the main UI's setup sub-application.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UICI/IUIWinAdapter.h"

namespace UICEby {
class CModelCalibrateAllowed;
class CUICEbyModelHoop;
class CUIActionEbyCalibrate;
}  // namespace UICEby

namespace UICUtil {
class CUIActionAlterParameterFactory;
class CUIActionInvokeSYMModeFactory;
class CUIActionParamApplyAndSave;
class CUIActionParamClearSettings;
class CUIActionSaveRestoreParams;
class CUIModel332ColorPalette;
class CUIModelFileContainer;
class CUIModelResetToFactory;
class CUIModelSYMSubMode;
class CUIStorageDeviceCatalog;
class CUITraceLog;
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UIF {
class IUIFActionCB;
class CUIFValueModel;
}  // namespace UIF

namespace UICStp {

class CModelNrOfPersonalSewingEntries;
class CUICStpApp;

class CUICStpWinSetup : public UICI::IUIWinAdapter {
public:
    static constexpr std::int32_t kSetupRunMode = 3;
    static constexpr std::int32_t kWelcomeText = 259;
    static constexpr const char* kScriptPattern = "*.xml";

    // The sub-application is not owned (null is a failed check).
    explicit CUICStpWinSetup(CUICStpApp* app);
    ~CUICStpWinSetup() override;

    // The sub-application's adapter of the parameter.
    UIF::CUIFValueModel* getParameterCB(std::int32_t id) override;

    UICUtil::CUIActionParamApplyAndSave* getActionParamApplyAndSave() const;
    UICEby::CUIActionEbyCalibrate* getActionEbyCalibrate() const;
    UICUtil::CUIActionParamClearSettings* getActionParamClearSettings() const;
    UICUtil::CUIActionAlterParameterFactory* getActionAlterParameterFactory() const;
    UIF::IUIFActionCB* getActionDeletePersonalSewingProgram() const;
    UICUtil::CUIActionInvokeSYMModeFactory* getActionInvokeSYMModeFactory() const;
    UICUtil::CUIActionSaveRestoreParams* getActionSaveRestoreParams() const;
    UIF::CUIFValueModel* getModelStartStop() const;
    UIF::CUIFValueModel* getModelState() const;
    UICUtil::CUIModelSYMSubMode* getModelSYMSubMode() const;
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator() const;
    UICUtil::CUIStorageDeviceCatalog* getCatalogMyDesign() const;
    UICUtil::CUIStorageDeviceCatalog* getCatalogEbyPcCard() const;
    UICUtil::CUIStorageDeviceCatalog* getCatalogMyCombination() const;
    UICUtil::CUIStorageDeviceCatalog* getCatalogPersonal() const;
    UIF::CUIFValueModel* getModelFlag() const;
    UICUtil::CUIModelResetToFactory* getModelResetToFactory() const;
    // The page model.
    UIF::CUIFValueModel* getModelValue() const;
    // A new editor of the welcome text (259).
    static UICI::IUIAction* createActionChangeParam();
    // A new request of run mode Setup with the sub-mode (null before the sub-application's create).
    UICI::IUIAction* createActionEnterSetupSubMode(std::int32_t subMode) const;
    // A new list of the archive's scripts that starts a script when it is selected.
    static UICUtil::CUIModelFileContainer* createModelScripts(const std::string& archive);
    static UICUtil::CUIModel332ColorPalette* createModel332ColorPalette();
    static UICEby::CModelCalibrateAllowed* getModelCalibrateAllowed();
    static UICEby::CUICEbyModelHoop* getModelHoop();
    // Made on the first call; the same model later.
    CModelNrOfPersonalSewingEntries* getModelNrOfPersonalSewingEntries();
    UICUtil::CUITraceLog* getTraceLog() const { return m_traceLog; }

    CUICStpApp* getApp() const { return m_app; }

private:
    CModelNrOfPersonalSewingEntries* m_personalEntries = nullptr;
    CUICStpApp* m_app;
    UICUtil::CUITraceLog* m_traceLog;
};

}  // namespace UICStp
