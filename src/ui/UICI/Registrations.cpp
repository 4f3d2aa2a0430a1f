/*
 * Registers four message classes and two command classes by calling each one's own registerClass;
 * a further class of the interface needs its own call in this function.
 */
#include "ui/UICI/Registrations.h"

#include "ui/UICI/CCmdUICInput.h"
#include "ui/UICI/CCmdUICMessageBox.h"
#include "ui/UICI/CMsgUICInput.h"
#include "ui/UICI/CMsgUICMessageBoxClose.h"
#include "ui/UICI/CMsgUICMessageBoxResult.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace UICI {

void registerUICIClasses()
{
    CMsgUICMessageBoxShow::registerClass();
    CMsgUICMessageBoxClose::registerClass();
    CMsgUICMessageBoxResult::registerClass();
    CMsgUICInput::registerClass();
    CCmdUICMessageBox::registerClass();
    CCmdUICInput::registerClass();
}

}  // namespace UICI
