// Runs "CommandTry", and "CommandCatch" when it failed. It fails only when the catch fails;
// a failing try without a catch succeeds.
#pragma once

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdTryCatch : public TCmd<CCmdTryCatch, CCmdContainer> {
    QEL_COMMAND(CCmdTryCatch);

    CCmdTryCatch() = default;
    ~CCmdTryCatch() override;

    void serialize(SERI::ISerContext& context) override;
    bool traceAttributes() const override { return false; }
    void execute() override;

protected:
    std::vector<ICmd*> getNestedCommands() override { return present({m_try, m_catch}); }
    void nestedEnded(bool successful) override;

private:
    ICmd* m_try = nullptr;
    ICmd* m_catch = nullptr;
    ICmd* m_current = nullptr;
};

}  // namespace CMDI
