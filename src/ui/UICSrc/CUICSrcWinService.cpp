/*
 * Gives the service windows one place to fetch their models and actions from. Most getters pass on
 * what the application holds, so repeated calls share its objects, while the create methods make a
 * new object at each call and keep no pointer to it. Only the trace log and the list of service
 * scripts belong to this class itself. Getters that go through a factory or the sewing control
 * answer null when the application has none, so their callers must be ready for that.
 */
#include "ui/UICSrc/CUICSrcWinService.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSrc/CUIActionSrc.h"
#include "ui/UICSrc/CUICSrcApp.h"
#include "ui/UICSrc/CUICSrcModelFootControl.h"
#include "ui/UICSrc/CUICSrcModelKMTDirection.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICSrc/CUICSrcModelTTACalibration.h"
#include "ui/UICSrc/CUICSrcPTFactories.h"
#include "ui/UICSrc/CUICSrcScriptRunner.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UICUtil/CUIModelKeyState.h"
#include "ui/UICUtil/CUIModelObservables.h"
#include "ui/UICUtil/CUITraceLog.h"

namespace UICSrc {

// Nearly every getter goes through the application without a check of its own, so it must not be
// null and must last as long as the getters are used. The trace log is created here and terminated
// in the destructor.
CUICSrcWinService::CUICSrcWinService(CUICSrcApp* app) : m_app(app), m_traceLog(new UICUtil::CUITraceLog)
{
    QEL_ASSERT(app != nullptr);
    m_traceLog->create();
}

CUICSrcWinService::~CUICSrcWinService()
{
    m_traceLog->terminate();
    // The list exists only if a window asked for it; this release matches the addRef in
    // getModelServiceScripts.
    if (m_serviceScripts != nullptr) m_serviceScripts->release();
}

// The adapter is looked up by parameter number at each call and nothing is kept here.
UIF::CUIFValueModel* CUICSrcWinService::getParameterCB(std::int32_t id)
{
    return m_app->getParameters()->getParamAdapter(id);
}

UICUtil::CUIActionParamApplyAndSave* CUICSrcWinService::getActionParamApplyAndSave() const
{
    return m_app->getActionParamApplyAndSave();
}

UICEby::CUIActionEbyCalibrate* CUICSrcWinService::getActionEbyCalibrate() const
{
    return m_app->getActionEbyCalibrate();
}

UICUtil::CUIActionInvokeSYMModeFactory* CUICSrcWinService::getActionInvokeSYMModeFactory() const
{
    return m_app->getActionInvokeSYMModeFactory();
}

UICUtil::CUIActionAlterParameterFactory* CUICSrcWinService::getActionAlterParameterFactory() const
{
    return m_app->getActionAlterParameterFactory();
}

// The sub-mode is fixed in the action when it is made, so a page needs one action for each test it
// offers.
UICI::IUIAction* CUICSrcWinService::createActionPTMode(std::int32_t subMode)
{
    return new CUIActionPTMode(subMode);
}

UICI::IUIAction* CUICSrcWinService::createActionSrcCommand(std::int32_t command)
{
    return new CUIActionSrcCommand(command);
}

UICI::IUIAction* CUICSrcWinService::createActionSrcMode(std::int32_t subMode)
{
    return new CUIActionSrcMode(subMode);
}

// Null has two causes: the application has no factory, or the factory has not yet run its create
// or has already terminated. The same holds for the other three confirmation getters. No reference
// is added, so a caller that keeps the pointer must take its own.
UICI::IUIAction* CUICSrcWinService::getActionUserConfirmationOK() const
{
    CUICSrcPTUserConfirmationFactory* factory = m_app->getPTUserConfirmationFactory();
    return factory != nullptr ? factory->getActionOK() : nullptr;
}

UICI::IUIAction* CUICSrcWinService::getActionUserConfirmationCancel() const
{
    CUICSrcPTUserConfirmationFactory* factory = m_app->getPTUserConfirmationFactory();
    return factory != nullptr ? factory->getActionCancel() : nullptr;
}

UIF::CUIFPresentationModel* CUICSrcWinService::getModelUserConfirmationCancel() const
{
    CUICSrcPTUserConfirmationFactory* factory = m_app->getPTUserConfirmationFactory();
    return factory != nullptr ? factory->getModelCancel() : nullptr;
}

UIF::CUIFPresentationModel* CUICSrcWinService::getModelUserConfirmationOK() const
{
    CUICSrcPTUserConfirmationFactory* factory = m_app->getPTUserConfirmationFactory();
    return factory != nullptr ? factory->getModelOK() : nullptr;
}

UICUtil::CUIActionParamResetAllToFactory* CUICSrcWinService::getActionParamResetAllToFactory() const
{
    return m_app->getActionParamResetAllToFactory();
}

// The reset getters share one return type, so the compiler does not notice when two are mixed up;
// the application's getter alone decides which group of parameters is reset.
UICUtil::CUIActionParamResetAllToFactory* CUICSrcWinService::getActionParamResetSewingToFactory() const
{
    return m_app->getActionParamResetSewingToFactory();
}

UICUtil::CUIActionParamResetAllToFactory* CUICSrcWinService::getActionParamResetEmbroideryToFactory() const
{
    return m_app->getActionParamResetEmbroideryToFactory();
}

UICUtil::CUIActionParamResetAllToFactory* CUICSrcWinService::getActionParamResetThreadTensionToFactory() const
{
    return m_app->getActionParamResetThreadTensionToFactory();
}

UICUtil::CUIActionParamClearSettings* CUICSrcWinService::getActionParamClearSettings() const
{
    return m_app->getActionParamClearSettings();
}

UICUtil::CUIActionSaveRestoreParams* CUICSrcWinService::getActionSaveRestoreParams() const
{
    return m_app->getActionSaveRestoreParams();
}

// Any flag but 0 chooses the second model: 1 and 2 both give direction 1.
UIF::CUIFValueModel* CUICSrcWinService::getModelKMTDirection(std::int32_t flag) const
{
    return flag != 0 ? m_app->getModelKMTDirection1() : m_app->getModelKMTDirection0();
}

UIF::CUIFPresentationModel* CUICSrcWinService::getModelFootControlKickBack() const
{
    return m_app->getModelFootControlKickBack();
}

UIF::CUIFValueModel* CUICSrcWinService::getModelFootControlPosition() const
{
    return m_app->getModelFootControlPosition();
}

// The hoop model comes from its own class's instance, not from the application, so this getter
// works without m_app.
UICEby::CUICEbyModelHoop* CUICSrcWinService::getModelHoop()
{
    return UICEby::CUICEbyModelHoop::getInstance();
}

// The number is cut to its low 16 bits without a check: 65541 would arrive as 5, so callers must
// stay within 0 to 65535.
UICUtil::CUIModelKeyState* CUICSrcWinService::createModelKeyState(std::int32_t keyCode) const
{
    auto* factory = m_app->getModelKeyStateFactory();
    return factory != nullptr ? factory->createModelKeyState(static_cast<std::uint16_t>(keyCode)) : nullptr;
}

// Takes a virtual function where createModelKeyState takes a key code. Both are plain integers
// here, so passing the wrong kind still compiles; the cut to 16 bits is the same.
UICUtil::CUIModelKeyState* CUICSrcWinService::createModelKeyState2(std::int32_t virtualFunction) const
{
    auto* factory = m_app->getModelKeyStateFactory();
    return factory != nullptr ? factory->createModelKeyState2(static_cast<std::uint16_t>(virtualFunction)) : nullptr;
}

UICUtil::CUIModelObservables* CUICSrcWinService::createModelObservables()
{
    return new UICUtil::CUIModelObservables;
}

// The factory makes a missing model at once, not enabled and with status 0, so a page can bind
// before the first status message arrives. Null therefore means only that there is no factory, not
// that the test is unknown.
UIF::CUIFValueModel* CUICSrcWinService::getModelPTStatus(std::int32_t test) const
{
    CUICSrcModelPTStatusFactory* factory = m_app->getModelPTStatusFactory();
    return factory != nullptr ? factory->getModel(test) : nullptr;
}

UICUtil::CUIModelSYMSubMode* CUICSrcWinService::getModelSYMSubMode() const
{
    return m_app->getModelSYMSubMode();
}

// The runner is itself the model of the status line, so a window bound to it follows the script's
// output and result.
UIF::CUIFPresentationModel* CUICSrcWinService::getModelScriptRunner() const
{
    return m_app->getScriptRunner();
}

// Each call makes a separate list for the given archive, and only these lists are set to run on
// select; the shared list below is not.
UICUtil::CUIModelFileContainer* CUICSrcWinService::createModelScripts(const std::string& archive)
{
    auto* scripts = new UICUtil::CUIModelFileContainer(archive, kScriptPattern);
    scripts->setRunOnSelect();
    return scripts;
}

UICUtil::CUIModelFileContainer* CUICSrcWinService::getModelServiceScripts()
{
    // Made at the first request and then shared. The extra reference keeps the list alive when the
    // windows using it let theirs go, so a later window gets the same list again.
    if (m_serviceScripts == nullptr) {
        m_serviceScripts = new UICUtil::CUIModelFileContainer(kServiceScripts, kScriptPattern);
        m_serviceScripts->addRef();
    }
    return m_serviceScripts;
}

// The start, step and state getters all return the same base type, so a window bound to the wrong
// one still compiles.
UIF::CUIFValueModel* CUICSrcWinService::getModelStartStep() const
{
    return m_app->getModelStartStep();
}

UIF::CUIFValueModel* CUICSrcWinService::getModelStartStop() const
{
    return m_app->getModelStartStop();
}

UIF::CUIFValueModel* CUICSrcWinService::getModelState() const
{
    return m_app->getModelState();
}

UIF::CUIFValueModel* CUICSrcWinService::getModelStep() const
{
    return m_app->getModelStep();
}

// The catalogue belongs to the sewing control, so without that control there is none and the
// caller gets null.
UICUtil::CUIStorageDeviceCatalog* CUICSrcWinService::getSewCatalog() const
{
    return m_app->getSewControl() != nullptr ? m_app->getSewControl()->getCatalog() : nullptr;
}

// Serves as the plot and as the list of its curves: setting a value on it toggles a curve for
// whoever shares the model.
UIF::CUIFValueModel* CUICSrcWinService::getModelTTACalibration() const
{
    return m_app->getModelTTACalibration();
}

UICUtil::CUIVFMActionDelegator* CUICSrcWinService::getVFMActionDelegator() const
{
    return m_app->getVFMActionDelegator();
}

}  // namespace UICSrc
