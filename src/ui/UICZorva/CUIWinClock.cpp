#include "ui/UICZorva/CUIWinClock.h"

#include "platform/peg/PegThing.h"
#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/screens/MainWindowScreens.h"
#include "ui/UICZorva/screens/ScreenContent.h"

namespace UICZorva {

PegThing* CUIWinClock::createContent()
{
    m_root = buildWindowContent(screens::clockScreen(), this);
    return m_root;
}

void CUIWinClock::show(PegThing* window)
{
    const bool wasShown = isShown();
    IUIWinClock::show(window);
    if (wasShown || !isShown() || m_root == nullptr || window == nullptr) return;
    // The dialog around the panel is centred in the window: it goes to the window's corner.
    if (PegThing* dialog = m_root->Parent()) {
        dialog->Resize(PegRect::Sized(window->mClient.wLeft, window->mClient.wTop, dialog->mReal.Width(), dialog->mReal.Height()));
        screens::CScreenContent::requestRedraw();
    }
}

}  // namespace UICZorva
