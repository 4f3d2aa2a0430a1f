/*
 * Runs the class registration of the probe's dump request message.
 */
#include "ui/UICSimZorva/Registrations.h"

#include "ui/UICSimZorva/CSimulatorProbe.h"

namespace UICSimZorva {

void registerUICSimZorvaClasses()
{
    CMsgSimProbeDump::registerClass();
}

}  // namespace UICSimZorva
