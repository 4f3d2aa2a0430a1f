// Registers the classes of PARI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace PARI {

void registerPARIClasses();

}  // namespace PARI
