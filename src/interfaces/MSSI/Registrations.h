// Registers the classes of MSSI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace MSSI {

void registerMSSIClasses();

}  // namespace MSSI
