/*
 * Passes the setup screens' requests on to the sub-application, asking it anew at each call
 * instead of keeping its pointers, so an accessor answers whatever the sub-application holds at
 * that moment. A second group of methods makes new objects for the caller, and two reach shared
 * instances without the sub-application. The window itself holds only the trace log and the model
 * of the personal entries, which it ends in its destructor.
 */
#include "ui/UICStp/CUICStpWinSetup.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICEby/CModelCalibrateAllowed.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICStp/CModelNrOfPersonalSewingEntries.h"
#include "ui/UICStp/CUICStpApp.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIModel332ColorPalette.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UICUtil/CUIModelValue.h"
#include "ui/UICUtil/CUITraceLog.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICStp {

CUICStpWinSetup::CUICStpWinSetup(CUICStpApp* app) : m_app(app), m_traceLog(new UICUtil::CUITraceLog)
{
    // The accessors that go through m_app use it without a further test, so it must be valid for
    // as long as the window is used.
    QEL_ASSERT(app != nullptr);
    m_traceLog->create();
}

CUICStpWinSetup::~CUICStpWinSetup()
{
    // Pairs with the create call in the constructor.
    m_traceLog->terminate();
    // Gives back the window's own reference; the pointer is still null when no screen asked for
    // the model.
    if (m_personalEntries != nullptr) m_personalEntries->release();
}

UIF::CUIFValueModel* CUICStpWinSetup::getParameterCB(std::int32_t id)
{
    // The adapter is looked up by id in the sub-application's parameter set, so this window keeps
    // no adapters of its own.
    return m_app->getParameters()->getParamAdapter(id);
}

UICUtil::CUIActionParamApplyAndSave* CUICStpWinSetup::getActionParamApplyAndSave() const
{
    return m_app->getActionParamApplyAndSave();
}

UICEby::CUIActionEbyCalibrate* CUICStpWinSetup::getActionEbyCalibrate() const
{
    return m_app->getActionEbyCalibrate();
}

UICUtil::CUIActionParamClearSettings* CUICStpWinSetup::getActionParamClearSettings() const
{
    return m_app->getActionParamClearSettings();
}

UICUtil::CUIActionAlterParameterFactory* CUICStpWinSetup::getActionAlterParameterFactory() const
{
    return m_app->getActionAlterParameterFactory();
}

UIF::IUIFActionCB* CUICStpWinSetup::getActionDeletePersonalSewingProgram() const
{
    // The action is returned as its callback base, which needs the complete class; CUICStpApp.h
    // brings it in.
    return m_app->getActionDeletePersonalSewingProgram();
}

UICUtil::CUIActionInvokeSYMModeFactory* CUICStpWinSetup::getActionInvokeSYMModeFactory() const
{
    return m_app->getActionInvokeSYMModeFactory();
}

UICUtil::CUIActionSaveRestoreParams* CUICStpWinSetup::getActionSaveRestoreParams() const
{
    return m_app->getActionSaveRestoreParams();
}

UIF::CUIFValueModel* CUICStpWinSetup::getModelStartStop() const
{
    // Converting to the value-model base needs the complete class, so a forward declaration would
    // not do here.
    return m_app->getModelStartStop();
}

UIF::CUIFValueModel* CUICStpWinSetup::getModelState() const
{
    return m_app->getModelState();
}

UICUtil::CUIModelSYMSubMode* CUICStpWinSetup::getModelSYMSubMode() const
{
    return m_app->getModelSYMSubMode();
}

UICUtil::CUIVFMActionDelegator* CUICStpWinSetup::getVFMActionDelegator() const
{
    return m_app->getVFMActionDelegator();
}

UICUtil::CUIStorageDeviceCatalog* CUICStpWinSetup::getCatalogMyDesign() const
{
    return m_app->getCatalogMyDesign();
}

UICUtil::CUIStorageDeviceCatalog* CUICStpWinSetup::getCatalogEbyPcCard() const
{
    return m_app->getCatalogEbyPcCard();
}

UICUtil::CUIStorageDeviceCatalog* CUICStpWinSetup::getCatalogMyCombination() const
{
    return m_app->getCatalogMyCombination();
}

UICUtil::CUIStorageDeviceCatalog* CUICStpWinSetup::getCatalogPersonal() const
{
    return m_app->getCatalogPersonal();
}

UIF::CUIFValueModel* CUICStpWinSetup::getModelFlag() const
{
    return m_app->getModelFlag();
}

UICUtil::CUIModelResetToFactory* CUICStpWinSetup::getModelResetToFactory() const
{
    return m_app->getModelResetToFactory();
}

UIF::CUIFValueModel* CUICStpWinSetup::getModelValue() const
{
    // What the screens know as the value is the sub-application's page model, which
    // onSystemModeChanged sets to 0, 1 or 2.
    return m_app->getModelPage();
}

UICI::IUIAction* CUICStpWinSetup::createActionChangeParam()
{
    return new UICUtil::IUIWinMsgBox::CActionChangeParam(kWelcomeText, nullptr, nullptr);
}

UICI::IUIAction* CUICStpWinSetup::createActionEnterSetupSubMode(std::int32_t subMode) const
{
    // The factory pointer serves only as the sign that the sub-application's create has run; the
    // call below is static and does not use the object. Callers must be ready for null.
    if (m_app->getActionInvokeSYMModeFactory() == nullptr) return nullptr;
    return UICUtil::CUIActionInvokeSYMModeFactory::createChangeSystemMode(kSetupRunMode, subMode);
}

UICUtil::CUIModelFileContainer* CUICStpWinSetup::createModelScripts(const std::string& archive)
{
    auto* scripts = new UICUtil::CUIModelFileContainer(archive, kScriptPattern);
    // Set before the list is handed out, so the caller receives it already switched to starting
    // the selected script.
    scripts->setRunOnSelect();
    return scripts;
}

UICUtil::CUIModel332ColorPalette* CUICStpWinSetup::createModel332ColorPalette()
{
    return new UICUtil::CUIModel332ColorPalette;
}

UICEby::CModelCalibrateAllowed* CUICStpWinSetup::getModelCalibrateAllowed()
{
    // Asks the class for its instance and not the sub-application, so the answer does not depend
    // on the sub-application's create.
    return UICEby::CModelCalibrateAllowed::getInstance();
}

UICEby::CUICEbyModelHoop* CUICStpWinSetup::getModelHoop()
{
    return UICEby::CUICEbyModelHoop::getInstance();
}

CModelNrOfPersonalSewingEntries* CUICStpWinSetup::getModelNrOfPersonalSewingEntries()
{
    // The first call should come after the sub-application's create: the model keeps the two
    // catalogue pointers it gets here, and nulls taken too early would stay for its whole life.
    if (m_personalEntries == nullptr) {
        m_personalEntries = new CModelNrOfPersonalSewingEntries(m_app->getCatalogPersonal(), m_app->getCatalogMyCombination());
        // The window's own reference keeps the model alive when widgets drop theirs, so later
        // calls can return the same object; the destructor releases it.
        m_personalEntries->addRef();
    }
    return m_personalEntries;
}

}  // namespace UICStp
