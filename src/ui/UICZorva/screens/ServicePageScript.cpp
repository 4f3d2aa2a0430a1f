/*
 * Keeps a shared set of the scripts now running: execute() enters a name before it calls run(),
 * and a callback object that owns itself takes the name out when the run ends.
 */
#include "ui/UICZorva/screens/ServicePageScript.h"

#include <set>

#include "commands/CMDI/CCmdExecuter.h"
#include "ui/UICZorva/TraceChannel.h"

namespace UICZorva::screens {

namespace {

// The scripts whose runs have not ended; window thread.
std::set<std::string>& servicePageRunningScripts()
{
    static std::set<std::string>* scripts = new std::set<std::string>;
    return *scripts;
}

// Hears the end of one run, takes its script off the list and deletes itself.
class CServicePageScriptEnd : public CMDI::CCmdExecuter::ICmdExecuterCB {
public:
    explicit CServicePageScriptEnd(std::string script) : m_script(std::move(script)) {}
    void onExecuterFailed() override { ended(); }
    void onExecuterSuccessful() override { ended(); }

private:
    void ended()
    {
        servicePageRunningScripts().erase(m_script);
        delete this;
    }

    std::string m_script;
};

}  // namespace

CServicePageScript::CServicePageScript(const char* script) : CUIActionExecuteCmd(script) {}

bool CServicePageScript::isRunning(const std::string& script)
{
    return servicePageRunningScripts().count(script) != 0;
}

void CServicePageScript::execute(float)
{
    if (isRunning(getScript())) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CServicePageScript: ", getScript(),
                  " still runs, not started again");
        return;
    }
    // Entered before run(), because a run that ended inside that call would otherwise erase the
    // name first and leave it in the set for good.
    servicePageRunningScripts().insert(getScript());
    auto* end = new CServicePageScriptEnd(getScript());
    // On false the callback is still owned here, so name and object are both undone; on true it
    // deletes itself and must not be touched again.
    if (!run(end)) {
        servicePageRunningScripts().erase(getScript());
        delete end;
    }
}

}  // namespace UICZorva::screens
