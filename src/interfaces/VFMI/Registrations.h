// Registers the classes of VFMI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace VFMI {

void registerVFMIClasses();

}  // namespace VFMI
