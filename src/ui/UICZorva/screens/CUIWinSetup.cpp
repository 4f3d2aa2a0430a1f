#include "ui/UICZorva/screens/CUIWinSetup.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICZorva/CUISubAppSetup.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

CUIWinSetup::CUIWinSetup(CUISubAppSetup* app) : CUICStpWinSetup(app), m_app(app) {}

void CUIWinSetup::build(PegThing* display)
{
    if (m_page.build(display, true)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinSetup: screen built");
    }
}

void CUIWinSetup::close()
{
    m_page.close();
}

}  // namespace UICZorva
