// Registers the classes of LMSI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace LMSI {

void registerLMSIClasses();

}  // namespace LMSI
