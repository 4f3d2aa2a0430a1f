// The part of a command that watches the variables of its session (see CommandClass.h): it
// registers with the session's variable store at most once and leaves it again when asked,
// and at the latest when the command is destroyed, so no registration outlives its command.
// onVariableChanged is called inside setVariable, on the session's thread.
#pragma once

#include "commands/CMDI/CCmdSession.h"

namespace CMDI {

class CVariableObserver : public CCmdSession::CVariableContext::IVariableChangedCB {
public:
    ~CVariableObserver() override { stopObserving(); }

protected:
    // Registers with the store (null: nothing); a second call changes nothing.
    void observe(CCmdSession::CVariableContext* variables)
    {
        if (variables == nullptr || variables == m_observed) return;
        stopObserving();
        variables->addVariableChangedCB(this);
        m_observed = variables;
    }
    void stopObserving()
    {
        if (m_observed != nullptr) m_observed->removeVariableChangedCB(this);
        m_observed = nullptr;
    }

private:
    CCmdSession::CVariableContext* m_observed = nullptr;
};

}  // namespace CMDI
