// Runs "CommandCheck", then "CommandSuccessful" when the check succeeded or "CommandFailed"
// when it failed. A failing check means the condition is false: the conditional ends with the
// outcome of the branch that ran, successfully when there is no branch for the outcome (or no
// check).
#pragma once

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdConditional : public TCmd<CCmdConditional, CCmdContainer> {
    QEL_COMMAND(CCmdConditional);

    CCmdConditional() = default;
    ~CCmdConditional() override;

    void serialize(SERI::ISerContext& context) override;
    bool traceAttributes() const override { return false; }
    void execute() override;

protected:
    std::vector<ICmd*> getNestedCommands() override { return present({m_check, m_successful, m_failed}); }
    void nestedEnded(bool successful) override;

private:
    ICmd* m_check = nullptr;
    ICmd* m_successful = nullptr;
    ICmd* m_failed = nullptr;
    ICmd* m_current = nullptr;
};

}  // namespace CMDI
