#include "ui/UICI/Registrations.h"

#include "ui/UICI/CMsgUICMessageBoxClose.h"
#include "ui/UICI/CMsgUICMessageBoxResult.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace UICI {

void registerUICIClasses()
{
    CMsgUICMessageBoxShow::registerClass();
    CMsgUICMessageBoxClose::registerClass();
    CMsgUICMessageBoxResult::registerClass();
}

}  // namespace UICI
