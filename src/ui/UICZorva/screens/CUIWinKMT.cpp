#include "ui/UICZorva/screens/CUIWinKMT.h"

#include "ui/UICZorva/CUISubAppKMT.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva {

CUIWinKMT::CUIWinKMT(CUISubAppKMT* app) : CUICSewWin(app) {}

void CUIWinKMT::build(PegThing* display)
{
    if (m_page.build(display, true)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinKMT: screen built");
    }
}

void CUIWinKMT::close()
{
    m_page.close();
}

}  // namespace UICZorva
