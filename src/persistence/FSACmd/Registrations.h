// Registers the classes of FSACmd that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace FSACmd {

void registerFSACmdClasses();

}  // namespace FSACmd
