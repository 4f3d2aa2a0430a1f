/*
 * Defines the pools that the event header declares, one for each type with QEL_DECLARE_POOL.
 */
#include "commands/CMDI/CMDIEvents.h"

namespace CMDI {

QEL_DEFINE_POOL(evCMDIDoExecute, 128);
QEL_DEFINE_POOL(evCMDIWaitForTimeout, 64);
QEL_DEFINE_POOL(evCMDICancelTimeout, 64);
QEL_DEFINE_POOL(evCMDITerminate, 64);
QEL_DEFINE_POOL(evCMDISetSessionVariable, 16);
QEL_DEFINE_POOL(evCMDILock, 8);

}  // namespace CMDI
