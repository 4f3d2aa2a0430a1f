// Registers the classes of KICI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace KICI {

void registerKICIClasses();

}  // namespace KICI
