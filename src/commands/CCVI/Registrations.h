// Registers the classes of CCVI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace CCVI {

void registerCCVIClasses();

}  // namespace CCVI
