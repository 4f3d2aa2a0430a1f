// Two commands run side by side on the session's thread. It ends when both have ended and
// succeeds only when neither failed (at once when neither is present).
#pragma once

#include <cstdint>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdParallel : public TCmd<CCmdParallel, CCmdContainer> {
    QEL_COMMAND(CCmdParallel);

    CCmdParallel() = default;
    // Takes both commands over (either may be null).
    CCmdParallel(ICmd* command1, ICmd* command2) : m_command1(command1), m_command2(command2) {}
    ~CCmdParallel() override;

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

protected:
    std::vector<ICmd*> getNestedCommands() override { return present({m_command1, m_command2}); }
    void nestedEnded(bool successful) override;

private:

    ICmd* m_command1 = nullptr;
    ICmd* m_command2 = nullptr;
    std::int32_t m_pending = 0;
    bool m_allSuccessful = false;
};

}  // namespace CMDI
