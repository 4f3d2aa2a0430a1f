// Registers the classes of TCS that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace TCS {

void registerTCSClasses();

}  // namespace TCS
