/*
 * Runs the life cycle of the stitch-regulation screen on top of the sewing sub-application.
 * create() makes the window, onInitialize() builds it into the current window and sets up the
 * layout and the action delegator, onDeinitialize() closes it and onTerminate() deletes it.
 * Entering and leaving setup only switches the delegator off and on. The methods check m_window
 * and the delegator for null, since either can be absent.
 */
#include "ui/UICZorva/CUISubAppKMT.h"

#include "framework/OXF/OXF.h"
#include "ui/UICSew/CUIActionSewClearStitchSettings.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewStitchSnapshot.h"
#include "ui/UICEby/CUIWinEbyTest.h"
#include "ui/UICSew/CUIWinSewTest.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICUtil/CurrentWindow.h"
#include "ui/UICZorva/CUIModelKMTMode.h"
#include "ui/UICZorva/CUIProfile.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/CUIWinKMT.h"

namespace UICZorva {

namespace {

void traceKmtStep(const char* step)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUISubAppKMT: ", step);
}

}  // namespace

CUISubAppKMT::CUISubAppKMT(OXF::OMThread* thread) : CUICSewApp(thread) {}

CUISubAppKMT::~CUISubAppKMT()
{
    // Does nothing after onTerminate(), which deletes the window and leaves the pointer null.
    delete m_window;
    // Their receivers belong to this thread: they go with the sub-application.
    CUIProfile::deleteInstance();
    CUIModelKMTMode::deleteInstance();
}

bool CUISubAppKMT::create()
{
    // When the base fails, m_window stays null and the children are not created.
    if (!CUICSewApp::create()) return false;
    m_window = new CUIWinKMT(this);
    return getChildren()->create();
}

void CUISubAppKMT::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    traceKmtStep("initialise");
    // The base gets a copy of the token, because the token itself is moved to the children at the
    // end of this method and must not be used after that.
    CUICSewApp::onInitialize(token);
    // The window is built before the sewing test window opens, which is handed m_window.
    if (m_window != nullptr) m_window->build(UICUtil::currentWindow());
    UICSew::CUIWinSewTest::openIfEnabled(UICUtil::currentWindow(), m_window);
    UICEby::CUIWinEbyTest::openIfEnabled(UICUtil::currentWindow());
    UICUtil::CUIVFMActionDelegator* delegator = getVFMActionDelegator();
    if (delegator != nullptr) delegator->setEnabled(true);
    UICSew::CUICSewControl::kmtLayout = true;
    UICSew::CUICSewControl::combinationThumbnailWidth = 410;
    UICSew::CUICSewControl::combinationThumbnailHeight = 20;
    UICSew::CUICSewControl::stitchThumbnailWidth = 80;
    UICSew::CUICSewControl::stitchThumbnailHeight = 60;
    UICSew::CUICSewStitchSnapshot::snapshotBackgroundColor = UIF::CUIFColor(250, 250, 250, 0);
    UICSew::CUICSewStitchSnapshot::forbiddenRangeColor = UIF::CUIFColor(255, 0, 0, 0);
    if (delegator != nullptr) {
        // The run mode is read only here, so the binding of function 17 stays as chosen until the
        // next initialisation, even when the mode changes in between.
        if (getRunMode() == kStitchRegulatorRunMode) {
            delegator->addActionDelegator(kClearOrBackFunction, getActionClearStitchSettings());
        } else {
            delegator->addActionDelegator(kClearOrBackFunction,
                                          UICUtil::CUIActionInvokeSYMModeFactory::createChangeToPreviousSystemMode());
        }
    }
    getChildren()->initialize(std::move(token));
}

void CUISubAppKMT::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    traceKmtStep("deinitialise");
    CUICSewApp::onDeinitialize(token);
    getChildren()->deinitialize(std::move(token));
    // The test windows were opened after the main window and are closed before it.
    UICSew::CUIWinSewTest::closeOpen();
    UICEby::CUIWinEbyTest::closeOpen();
    if (m_window != nullptr) m_window->close();
}

void CUISubAppKMT::onTerminate()
{
    // The sewing test window was given m_window when it opened, so it is closed before that window
    // is deleted.
    UICSew::CUIWinSewTest::closeOpen();
    UICEby::CUIWinEbyTest::closeOpen();
    delete m_window;
    m_window = nullptr;
    CUICSewApp::onTerminate();
}

void CUISubAppKMT::onEnterSetup()
{
    traceKmtStep("enter setup");
    CUICSewApp::onEnterSetup();
    if (UICUtil::CUIVFMActionDelegator* delegator = getVFMActionDelegator()) delegator->setEnabled(false);
}

void CUISubAppKMT::onExitSetup()
{
    traceKmtStep("exit setup");
    CUICSewApp::onExitSetup();
    if (UICUtil::CUIVFMActionDelegator* delegator = getVFMActionDelegator()) delegator->setEnabled(true);
}

void CUISubAppKMT::onSystemModeChanged(std::int32_t runMode, std::int32_t subMode)
{
    if (UICSew::CUICSewControl* control = getSewControl()) control->activateStitchCategory(kKmtStitchCategory, false);
    // The flag is never reset, so a later initialisation in the same object does not repeat the
    // delay or apply the profile again.
    if (!m_modeChangedBefore) {
        m_modeChangedBefore = true;
        OXF::delay(kFirstModeDelayMs);
        // The profile is applied before the base handles the mode change, so the base's handling
        // already runs with the profile's values.
        CUIProfile::getInstance()->applyCurrentProfileToDefaults();
    }
    CUICSewApp::onSystemModeChanged(runMode, subMode);
}

}  // namespace UICZorva
