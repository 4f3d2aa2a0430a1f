// Registers by class name every message, command and configuration class that exists, so
// scripts, the message gateway and stored objects can create them.
#pragma once

namespace MAIN {

void registerClasses();

}  // namespace MAIN
