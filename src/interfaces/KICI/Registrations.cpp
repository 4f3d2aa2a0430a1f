/*
 * Registers the two key and LED messages and three commands with one registerClass call each, in a
 * single function.
 */
#include "interfaces/KICI/Registrations.h"

#include "interfaces/KICI/KeyCommands.h"
#include "interfaces/KICI/KeyMessages.h"

namespace KICI {

void registerKICIClasses()
{
    CMsgKICActivateLED::registerClass();
    CMsgKICKeyStateChanged::registerClass();
    CCmdKICCheckKeyState::registerClass();
    CCmdKICCheckLEDState::registerClass();
    CCmdKICLEDStateToVariable::registerClass();
}

}  // namespace KICI
