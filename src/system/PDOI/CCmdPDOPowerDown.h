// Script command: arms "Commands" to run once when the supply fails. Executing it registers
// the command with the power-down observer at "Priority" (1 by default; 0 is called first);
// it then runs until the power fails, when it runs "Commands" and ends with their outcome
// (successfully at once without them), or until it is terminated, which unregisters it.
// Without a power-down manager it waits for ever.
#pragma once

#include <cstdint>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CommandClass.h"
#include "system/PDOI/IPowerDownCB.h"

namespace PDOI {

class IPowerDownObserver;

class CCmdPDOPowerDown : public CMDI::TCmd<CCmdPDOPowerDown, CMDI::CCmdContainer>, public IPowerDownCB {
    QEL_COMMAND(CCmdPDOPowerDown);

    CCmdPDOPowerDown() = default;
    explicit CCmdPDOPowerDown(std::uint32_t priority) : m_priority(priority) {}
    // Leaves the observer when still registered, so that no power down reaches a deleted
    // command; deletes "Commands".
    ~CCmdPDOPowerDown() override;

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

    std::uint32_t getPriority() override { return m_priority; }
    // The session's thread, or null.
    OXF::OMThread* getThread() override { return CCmdContainer::getThread(); }
    void onPowerDown() override;

protected:
    std::vector<CMDI::ICmd*> getNestedCommands() override { return present({m_commands}); }
    void nestedEnded(bool successful) override { notify(successful); }
    void doTerminate() override;

private:
    // The installed manager's observer; a manager without one is a failed check.
    static IPowerDownObserver* observer(bool mustExist);

    std::uint32_t m_priority = 1;
    CMDI::ICmd* m_commands = nullptr;
    bool m_registered = false;
};

}  // namespace PDOI
