/*
 * Builds the window's tree from its screen description and keeps the root for getShownRoot.
 */
#include "ui/UICZorva/CUIWinSystemMode.h"

#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/screens/MainWindowScreens.h"

namespace UICZorva {

PegThing* CUIWinSystemMode::createContent()
{
    m_root = buildWindowContent(screens::systemModeScreen(), this);
    return m_root;
}

}  // namespace UICZorva
