// Registers the classes of ASLI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace ASLI {

void registerASLIClasses();

}  // namespace ASLI
