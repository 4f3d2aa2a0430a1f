/*
 * Keeps a script text and runs it on a fresh executer per execution, loading it by path or as
 * inline text.
 */
#include "ui/UICUtil/CUIActionExecuteCmd.h"

#include "commands/CMDI/CCmdExecuter.h"
#include "framework/TCSI/Assertion.h"

namespace UICUtil {

namespace {

std::string checked(const char* script)
{
    // Comes before the std::string is built, for which a null pointer is undefined.
    QEL_ASSERT(script != nullptr);
    return script;
}

}  // namespace

CUIActionExecuteCmd::CUIActionExecuteCmd(const char* script) : m_script(checked(script)) {}

bool CUIActionExecuteCmd::isScriptPath() const
{
    return m_script.ends_with(".xml");
}

void CUIActionExecuteCmd::execute(float)
{
    run(nullptr);
}

bool CUIActionExecuteCmd::run(CMDI::CCmdExecuter::ICmdExecuterCB* callback)
{
    auto* executer = new CMDI::CCmdExecuter;
    const bool loaded = isScriptPath() ? executer->loadScript(m_script) : executer->loadScriptString(m_script);
    if (!loaded) {
        // A script that never started has no end at which the executer would delete itself.
        executer->terminate();
        return false;
    }
    executer->execute(callback, true);
    return true;
}

}  // namespace UICUtil
