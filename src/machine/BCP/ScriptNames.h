// The names that reach the script loader from outside the machine: an accessory's script
// name and the application name of a connect. Only single names inside the known script
// archives are taken, so that no name can reach a file elsewhere on the machine.
#pragma once

#include <string>

namespace BCP {

// 1 to 255 letters, digits, "_", "-" and ".", not beginning with "." and without "..".
bool isPlainName(const std::string& name);
// 1 to 32 letters, digits and "_".
bool isApplicationName(const std::string& name);
// The path of an accessory's script name: ".xml" is added when the name holds none; a name
// "x:n" is the member n of "xscripts.zip" (x one of "", "startup", "service", "test", "lmv"),
// any other the file of that name on "V:". False for a name that is refused.
bool scriptPathOf(std::string name, std::string& path);

}  // namespace BCP
