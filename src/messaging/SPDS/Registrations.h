// Registers the classes of SPDS that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace SPDS {

void registerSPDSClasses();

}  // namespace SPDS
