#include "ui/UICZorva/CUICZorvaMGR.h"

#include "messaging/MSBI/CMsgException.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "ui/UICZorva/CUIFunction.h"
#include "ui/UICZorva/CUIMainApp.h"
#include "ui/UICZorva/CUIStepWatch.h"

namespace UICZorva {

CUICZorvaMGR::CUICZorvaMGR()
{
    setSubSystemInfo("UICZorva", 1, 23, 45);
}

CUICZorvaMGR::~CUICZorvaMGR()
{
    // The main application frees them as it ends; one whose initialisation was still under way
    // when the system ended never takes its terminate. The manager goes last, on the window
    // thread, where they are used.
    clearProgrammableFunctions();
}

void CUICZorvaMGR::doCreateSubSystem()
{
    m_watch = std::make_unique<CUIStepWatch>();
    // Its reactive part stays with the framework's main thread until the initialise step
    // moves it to the window thread; the result of create is not passed on.
    m_mainApp = new CUIMainApp;
    m_mainApp->create();
}

UICI::IUIMainApp* CUICZorvaMGR::getMainApp()
{
    // The application deletes itself once terminated, and the base then forgets it.
    if (m_mainApp == nullptr || UICI::IUIMainApp::getInstance() != m_mainApp) return nullptr;
    return m_mainApp;
}

CUICZorvaMGR::TokenPtr CUICZorvaMGR::watched(const char* step, TokenPtr token)
{
    return m_watch ? m_watch->watch(step, std::move(token)) : token;
}

void CUICZorvaMGR::doInitialize(TokenPtr token)
{
    IUICMGR::doInitialize(watched("initialise", std::move(token)));
}

void CUICZorvaMGR::doPrepareModeChange(TokenPtr token)
{
    IUICMGR::doPrepareModeChange(watched("prepare mode change", std::move(token)));
}

void CUICZorvaMGR::doPrepareTerminate(TokenPtr token)
{
    IUICMGR::doPrepareTerminate(watched("prepare terminate", std::move(token)));
}

void CUICZorvaMGR::onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token)
{
    IUICMGR::onRunModeEntered(runMode, subMode, watched("enter run mode", std::move(token)));
}

void CUICZorvaMGR::onFatalError()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr;
    if (bus != nullptr) bus->send(new MSBI::CMsgException(kFatalErrorType, kFatalErrorCode, kFatalErrorText));
}

}  // namespace UICZorva
