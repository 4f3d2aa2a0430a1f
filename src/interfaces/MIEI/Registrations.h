// Registers the classes of MIEI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace MIEI {

void registerMIEIClasses();

}  // namespace MIEI
