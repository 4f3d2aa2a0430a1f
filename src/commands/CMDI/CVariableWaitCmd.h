// The shape of a waiting check on session variables (see CommandClass.h): the TimeoutMs rule
// of CWaitingCmd, waiting as an observer of the session's variables; each change of a
// variable the class watches asks isFulfilled again. A session without variables fails the
// command with an Error line (noVariablesText).
#pragma once

#include <string>

#include "commands/CMDI/CVariableObserver.h"
#include "commands/CMDI/CWaitingCmd.h"

namespace CMDI {

class CVariableWaitCmd : public CWaitingCmd, public CVariableObserver {
protected:
    // Whether a change of that variable may fulfil the wait.
    virtual bool watches(const std::string& name) const = 0;
    virtual const char* noVariablesText() const { return "No Variable-Context available. Missing CCmdSetVariable"; }
    // The session's variables, or null (none are made).
    CCmdSession::CVariableContext* variables() const { return getSession()->getVariableContext(false); }

    void execute() override;
    void startWaiting() override { observe(variables()); }
    void stopWaiting() override { stopObserving(); }
    void onVariableChanged(const std::string& name, double value) override;
};

}  // namespace CMDI
