// Registers the classes of TTAI that scripts, the message gateway and stored objects create
// by class name, each with its factory.
#pragma once

namespace TTAI {

void registerTTAIClasses();

}  // namespace TTAI
