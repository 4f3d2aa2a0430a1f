// The commands that set and check the session's variables: CCmdSetVariable sets "Name" to
// "Value" (making the session's variables when there are none); CCmdIncrementVariable adds
// "Value" to an existing variable; CCmdCheckVariable waits until "Name" holds exactly
// "Value" (the TimeoutMs rule of waiting checks).
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CVariableWaitCmd.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdSetVariable : public TCmd<CCmdSetVariable> {
    QEL_COMMAND(CCmdSetVariable);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_name;
    double m_value = 0.0;
};

class CCmdIncrementVariable : public TCmd<CCmdIncrementVariable> {
    QEL_COMMAND(CCmdIncrementVariable);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_name;
    double m_value = 0.0;
};

class CCmdCheckVariable : public TCmd<CCmdCheckVariable, CVariableWaitCmd> {
    QEL_COMMAND(CCmdCheckVariable);

    void serialize(SERI::ISerContext& context) override;

private:
    bool isFulfilled() override { return variables()->hasValue(m_name, m_value); }
    bool watches(const std::string& name) const override { return name == m_name; }

    std::string m_name;
    double m_value = 0.0;
};

}  // namespace CMDI
