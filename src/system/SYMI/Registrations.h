// Registers the classes of SYMI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace SYMI {

void registerSYMIClasses();

}  // namespace SYMI
