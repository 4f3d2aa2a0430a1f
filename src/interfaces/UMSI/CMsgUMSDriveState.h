// The main drive's state: 1 when it starts a move to a window, 0 when that move has ended.
// The class keeps the last state sent (0 before any), so any code can read it at once.
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"

namespace UMSI {

class CMsgUMSDriveState : public MSGI::TMessage<CMsgUMSDriveState> {
    QEL_MESSAGE(CMsgUMSDriveState);

    CMsgUMSDriveState() = default;
    explicit CMsgUMSDriveState(std::int32_t state) : m_state(state) {}

    std::int32_t getState() const { return m_state; }
    void serialize(SERI::ISerContext& context) override;

    // Keeps the state, then delivers as usual.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    // The state of the last message delivered (under the channel's lock).
    static std::int32_t getLastState();
    // For tests: back to 0.
    static void resetLastState();

private:
    std::int32_t m_state = 0;
};

}  // namespace UMSI
