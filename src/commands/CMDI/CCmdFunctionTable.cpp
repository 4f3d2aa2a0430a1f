/*
 * Maps session id and function name to a command pointer, with one map per session inside a single
 * table that the first call creates. The lock guards the maps, not the commands: the table owns
 * none of them, so a body has to be removed before it is deleted.
 */
#include "commands/CMDI/CCmdFunctionTable.h"

#include <map>
#include <mutex>

namespace CMDI {

namespace {

using CFunctions = std::map<std::string, ICmd*>;

struct CTable {
    std::mutex lock;
    std::map<std::uint32_t, CFunctions> sessions;
};

CTable& table()
{
    static CTable instance;
    return instance;
}

}  // namespace

bool CCmdFunctionTable::addFunction(std::uint32_t sessionId, const std::string& name, ICmd* body)
{
    CTable& t = table();
    std::lock_guard guard(t.lock);
    // The index makes the session's map on first use; try_emplace leaves an existing entry alone
    // and reports false.
    return t.sessions[sessionId].try_emplace(name, body).second;
}

ICmd* CCmdFunctionTable::findFunction(std::uint32_t sessionId, const std::string& name)
{
    CTable& t = table();
    std::lock_guard guard(t.lock);
    const auto session = t.sessions.find(sessionId);
    if (session == t.sessions.end()) return nullptr;
    const auto function = session->second.find(name);
    return function == session->second.end() ? nullptr : function->second;
}

void CCmdFunctionTable::removeFunction(std::uint32_t sessionId, const std::string& name, ICmd* body)
{
    CTable& t = table();
    std::lock_guard guard(t.lock);
    const auto session = t.sessions.find(sessionId);
    if (session == t.sessions.end()) return;
    const auto function = session->second.find(name);
    if (function != session->second.end() && function->second == body) session->second.erase(function);
    if (session->second.empty()) t.sessions.erase(session);
}

}  // namespace CMDI
