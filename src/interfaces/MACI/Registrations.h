// Registers the classes of MACI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace MACI {

void registerMACIClasses();

}  // namespace MACI
