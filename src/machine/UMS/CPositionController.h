// Carries out the moves of the main shaft (CMsgUMSMoveToWindow): "STOP" stops it, "" runs it
// on at the speed (Rotations is then the drive's ramp step), a window name runs it until it
// stands in that window after the given window passes (Rotations; Direction 0 lets the
// controller choose the shorter way and counts one pass more). Every request is answered with
// CMsgUMSResult under its serial number: State 1 when the move starts, 0 when it ended (Reason
// 5 with SoftStop), -1 Reason 3 when a newer request replaced it, -1 Reason 7 for a window the
// encoder does not define. While it drives toward a window it reports CMsgUMSDriveState 1,
// and 0 once it stops.
//
// For now without start gates, speed limits and observers: a move starts at once, and a shaft
// that reaches its window stops there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/OXF/OMReactive.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "machine/UMS/CWindowCB.h"
#include "system/SYMI/CConfirmationToken.h"

namespace UMS {

class CDrive;

class CPositionController : public OXF::OMReactive,
                            public CWindowCB,
                            public UMSI::CMsgUMSResult::CMsgUMSResultSender,
                            public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver,
                            public UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender {
public:
    enum State { kRoot, kWaitForCommand, kMoving, kWaitForWindowReached };
    enum Event : std::int16_t { toUMSreceivedNewCommand = 31007, toUMSwindowReached = 31008 };
    static constexpr const char* kStop = "STOP";
    static constexpr std::int32_t kContinuous = 2147483647;
    static constexpr std::int32_t kUnknownWindowReason = 7;

    struct CCommand {
        std::int32_t direction = 0;
        std::int32_t id = 0;
        std::int32_t ramp = 0;
        std::int32_t speed = 0;
        std::int32_t rotations = 0;
        bool softStop = false;
        std::string windowName;
    };

    // On its thread; takes moves once subscribed (MSGI::makeSubscribed).
    explicit CPositionController(OXF::OMThread* thread);
    ~CPositionController() override;

    void subscribe() { UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver::subscribe(); }
    void setDrive(CDrive* drive) { m_drive = drive; }
    void initialize(SYMI::CConfirmationTokenPtr token);
    bool startBehavior() override;
    // Ends the current move as a stop.
    void onFatalError();
    bool isIn(State state) const;
    const CCommand& getCommand() const { return m_current; }

    void receive(const UMSI::CMsgUMSMoveToWindow& message) override;
    void onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t windowTimeUs,
                  UMSI::CWindow2ReceiverList* targets) override;

    void entryAction(int state);
    void exitAction(int state);
    int defaultTransition(int state);
    int takeEventIn(int state);
    using OXF::OMReactive::getThread;

private:
    struct CStates;
    enum Evaluation { kNoMove, kMove, kUnknownWindow };

    Evaluation evaluateCommand();
    std::int32_t computeDirection();
    void applySpeed();
    void stopMove();
    void abortForNewCommand();
    void releaseTarget();
    // The first start of a request while waiting: true when the shaft moves.
    bool startCommand();
    // A request while moving, which replaces the current one.
    Evaluation takeNewCommandWhileMoving();
    void answer(const CCommand& command, std::int32_t state, std::int32_t reason);
    void answerEnded();
    // Back to waiting, with the shaft stopped; answerEnd answers the current request's end.
    void leaveMoving(bool answerEnd);

    CCommand m_current;
    CCommand m_new;
    std::int32_t m_directionSign = 1;
    CManager2Encoder* m_target = nullptr;
    CDrive* m_drive = nullptr;
    std::unique_ptr<CStates> m_states;
};

}  // namespace UMS
