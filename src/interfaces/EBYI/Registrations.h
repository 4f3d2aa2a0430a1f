// Registers the classes of EBYI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace EBYI {

void registerEBYIClasses();

}  // namespace EBYI
