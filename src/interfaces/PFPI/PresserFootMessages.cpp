/*
 * Supplies the definitions behind the six presser-foot message classes, one macro line for each
 * class.
 */
#include "interfaces/PFPI/PresserFootMessages.h"

namespace PFPI {

QEL_DEFINE_MESSAGE(CMsgPFPStepperStrategy);
QEL_DEFINE_MESSAGE(CMsgPFPStepperCalibrate);
QEL_DEFINE_MESSAGE(CMsgPFPStepperMoveToPosition);
QEL_DEFINE_MESSAGE(CMsgPFPStepperMoveToPositionMm);
QEL_DEFINE_MESSAGE(CMsgPFPStepperStateChanged);
QEL_DEFINE_MESSAGE(CMsgPFPControlUnit);

}  // namespace PFPI
