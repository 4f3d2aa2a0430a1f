// Registers the classes of PFEI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace PFEI {

void registerPFEIClasses();

}  // namespace PFEI
