/*
 * Lets a widget run a value action, whichever widget it is.
 */
#include "ui/UICI/IUIAction.h"

namespace UICI {

void IUIAction::execute(PegThing*)
{
    execute(0.0f);
}

}  // namespace UICI
