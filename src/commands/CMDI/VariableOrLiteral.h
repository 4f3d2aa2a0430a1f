// An attribute text that names a session variable or holds a number: the variable's value when
// the session has variables and one of that name, otherwise the number at the start of the
// text (leading blanks and a sign allowed, the rest of the text not checked), read in the C
// locale whatever the process locale: as a single-precision number (so "1.1" gives
// 1.100000023841858) or as a signed 32-bit integer (so "12.9" gives 12). False when the text
// is neither; a number beyond the type's range is neither.
#pragma once

#include <cstdint>
#include <string>

namespace CMDI {

class CCmdSession;

bool readVariableOrFloat(const CCmdSession* session, const std::string& text, double& value);
bool readVariableOrInteger(const CCmdSession* session, const std::string& text, double& value);

}  // namespace CMDI
