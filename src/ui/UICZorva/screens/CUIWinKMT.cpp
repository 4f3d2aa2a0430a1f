#include "ui/UICZorva/screens/CUIWinKMT.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICZorva/CUISubAppKMT.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/KmtScreen.h"

namespace UICZorva {

namespace {

// Checked here, before the sewing window's base takes it.
CUISubAppKMT* checkedApp(CUISubAppKMT* app)
{
    QEL_ASSERT(app != nullptr);
    return app;
}

}  // namespace

CUIWinKMT::CUIWinKMT(CUISubAppKMT* app) : CUICSewWin(checkedApp(app)), m_app(app), m_content(screens::kmtScreen(), true) {}

void CUIWinKMT::build(PegThing* parent)
{
    const bool built = isShown();
    if (m_content.build(parent, this) && !built) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinKMT: screen built");
    }
}

void CUIWinKMT::close()
{
    m_content.release();
}

}  // namespace UICZorva
