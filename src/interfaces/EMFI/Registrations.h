// Registers the classes of EMFI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace EMFI {

void registerEMFIClasses();

}  // namespace EMFI
