#include "ui/UICZorva/screens/CUIWinService.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICZorva/CUISubAppService.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/PlainPage.h"
#include "ui/UICZorva/screens/ServiceScreen.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva {

namespace {

// A null sub-application is this window's failed check, before the adapter is made.
CUISubAppService* checked(CUISubAppService* app)
{
    QEL_ASSERT(app != nullptr);
    return app;
}

}  // namespace

CUIWinService::CUIWinService(CUISubAppService* app)
    : CUICSrcWinService(checked(app)), m_app(app), m_content(screens::serviceScreen())
{
}

void CUIWinService::build(PegThing* display)
{
    if (isShown() || !display || !m_content.build(nullptr, this)) return;
    // In the layer of the pages: the dialogs and boxes stay above it.
    addToPageLayer(display, m_content.getRoot());
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinService: screen built");
}

UIF::IUIFActionCB* CUIWinService::getCalibrateTouchAction() const
{
    return m_app->getCalibrateTouchAction();
}

void CUIWinService::release()
{
    UIF::CUIFWidget* root = m_content.getRoot();
    if (!root) return;
    PegThing* parent = root->Parent();
    m_content.release();
    dropEmptyPageLayer(parent);
}

void CUIWinService::close()
{
    release();
}

}  // namespace UICZorva
