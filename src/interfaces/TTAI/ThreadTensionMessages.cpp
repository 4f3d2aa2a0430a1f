/*
 * Gives each message class in the header its definition, one macro line per class; only the state
 * report takes the pool form, with 64.
 */
#include "interfaces/TTAI/ThreadTensionMessages.h"

namespace TTAI {

QEL_DEFINE_MESSAGE(CMsgTTAStepperCalibrate);
QEL_DEFINE_MESSAGE(CMsgTTAStepperMoveToRegulatorPosition);
QEL_DEFINE_MESSAGE(CMsgTTAStepperMoveToPosition);
QEL_DEFINE_MESSAGE(CMsgTTASetNoTension);
QEL_DEFINE_MESSAGE(CMsgTTAResetNoTension);
QEL_DEFINE_MESSAGE(CMsgTTASetTension);
QEL_DEFINE_MESSAGE(CMsgTTAStepperStrategy);
QEL_DEFINE_MESSAGE(CMsgTTAStepperMoveToTension);
QEL_DEFINE_MESSAGE_POOL(CMsgTTAStepperStateChanged, 64);

}  // namespace TTAI
