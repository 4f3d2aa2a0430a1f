// The UI manager's check of its open steps: every step that the manager hands the UI with a
// token goes out under a token of the watch, chained to the system's. While a copy of it is
// still held (a UI thing has not confirmed), the watch, checking every second (of the message
// timers' time), reports the step once at Warning on "UICW6" when it has been open for longer
// than kLimitMs ("UIC: the initialise step is still not confirmed after 5000 ms"), and again
// when it is confirmed at last. A step confirms or fails its system token as the UI's token
// does.
//
// Made on the thread whose timer checks (the window thread); watch may be called on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "messaging/MSGI/CMsgTimer.h"
#include "system/SYMI/CConfirmationToken.h"

namespace UICZorva {

class CUIStepWatch : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kLimitMs = 5000;
    static constexpr std::uint32_t kCheckMs = 1000;

    CUIStepWatch();
    ~CUIStepWatch() override;

    // The token the step's work gets instead of the system's.
    SYMI::CConfirmationTokenPtr watch(const char* step, SYMI::CConfirmationTokenPtr token);
    // Steps still open.
    std::size_t openSteps();

    void receive(const MSGI::CMsgTimer& tick) override;

private:
    class CWatchedStep;
};

}  // namespace UICZorva
