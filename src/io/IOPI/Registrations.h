// Registers the classes of IOPI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace IOPI {

void registerIOPIClasses();

}  // namespace IOPI
