// The classes of the simulator package that are created by name: the probe's dump request.
#pragma once

namespace UICSimZorva {

void registerUICSimZorvaClasses();

}  // namespace UICSimZorva
