#include "ui/UICZorva/screens/CUIWinService.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICZorva/CUISubAppService.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

CUIWinService::CUIWinService(CUISubAppService* app) : CUICSrcWinService(app), m_app(app) {}

void CUIWinService::build(PegThing* display)
{
    if (m_page.build(display, false)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinService: screen built");
    }
}

void CUIWinService::close()
{
    m_page.close();
}

}  // namespace UICZorva
