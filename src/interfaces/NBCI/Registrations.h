// Registers the classes of NBCI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace NBCI {

void registerNBCIClasses();

}  // namespace NBCI
