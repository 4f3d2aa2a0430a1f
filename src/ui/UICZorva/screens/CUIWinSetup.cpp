/*
 * Builds the setup screen through m_content and takes it down again in release. build may be
 * called while the screen is shown; the call is then passed on to m_content without a new trace.
 */
#include "ui/UICZorva/screens/CUIWinSetup.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICZorva/CUISubAppSetup.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/SetupScreen.h"

namespace UICZorva {

namespace {

// Checked here, before the adapter base takes it.
CUISubAppSetup* checkedApp(CUISubAppSetup* app)
{
    QEL_ASSERT(app != nullptr);
    return app;
}

}  // namespace

CUIWinSetup::CUIWinSetup(CUISubAppSetup* app) : CUICStpWinSetup(checkedApp(app)), m_app(app), m_content(screens::setupScreen(), true) {}

void CUIWinSetup::build(PegThing* display)
{
    // Read before the build, which changes what isShown answers.
    const bool wasShown = isShown();
    if (!display && !wasShown) return;
    // True just while a first build places the tree; it is cleared whether or not that build
    // succeeds.
    s_placing = !wasShown;
    const bool built = m_content.build(display, this);
    s_placing = false;
    if (built && !wasShown) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinSetup: screen built");
    }
}

UICUtil::CUIModelText* CUIWinSetup::getTextModel() const
{
    return m_app->getTextModel();
}

void CUIWinSetup::release()
{
    m_content.release();
}

}  // namespace UICZorva
