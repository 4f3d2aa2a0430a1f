/*
 * Reports a blocked main drive to the exception manager.
 */
#include "machine/UMS/DriveBlocked.h"

#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"

namespace UMS {

void raiseDriveBlocked(const char* cause)
{
    auto* exception = new EXMI::CQEL_MainDriveBlocked(cause);
    // Holds the exception through the call, and lets release dispose of it when there is no
    // manager.
    exception->addRef();
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance()) exm->throwException(exception);
    exception->release();
}

}  // namespace UMS
