// Registers the classes of PDCI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace PDCI {

void registerPDCIClasses();

}  // namespace PDCI
