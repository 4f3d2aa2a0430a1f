#include "persistence/SDDI/ILogicDevice.h"

namespace SDDI {

ILogicDevice::~ILogicDevice() = default;

}  // namespace SDDI
