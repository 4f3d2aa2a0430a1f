// Registers the classes of MSGI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace MSGI {

void registerMSGIClasses();

}  // namespace MSGI
