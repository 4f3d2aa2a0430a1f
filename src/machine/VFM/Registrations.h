// The classes of the virtual functions that are created by name: the script command
// CCmdVFMCheckFunction.
#pragma once

namespace VFM {

void registerVFMClasses();

}  // namespace VFM
