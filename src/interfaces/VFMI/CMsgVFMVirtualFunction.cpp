/*
 * Defines the message pool of the machine-function request, with argument 16.
 */
#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"

namespace VFMI {

QEL_DEFINE_MESSAGE_POOL(CMsgVFMVirtualFunction, 16);

}  // namespace VFMI
