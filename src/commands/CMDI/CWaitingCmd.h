// The shape of a waiting check (see CommandClass.h): a command that succeeds once a state
// holds. execute succeeds at once when isFulfilled; fails at once when TimeoutMs is 0 (unless
// the class's zeroTimeoutMs policy waits for 0: that long when positive, without limit when
// negative); else startWaiting, with a time-out of TimeoutMs when it is positive (negative
// waits without limit). The class calls fulfilled when what it waits for arrives; the time-out fails the
// command; both, and terminate, call stopWaiting.
#pragma once

#include <cstdint>

#include "commands/CMDI/ICmd.h"

namespace CMDI {

class CWaitingCmd : public ICmd {
protected:
    // Whether the state holds now.
    virtual bool isFulfilled() = 0;
    virtual void startWaiting() = 0;
    virtual void stopWaiting() = 0;
    // The awaited state arrived: ends the wait successfully (nothing unless the command runs).
    void fulfilled();
    // The wait for TimeoutMs 0: none (the command fails at once) unless the class says so.
    virtual std::int32_t zeroTimeoutMs() { return 0; }

    void execute() override;
    void onTimeout() override;
    void doTerminate() override;

    // The attribute "TimeoutMs", declared by the class's serialize.
    std::int32_t m_timeoutMs = 0;
};

}  // namespace CMDI
