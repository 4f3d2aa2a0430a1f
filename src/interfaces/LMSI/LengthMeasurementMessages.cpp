/*
 * Places the class-level definitions of both length measurement messages through the macro.
 */
#include "interfaces/LMSI/LengthMeasurementMessages.h"

namespace LMSI {

QEL_DEFINE_MESSAGE(CMsgLMSActivate);
QEL_DEFINE_MESSAGE(CMsgLMSValueChanged);

}  // namespace LMSI
