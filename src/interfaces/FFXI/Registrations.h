// Registers the classes of FFXI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace FFXI {

void registerFFXIClasses();

}  // namespace FFXI
