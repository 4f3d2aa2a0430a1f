/*
 * Shows the setup window at a system-mode change, or starts the touch calibration when the run
 * mode is 5. create() adds the calibration action and the text model to the children before
 * creating them together, and initialising and deinitialising pass the token on to those children.
 */
#include "ui/UICZorva/CUISubAppSetup.h"

#include "ui/UICUtil/CUIModelText.h"
#include "ui/UICUtil/CurrentWindow.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/CUIWinSetup.h"

namespace UICZorva {

namespace {

void traceSetupStep(const char* step)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUISubAppSetup: ", step);
}

}  // namespace

CUISubAppSetup::CUISubAppSetup(OXF::OMThread* thread) : CUICStpApp(thread) {}

CUISubAppSetup::~CUISubAppSetup()
{
    delete m_window;
}

bool CUISubAppSetup::create()
{
    // A failing base leaves all three pointers null, which is why later methods check them.
    if (!CUICStpApp::create()) return false;
    m_window = new CUIWinSetup(this);
    m_calibrateTouch = new CUIActionCalibrateTouch;
    m_calibrateTouch->setParameters(getParameters());
    getChildren()->addThing(m_calibrateTouch);
    m_textModel = new UICUtil::CUIModelText(1);
    getChildren()->addThing(m_textModel);
    return getChildren()->create();
}

void CUISubAppSetup::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    traceSetupStep("initialise");
    // Set before the children initialise, so they already find the flag true.
    UICStp::setupInitialised = true;
    getChildren()->initialize(std::move(token));
}

void CUISubAppSetup::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    traceSetupStep("deinitialise");
    if (m_window != nullptr) m_window->close();
    getChildren()->deinitialize(std::move(token));
}

void CUISubAppSetup::onTerminate()
{
    delete m_window;
    m_window = nullptr;
    CUICStpApp::onTerminate();
}

void CUISubAppSetup::onSystemModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    // The base handles the new mode before the window or the calibration starts.
    CUICStpApp::onSystemModeChanged(runMode, subMode);
    if (runMode == kCalibrationRunMode) {
        if (m_calibrateTouch != nullptr) {
            // The action is marked before it executes, so the run already knows that the run mode
            // started it.
            m_calibrateTouch->setStartedByRunMode();
            m_calibrateTouch->execute(0.0f);
        }
    } else if (m_window != nullptr) {
        m_window->build(UICUtil::currentWindow());
    }
}

}  // namespace UICZorva
