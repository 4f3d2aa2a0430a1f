/*
 * Keeps named command bodies per session in CCmdFunctionTable and lets calls run them. A
 * definition claims its name in doPrepare and gives it up on terminate or destruction. A call
 * resolves the name in doReset and starts the body with itself as callback, so the body's outcome
 * ends the call.
 */
#include "commands/CMDI/FunctionCommands.h"

#include "commands/CMDI/CCmdFunctionTable.h"
#include "commands/CMDI/CCmdSession.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdFunctionDefine::~CCmdFunctionDefine()
{
    undefine();
    delete m_body;
}

void CCmdFunctionDefine::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FunctionName", m_functionName);
    SERI::stream(context, "Commands", m_body, ICmdFactory::getInstance());
}

void CCmdFunctionDefine::doPrepare()
{
    // Copied so that undefine, which the destructor calls too, needs no session.
    m_sessionId = getSession()->getSessionId();
    // When prepared again, the definition finds its own entry and still counts as defined.
    m_defined = CCmdFunctionTable::addFunction(m_sessionId, m_functionName, this) ||
                CCmdFunctionTable::findFunction(m_sessionId, m_functionName) == this;
    CCmdContainer::doPrepare();
}

void CCmdFunctionDefine::execute()
{
    if (m_defined) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdFunctionDefine::doTerminate()
{
    CCmdContainer::doTerminate();
    undefine();
}

void CCmdFunctionDefine::undefine()
{
    // A definition that did not get the name leaves the other one's entry alone.
    if (m_defined) CCmdFunctionTable::removeFunction(m_sessionId, m_functionName, this);
    m_defined = false;
}

void CCmdFunctionExecute::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FunctionName", m_functionName);
}

void CCmdFunctionExecute::doReset()
{
    // Cleared first, so a failed lookup leaves no body from an earlier run.
    m_body = nullptr;
    if (getSession() == nullptr) return;
    const auto* definition =
        dynamic_cast<const CCmdFunctionDefine*>(CCmdFunctionTable::findFunction(getSession()->getSessionId(), m_functionName));
    m_body = definition != nullptr ? definition->getBody() : nullptr;
}

void CCmdFunctionExecute::execute()
{
    if (m_body == nullptr) return failWith("No Function!");
    if (m_body->isRunning()) return failWith("Function " + m_functionName + " is running already");
    m_body->start(this);
}

}  // namespace CMDI
