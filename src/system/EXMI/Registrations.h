// Registers the classes of EXMI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace EXMI {

void registerEXMIClasses();

}  // namespace EXMI
