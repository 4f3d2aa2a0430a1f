#include "ui/UICZorva/screens/CUIWinKMT.h"

#include "framework/TCSI/Assertion.h"
#include "ui/UICZorva/CUISubAppKMT.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UICZorva/screens/KmtScreen.h"
#include "ui/UICZorva/screens/PlainPage.h"
#include "ui/UIF/CUIFWidget.h"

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
    if (isShown()) {
        screens::CScreenContent::requestRedraw();
        return;
    }
    if (!parent || !m_content.build(nullptr, this)) return;
    // In the layer of the pages: the dialogs and boxes stay above it, setup's page covers it.
    addToPageLayer(parent, m_content.getRoot());
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinKMT: screen built");
}

void CUIWinKMT::close()
{
    UIF::CUIFWidget* root = m_content.getRoot();
    if (!root) return;
    PegThing* parent = root->Parent();
    m_content.release();
    dropEmptyPageLayer(parent);
}

}  // namespace UICZorva
