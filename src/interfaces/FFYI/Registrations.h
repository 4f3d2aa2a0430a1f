// Registers the classes of FFYI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace FFYI {

void registerFFYIClasses();

}  // namespace FFYI
