// Registers the classes of BCPI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace BCPI {

void registerBCPIClasses();

}  // namespace BCPI
