/*
 * Registers both length measurement messages with one registerClass call each.
 */
#include "interfaces/LMSI/Registrations.h"

#include "interfaces/LMSI/LengthMeasurementMessages.h"

namespace LMSI {

void registerLMSIClasses()
{
    CMsgLMSActivate::registerClass();
    CMsgLMSValueChanged::registerClass();
}

}  // namespace LMSI
