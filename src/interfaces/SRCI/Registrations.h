// Registers the classes of SRCI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace SRCI {

void registerSRCIClasses();

}  // namespace SRCI
