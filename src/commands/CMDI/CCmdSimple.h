// The commands without nested commands that give a script its structure: CCmdFail fails,
// CCmdWait waits "TimeoutMs" milliseconds (succeeds at once for 0, fails at once when
// negative), CCmdXXXYYY succeeds (its "MyArgument" has no effect).
#pragma once

#include <cstdint>

#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdFail : public TCmd<CCmdFail> {
    QEL_COMMAND(CCmdFail);

    void serialize(SERI::ISerContext&) override {}
    void execute() override { notifyFailed(); }
};

class CCmdWait : public TCmd<CCmdWait> {
    QEL_COMMAND(CCmdWait);

    CCmdWait() = default;
    // Milliseconds above 0 (a failed check otherwise).
    explicit CCmdWait(std::int32_t timeoutMs);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void onTimeout() override { notifySuccessful(); }

private:
    std::int32_t m_timeoutMs = 1;
};

class CCmdXXXYYY : public TCmd<CCmdXXXYYY> {
    QEL_COMMAND(CCmdXXXYYY);

    CCmdXXXYYY() = default;
    explicit CCmdXXXYYY(std::int32_t argument) : m_argument(argument) {}

    void serialize(SERI::ISerContext& context) override;
    void execute() override { notifySuccessful(); }

private:
    std::int32_t m_argument = 1;
};

}  // namespace CMDI
