/*
 * Supplies the message class definitions for the two mode-step messages.
 */
#include "interfaces/MACI/ModeStepMessages.h"

namespace MACI {

QEL_DEFINE_MESSAGE(CMsgMACPrepareModeChange);
QEL_DEFINE_MESSAGE(CMsgMACSystemDoCalibrate);

}  // namespace MACI
