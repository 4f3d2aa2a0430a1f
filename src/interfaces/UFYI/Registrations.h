// Registers the classes of UFYI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace UFYI {

void registerUFYIClasses();

}  // namespace UFYI
