/*
 * Shows the service window when the system enters run mode 2 or 4 and closes it when setup covers
 * it or the sub-application deinitialises. Initialising does not build the window;
 * onSystemModeChanged() does. Closing keeps the window object, so it can be built again, until
 * onTerminate() or the destructor deletes it.
 */
#include "ui/UICZorva/CUISubAppService.h"

#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CurrentWindow.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/CUIWinService.h"

namespace UICZorva {

namespace {

void traceServiceStep(const char* step)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUISubAppService: ", step);
}

}  // namespace

CUISubAppService::CUISubAppService(OXF::OMThread* thread) : CUICSrcApp(thread) {}

CUISubAppService::~CUISubAppService()
{
    delete m_window;
}

bool CUISubAppService::create()
{
    // The window and the touch action are made before the base's create() runs, so both pointers
    // are set even when that fails; the children are created only after it succeeds.
    m_window = new CUIWinService(this);
    m_calibrateTouch = new CUIActionCalibrateTouch;
    m_calibrateTouch->setParameters(getParameters());
    getChildren()->addThing(m_calibrateTouch);
    const bool created = CUICSrcApp::create();
    return created && getChildren()->create();
}

void CUISubAppService::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    traceServiceStep("initialise");
    getChildren()->initialize(std::move(token));
}

void CUISubAppService::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    traceServiceStep("deinitialise");
    // The window is closed before the children, which include the touch action, are deinitialised.
    if (m_window != nullptr) m_window->close();
    getChildren()->deinitialize(std::move(token));
}

void CUISubAppService::onTerminate()
{
    delete m_window;
    // Null keeps the destructor from deleting the window a second time.
    m_window = nullptr;
    CUICSrcApp::onTerminate();
}

void CUISubAppService::onEnterSetup()
{
    traceServiceStep("enter setup");
    CUICSrcApp::onEnterSetup();
    if (m_window != nullptr) m_window->close();
}

void CUISubAppService::onSystemModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    if (runMode == kServiceRunMode || runMode == kProductionTestRunMode) {
        // The sub-mode first: the first page shown follows it, so a menu page (whose show asks
        // for Idle) shows only for sub-modes 0 and 1.
        if (UICUtil::CUIModelSYMSubMode* model = getModelSYMSubMode()) model->setSubMode(subMode);
        if (m_window != nullptr) m_window->build(UICUtil::currentWindow());
    }
    CUICSrcApp::onSystemModeChanged(runMode, subMode);
}

}  // namespace UICZorva
