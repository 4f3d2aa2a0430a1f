// How the variable trace and log commands take their "Variables" text apart. Without an
// apostrophe the text is a list of words separated by blanks; with one it is a quoted text:
// the pieces between apostrophes and those outside them, in order (a last apostrophe without
// partner drops what follows it). A word or piece that names a session variable stands for
// its value, any other for itself.
#pragma once

#include <string>
#include <vector>

namespace CMDI {

struct CVariableText {
    bool quoted = false;
    std::vector<std::string> pieces;

    static CVariableText split(const std::string& text);
};

}  // namespace CMDI
