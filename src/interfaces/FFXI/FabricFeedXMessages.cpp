/*
 * Defines the six feed X message classes; their fields and behaviour come from the AXIS templates
 * in the header.
 */
#include "interfaces/FFXI/FabricFeedXMessages.h"

namespace FFXI {

QEL_DEFINE_MESSAGE(CMsgFFXMoveToPositionSteps);
QEL_DEFINE_MESSAGE(CMsgFFXSetWorkFeedMm);
QEL_DEFINE_MESSAGE(CMsgFFXSetCurrent);
QEL_DEFINE_MESSAGE(CMsgFFXSetMaxTraversingRangeMm);
QEL_DEFINE_MESSAGE(CMsgFFXCalibrate);
QEL_DEFINE_MESSAGE(CMsgFFXWorkFeedStateChanged);

}  // namespace FFXI
