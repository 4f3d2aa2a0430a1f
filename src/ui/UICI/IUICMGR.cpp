/*
 * Relays the system manager's steps to the main application, fetched through getMainApp anew at
 * each call. Steps with a token fail it at once without an application, or pass it on wrapped;
 * steps without one answer by their result or do nothing.
 */
#include "ui/UICI/IUICMGR.h"

#include "ui/UUII/IUUIMGR.h"

namespace UICI {

CUIConfirmationTokenPtr IUICMGR::wrap(TokenPtr token)
{
    // No callback: holding the system token is enough to delay its confirmation.
    return CUIConfirmationTokenPtr(new CUIConfirmationToken(token, nullptr));
}

void IUICMGR::doInitialize(TokenPtr token)
{
    // Without an application the thread stays null too, so the test below stops before app is
    // used. Starting precedes initialize, whose event needs a running statechart to take it.
    IUIMainApp* app = getMainApp();
    UUII::IUUIMGR* host = app ? UUII::IUUIMGR::getThreadOwner() : nullptr;
    OXF::OMThread* thread = host ? host->getWinThread() : nullptr;
    if (!thread || !app->startOnThread(thread)) {
        token->fail();
        return;
    }
    app->initialize(wrap(token));
}

void IUICMGR::doPrepareModeChange(TokenPtr token)
{
    IUIMainApp* app = getMainApp();
    if (!app) {
        token->fail();
        return;
    }
    app->onPrepareModeChange(wrap(token));
}

void IUICMGR::doPrepareTerminate(TokenPtr token)
{
    IUIMainApp* app = getMainApp();
    if (!app) {
        token->fail();
        return;
    }
    app->deinitialize(wrap(token));
}

bool IUICMGR::doReadConfiguration()
{
    IUIMainApp* app = getMainApp();
    return app && app->loadParameters();
}

bool IUICMGR::doResolveRelations()
{
    if (!UUII::IUUIMGR::getThreadOwner()) return false;
    IUIMainApp* app = getMainApp();
    return app && app->connect();
}

void IUICMGR::doStart()
{
    if (IUIMainApp* app = getMainApp()) app->start();
}

void IUICMGR::doTerminate()
{
    if (IUIMainApp* app = getMainApp()) app->terminate();
}

void IUICMGR::onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token)
{
    IUIMainApp* app = getMainApp();
    if (!app) {
        token->fail();
        return;
    }
    app->onRunModeEntered(static_cast<std::int32_t>(runMode), static_cast<std::int32_t>(subMode), wrap(token));
}

}  // namespace UICI
