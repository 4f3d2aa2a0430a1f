/*
 * Defines the pools of the seven event types the header declares, each with 8 as its size
 * argument.
 */
#include "commands/CSI/CSIEvents.h"

namespace CSI {

QEL_DEFINE_POOL(evCSIOnStreamError, 8);
QEL_DEFINE_POOL(evCSIOnStreamReceived, 8);
QEL_DEFINE_POOL(evCSIOnStreamSent, 8);
QEL_DEFINE_POOL(evCSIdoPrepareTerminate, 8);
QEL_DEFINE_POOL(evCSIOnAbortStreamReceived, 8);
QEL_DEFINE_POOL(evCSIOnAbortStreamSent, 8);
QEL_DEFINE_POOL(evCSIOnAbortStreamError, 8);

}  // namespace CSI
