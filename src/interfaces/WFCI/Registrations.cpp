/*
 * Makes the four messages for pairing a foot control creatable by name, the radio's notices and
 * the UI's answers alike.
 */
#include "interfaces/WFCI/Registrations.h"

#include "interfaces/WFCI/FootControlMessages.h"

namespace WFCI {

void registerWFCIClasses()
{
    CMsgWFCNewFootControlDetected::registerClass();
    CMsgWFCAcceptNewFootControl::registerClass();
    CMsgWFCNewFootControlPedalPressed::registerClass();
    CMsgWFCRejectAllFeetControls::registerClass();
}

}  // namespace WFCI
