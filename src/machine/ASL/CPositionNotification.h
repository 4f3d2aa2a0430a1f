// Tells its callback when the needle enters or leaves its main-shaft window (the stitch
// regulation's "ASL_NeedlePositionUp", index 1). Window notices are taken at once on the
// drive's thread that sends them (direct delivery), not queued.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"

namespace ASL {

class IPositionNotificationCB;

class CPositionNotification : public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    static constexpr const char* kNeedleUpWindow = "ASL_NeedlePositionUp";

    CPositionNotification(IPositionNotificationCB* callback, std::uint16_t index, std::string windowName);

    bool init() { return true; }
    // Watches the window (minimum window time 0): on entering the stitch-regulator mode.
    void start();
    // Stops watching it: before a mode change and before termination.
    void stop();

    void receive(const UMSI::CMsgUMSPositionWindowReached& message) override;

private:
    IPositionNotificationCB* m_callback;
    std::uint16_t m_index;
    std::string m_windowName;
};

}  // namespace ASL
