// Registers the classes of USSI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace USSI {

void registerUSSIClasses();

}  // namespace USSI
