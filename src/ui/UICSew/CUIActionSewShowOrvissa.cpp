/*
 * Opens the advisor window on a press unless sewing is active, and pairs one self-reference
 * between create and terminate.
 */
#include "ui/UICSew/CUIActionSewShowOrvissa.h"

#include <memory>

#include "framework/TCSI/Assertion.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "ui/UICSew/IUICSewWinOrvissa.h"

namespace UICSew {

CUIActionSewShowOrvissa::CUIActionSewShowOrvissa(CUICSewOrvissa* advisor) : m_advisor(advisor)
{
    QEL_ASSERT(advisor != nullptr);
}

bool CUIActionSewShowOrvissa::create()
{
    IUIAction::addRef();
    return true;
}

void CUIActionSewShowOrvissa::terminate()
{
    IUIAction::release();
}

void CUIActionSewShowOrvissa::execute(float)
{
    if (USSI::CMsgUSSSet::getLastActivate()) return;
    // Without a factory createWindow traces and answers none.
    std::unique_ptr<IUICSewWinOrvissa> window(IUICSewWinOrvissa::createWindow(m_advisor));
    // The unique_ptr deletes the window when execute returns, so it lives no longer than this call
    // to show.
    if (window != nullptr) window->show();
}

}  // namespace UICSew
