// The script commands on named limits. CCmdCCVLimit imposes "Value" as the upper ("Max" true)
// or lower limit "Name" while its nested command "CommandLimit" runs; CCmdCCVLimitVariable
// does the same with the value of a session variable, following its changes. Each command is
// its own origin in the limit registry, and every end of the nested command, and termination,
// withdraws its limit. CCmdCCVLimitToVariable copies the effective limit into a variable and,
// with "Permanent", keeps it in step until it is terminated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CCVI/CMsgCCVLimit.h"
#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CommandClass.h"

namespace CCVI {

// The frame of the two imposing commands: the nested command, run with the limit set.
class CLimitingCmd : public CMDI::CCmdContainer, public CMsgCCVLimit::CMsgCCVLimitSender {
public:
    // Withdraws a limit still set; deletes the nested command.
    ~CLimitingCmd() override;
    bool traceAttributes() const override { return false; }

protected:
    std::vector<CMDI::ICmd*> getNestedCommands() override { return present({m_command}); }
    void nestedEnded(bool successful) override;
    void doTerminate() override;

    void impose(double value);
    // Withdraws the limit when it is set.
    void withdraw();
    // Whatever the command keeps besides its limit; after the nested command or termination.
    virtual void release() {}

    std::string m_name;
    bool m_max = false;
    CMDI::ICmd* m_command = nullptr;
    bool m_limitSet = false;
};

class CCmdCCVLimit : public CMDI::TCmd<CCmdCCVLimit, CLimitingCmd> {
    QEL_COMMAND(CCmdCCVLimit);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    double m_value = 1.0;
};

class CCmdCCVLimitVariable : public CMDI::TCmd<CCmdCCVLimitVariable, CLimitingCmd>,
                             public CMDI::CCmdSession::CVariableContext::IVariableChangedCB {
    QEL_COMMAND(CCmdCCVLimitVariable);

    ~CCmdCCVLimitVariable() override;
    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void onVariableChanged(const std::string& name, double value) override;

private:
    void release() override;
    // Sends the variable's value as the limit when it exists; whether it did.
    bool imposeFromVariable();

    std::string m_variable;
    CMDI::CCmdSession::CVariableContext* m_observed = nullptr;
};

class CCmdCCVLimitToVariable : public CMDI::TCmd<CCmdCCVLimitToVariable> {
    QEL_COMMAND(CCmdCCVLimitToVariable);

    CCmdCCVLimitToVariable();
    ~CCmdCCVLimitToVariable() override;
    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void doTerminate() override;

private:
    class CObserver;

    std::string m_name;
    std::string m_variable;
    bool m_max = false;
    bool m_permanent = false;
    std::unique_ptr<CObserver> m_observer;
};

}  // namespace CCVI
