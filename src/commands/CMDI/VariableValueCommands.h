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

// The attributes "Name" and "Value" of the commands that set a variable.
class CVariableValueCmd : public ICmd {
public:
    void serialize(SERI::ISerContext& context) override;

protected:
    std::string m_name;
    double m_value = 0.0;
};

class CCmdSetVariable : public TCmd<CCmdSetVariable, CVariableValueCmd> {
    QEL_COMMAND(CCmdSetVariable);

    void execute() override;
};

class CCmdIncrementVariable : public TCmd<CCmdIncrementVariable, CVariableValueCmd> {
    QEL_COMMAND(CCmdIncrementVariable);

    void execute() override;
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
