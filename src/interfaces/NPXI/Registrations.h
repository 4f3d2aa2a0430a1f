// Registers the classes of NPXI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace NPXI {

void registerNPXIClasses();

}  // namespace NPXI
