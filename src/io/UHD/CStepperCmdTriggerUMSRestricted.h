// The trigger of stepper commands that may only move while the main shaft is in a named
// position window. It follows the drive's reports on the window, fires a waiting command when
// the shaft enters it (and the drive is not positioning, drive state 1), asks the drive to
// keep the window open at least as long as the command's motion is calculated to take
// (CMsgUMSPositionSetMinWindowTime, UseBrake set; the trigger's own minimum is restored at
// cancel), and traces at Error a motion that goes on outside the window. The stored window
// time is at most 200000 µs. A new window (setWindow) takes over once no command uses the
// trigger. Window reports arrive on the thread that constructs the trigger: the runner's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/OSSI/IOSServiceMGR.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "io/UHD/IStepperCmd.h"

namespace UHD {

class CStepperCmdTriggerUMSRestricted : public IStepperCmdTrigger,
                                        public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    static constexpr std::int32_t kMaxWindowTimeUs = 200000;

    CStepperCmdTriggerUMSRestricted() = default;
    explicit CStepperCmdTriggerUMSRestricted(const std::string& window);

    void cancel() override;
    void onCmdFinished(IStepperCmd* command) override;
    std::int32_t getWindowTimeUs() override { return m_windowTimeUs; }
    bool canFire() override;
    void start(IStepperCmd* command, IStepperCmdTriggerCB* callback) override;

    void receive(const UMSI::CMsgUMSPositionWindowReached& report) override;

    void setWindow(const std::string& window);
    void setMinWindowTime(std::uint32_t minTimeUs);
    // Told true when a window report fires a command, false when a fired command finishes.
    void setNotifier(std::function<void(bool)> notifier) { m_notifier = std::move(notifier); }

    const std::string& getWindow() const { return m_window; }
    bool isFired() const { return m_fired; }
    bool isPending() const { return m_pendingCallback != nullptr; }

private:
    void fire();
    void sendMinimum(std::uint32_t minTimeUs);
    std::int32_t sinceFireUs() const;

    std::uint32_t m_minWindowTimeUs = 0;
    std::string m_window;
    bool m_fired = false;
    std::uint32_t m_requestedTimeUs = 0;
    bool m_inWindow = false;
    bool m_pendingInWindow = false;
    std::string m_pendingWindow;
    std::int32_t m_pendingWindowTimeUs = 0;
    OSSI::TimeStamp m_fireTime = 0;
    std::int32_t m_windowTimeUs = 0;
    std::function<void(bool)> m_notifier;
};

}  // namespace UHD
