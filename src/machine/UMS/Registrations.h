// The classes of the main-shaft drive that are made by name: the two window definitions of
// the encoder-window configuration, in the serialisation factory. Called once by the program
// entry; later calls do nothing.
#pragma once

namespace UMS {

void registerUMSClasses();

}  // namespace UMS
