// Registers the classes of WFCI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace WFCI {

void registerWFCIClasses();

}  // namespace WFCI
