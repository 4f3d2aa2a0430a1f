// Registers the classes of AODI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace AODI {

void registerAODIClasses();

}  // namespace AODI
