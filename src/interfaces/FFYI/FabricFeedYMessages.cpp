/*
 * Expands QEL_DEFINE_MESSAGE once for each of the seven message classes that the header declares
 * with QEL_MESSAGE.
 */
#include "interfaces/FFYI/FabricFeedYMessages.h"

namespace FFYI {

QEL_DEFINE_MESSAGE(CMsgFFYCalibrate);
QEL_DEFINE_MESSAGE(CMsgFFYStepperStrategy);
QEL_DEFINE_MESSAGE(CMsgFFYSetMaxTraversingRangeMm);
QEL_DEFINE_MESSAGE(CMsgFFYSetWorkFeedMm);
QEL_DEFINE_MESSAGE(CMsgFFYSetCurrent);
QEL_DEFINE_MESSAGE(CMsgFFYMoveToPositionSteps);
QEL_DEFINE_MESSAGE(CMsgFFYWorkFeedStateChanged);

}  // namespace FFYI
