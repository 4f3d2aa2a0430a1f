// A list of commands run one after the other; the root of every script. It succeeds when the
// last command succeeded (at once when the list is empty) and fails at the first failure,
// without starting the commands after it.
#pragma once

#include <vector>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdComposite : public TCmd<CCmdComposite, CCmdContainer> {
    QEL_COMMAND(CCmdComposite);

    CCmdComposite() = default;
    // Deletes the commands in list order.
    ~CCmdComposite() override;

    // Reading replaces the commands held before.
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;
    void execute() override;

    // Appends a command, which the composite owns; null, or a command already in the list,
    // is a failed check.
    void addCommand(ICmd* command);
    const std::vector<ICmd*>& getCommands() const { return m_commands; }

protected:
    std::vector<ICmd*> getNestedCommands() override { return m_commands; }
    void nestedEnded(bool successful) override;

private:
    void deleteCommands();

    std::vector<ICmd*> m_commands;
    ICmd* m_current = nullptr;
};

}  // namespace CMDI
