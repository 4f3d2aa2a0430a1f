// Registers the classes of CMDI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace CMDI {

void registerCMDIClasses();

}  // namespace CMDI
