// Registers the classes of PFPI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace PFPI {

void registerPFPIClasses();

}  // namespace PFPI
