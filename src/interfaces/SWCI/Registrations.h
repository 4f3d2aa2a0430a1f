// Registers the classes of SWCI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace SWCI {

void registerSWCIClasses();

}  // namespace SWCI
