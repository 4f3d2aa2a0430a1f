#include "ui/UICI/Registrations.h"

#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace UICI {

void registerUICIClasses()
{
    CMsgUICMessageBoxShow::registerClass();
}

}  // namespace UICI
