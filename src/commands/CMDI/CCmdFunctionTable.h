// The script functions of all sessions: per session id, the command each function name
// stands for, entered by the command that defines the function when it is prepared and
// removed when it is terminated. Executers on any thread share the table; it has a lock.
#pragma once

#include <cstdint>
#include <string>

namespace CMDI {

class ICmd;

class CCmdFunctionTable {
public:
    // False when the session already has a function of that name (the first one stays).
    static bool addFunction(std::uint32_t sessionId, const std::string& name, ICmd* body);
    // The command of the name in that session, or null.
    static ICmd* findFunction(std::uint32_t sessionId, const std::string& name);
    // Removes the name when it stands for that command (a rejected second definition leaves
    // the first in place); a session without functions is forgotten.
    static void removeFunction(std::uint32_t sessionId, const std::string& name, ICmd* body);
};

}  // namespace CMDI
