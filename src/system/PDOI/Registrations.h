// Registers the classes of PDOI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace PDOI {

void registerPDOIClasses();

}  // namespace PDOI
