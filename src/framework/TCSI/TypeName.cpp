/*
 * Turns a type's mangled run-time name into readable text, or returns the raw name when demangling
 * fails.
 */
#include "framework/TCSI/TypeName.h"

#include <cxxabi.h>
#include <cstdlib>

namespace TCSI {

std::string getTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
    // The demangler allocates with malloc, and free accepts null.
    std::free(demangled);
    return name;
}

}  // namespace TCSI
