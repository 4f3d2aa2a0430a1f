// Readable run-time type names for observables and trace: the demangled name of a class,
// distinct for every class.
#pragma once

#include <string>
#include <typeinfo>

namespace TCSI {

std::string getTypeName(const std::type_info& type);

}  // namespace TCSI
