// Registers the classes of UMSI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace UMSI {

void registerUMSIClasses();

}  // namespace UMSI
