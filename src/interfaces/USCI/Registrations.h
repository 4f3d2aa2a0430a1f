// Registers the classes of USCI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace USCI {

void registerUSCIClasses();

}  // namespace USCI
