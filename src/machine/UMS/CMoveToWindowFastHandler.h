// Turns one fast move (CMsgUMSMoveToWindowFast) into two ordinary moves of the position
// controller: a continuous run at Speed (SoftStop, Rotations 0) that starts with the first
// report of the deceleration window, and, once the shaft has entered that window Rotations
// times (at least once), the move into the target window at DecelerationSpeed, sent again at
// every further entry while the request is held. The drive's results end the handling: State
// 0 of the final move, or State 0 or 1 of another client's move. A new fast request replaces
// the held one at any time. Lives on the main-drive manager's thread; made unsubscribed and
// subscribed once whole (MSGI::makeSubscribed).
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/DriveMoveMessages.h"

namespace UMS {

class CMoveToWindowFastHandler : public UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastReceiver,
                                 public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender,
                                 public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver,
                                 public UMSI::CMsgUMSResult::CMsgUMSResultReceiver {
public:
    CMoveToWindowFastHandler();
    ~CMoveToWindowFastHandler() override;

    // Takes fast requests; the results only while a run-up is under way.
    void subscribe();

    void receive(const UMSI::CMsgUMSMoveToWindowFast& request) override;
    void receive(const UMSI::CMsgUMSPositionWindowReached& report) override;
    void receive(const UMSI::CMsgUMSResult& result) override;

    bool isHolding() const { return m_request.get() != nullptr; }
    bool isRunUpStarted() const { return m_runUpStarted; }
    std::int32_t getEntriesToGo() const { return m_entriesToGo; }

private:
    // Sends a move with the request's direction and Rotations 0; keeps its number.
    void sendMove(const std::string& windowName, bool softStop, std::uint32_t speed);
    // Leaves the deceleration window and lets the request go.
    void end();

    MMU::CRcPtrConst<UMSI::CMsgUMSMoveToWindowFast> m_request;
    std::int32_t m_session = 0;
    // The last session of the request a newer one replaced.
    std::int32_t m_replacedSession = 0;
    std::int32_t m_entriesToGo = 0;
    bool m_runUpStarted = false;
};

}  // namespace UMS
