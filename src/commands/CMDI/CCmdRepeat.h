// Runs one command a number of times: with "RepeatCount" N above 0 it runs N times and ends
// with the outcome of the last run; with 0 or below it repeats until it is terminated. With
// "AbortOnFailure" the first failure ends it as failed. Without a command it succeeds at once.
// The command is not reset between runs.
#pragma once

#include <cstdint>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdRepeat : public TCmd<CCmdRepeat, CCmdContainer> {
    QEL_COMMAND(CCmdRepeat);

    CCmdRepeat() = default;
    // Takes the command over; null is a failed check.
    CCmdRepeat(ICmd* command, std::int32_t repeatCount, bool abortOnFailure);
    ~CCmdRepeat() override;

    void serialize(SERI::ISerContext& context) override;
    bool traceAttributes() const override { return false; }
    void execute() override;

protected:
    std::vector<ICmd*> getNestedCommands() override { return present({m_command}); }
    void nestedEnded(bool successful) override;

private:

    std::int32_t m_repeatCount = 0;
    bool m_abortOnFailure = false;
    ICmd* m_command = nullptr;
    std::int32_t m_remaining = 0;
};

}  // namespace CMDI
