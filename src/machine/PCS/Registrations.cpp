/*
 * Runs the registration functions of nine strategy classes: three kinds (pressure controller,
 * fabric thickness, pressure setting) in three variants each. Several threads may call it at once,
 * since std::call_once lets one run the list while the others wait for it to finish.
 */
#include "machine/PCS/Registrations.h"

#include <mutex>

#include "machine/PCS/FabricThicknessStrategies.h"
#include "machine/PCS/PressureControllerStrategies.h"
#include "machine/PCS/PressureSettingStrategies.h"

namespace PCS {

void registerPCSClasses()
{
    static std::once_flag once;
    // If a registration throws, the flag stays unset and the next call runs the whole list again
    // from the top.
    std::call_once(once, [] {
        CPCSPressureControllerStratConstant::registerStrategy();
        CPCSPressureControllerStratRegulation::registerStrategy();
        CPCSPressureControllerStratFloating::registerStrategy();
        CPCSFabricThicknessStratConstant::registerStrategy();
        CPCSFabricThicknessStratRegulation::registerStrategy();
        CPCSPressureSettingStratRegulation::registerStrategy();
        CPCSPressureSettingStratConstant::registerStrategy();
        CPCSPressureSettingStratFloating::registerStrategy();
        CPCSFabricThicknessStratFloating::registerStrategy();
    });
}

}  // namespace PCS
