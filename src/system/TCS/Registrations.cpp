/*
 * Passes registration on to each message class; a further class needs its own call here.
 */
#include "system/TCS/Registrations.h"

#include "system/TCS/CMsgTCSEnableLogToFile.h"
#include "system/TCS/CMsgTCSWriteLogToFile.h"

namespace TCS {

void registerTCSClasses()
{
    CMsgTCSEnableLogToFile::registerClass();
    CMsgTCSWriteLogToFile::registerClass();
}

}  // namespace TCS
