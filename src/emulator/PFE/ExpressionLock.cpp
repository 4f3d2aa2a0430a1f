/*
 * Makes the lock on the first call, safely from any thread.
 */
#include "emulator/PFE/ExpressionLock.h"

namespace PFE {

OSSI::CMutex& expressionLock()
{
    static OSSI::CMutex lock;
    return lock;
}

}  // namespace PFE
