// Script commands that move the main shaft and check the drive: a move that waits for its end
// (CCmdUMSMoveToWindow), a move split into its start and a later check of its result through
// the session's drive context (CCmdUMSStartMoveToWindow, CCmdUMSCheckResult), a wait for a
// drive state (CCmdUMSCheckDriveState), and a window's speed limit (CCmdUMSPositionSetMaxSpeed).
// A TimeoutMs of 0 gives the moves 10 ms (and the attribute keeps 10).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/MessageCommands.h"
#include "commands/CMDI/TContextCmd.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "interfaces/UMSI/WindowLimitMessages.h"

namespace UMSI {

// Told of each result of the move the drive context awaits.
class IUMSCmdContextCB {
public:
    virtual ~IUMSCmdContextCB();
    virtual void onResult(std::int32_t state, std::int32_t reason) = 0;
};

// The drive context of one script session: sends its moves and keeps the last result of the
// one it sent last. Made on the session's thread by the first command that needs it.
class CUMSCmdContext : public CMDI::TCallbackContext<IUMSCmdContextCB>,
                       public CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender,
                       public CMsgUMSResult::CMsgUMSResultReceiver {
public:
    // Unsubscribed (CCmdSession::getContext subscribes it).
    CUMSCmdContext() : CMsgUMSResult::CMsgUMSResultReceiver(NotSubscribed{}) {}

    // The move's serial number, now the awaited request.
    std::uint32_t moveToWindow(const std::string& windowName, bool softStop, std::int32_t direction,
                               std::uint32_t rotations, std::uint32_t speed);
    // The State of the last result of the awaited request; none before one.
    std::optional<std::int32_t> getLastState() const { return m_state; }
    std::uint32_t getLeft() const { return m_left; }

    void receive(const CMsgUMSResult& result) override;

private:
    std::uint32_t m_awaited = 0;
    std::uint32_t m_left = 0;
    std::optional<std::int32_t> m_reason;
    std::optional<std::int32_t> m_state;
};

// The attributes of a move into a window, and its TimeoutMs, in their order.
class CMoveAttributes {
protected:
    void serializeMove(SERI::ISerContext& c, std::int32_t& timeoutMs);

    // A move waits 10 ms for TimeoutMs 0, and the attribute keeps 10.
    static constexpr std::int32_t kZeroTimeoutMs = 10;

    std::string m_windowName;
    bool m_softStop = false;
    std::int32_t m_direction = 0;
    std::uint32_t m_rotations = 0;
    std::uint32_t m_speed = 0;
};

class CCmdUMSMoveToWindow
    : public CMDI::TCmd<CCmdUMSMoveToWindow, CMDI::TSendAndWaitCmd<CMsgUMSMoveToWindow, CMsgUMSResult>>,
      public CMoveAttributes {
    QEL_COMMAND(CCmdUMSMoveToWindow);

    void serialize(SERI::ISerContext& c) override;

private:
    std::uint32_t sendRequest(Sender& sender) override;
    EVerdict judge(const CMsgUMSResult& result, std::uint32_t request) override;
    std::int32_t zeroTimeoutMs() override;
};

// A command that hears of results through the session's drive context.
class CUMSContextCmd : public CMDI::TContextCmd<CUMSCmdContext, IUMSCmdContextCB> {
protected:
    std::int32_t m_timeoutMs = 0;
};

// Starts a move through the drive context and succeeds once the drive reports it started (or
// reached). The window "QEL_SSU_SLIDER_POS" moves without a window at the speed the slider
// (parameter 156, 0 to 100) gives between 100 and Speed.
class CCmdUMSStartMoveToWindow : public CMDI::TCmd<CCmdUMSStartMoveToWindow, CUMSContextCmd>, public CMoveAttributes {
    QEL_COMMAND(CCmdUMSStartMoveToWindow);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onResult(std::int32_t state, std::int32_t reason) override;

    static constexpr const char* kSliderWindow = "QEL_SSU_SLIDER_POS";
    static constexpr std::int32_t kSliderParameter = 156;
    // 100 + (speed - 100) * slider / 100, truncating.
    static std::uint32_t sliderSpeed(std::uint32_t speed, std::int32_t slider);
};

// Waits until the drive context's move has the Result state; a started move's intermediate
// state 1 is not an end when another is awaited.
class CCmdUMSCheckResult : public CMDI::TCmd<CCmdUMSCheckResult, CUMSContextCmd> {
    QEL_COMMAND(CCmdUMSCheckResult);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onResult(std::int32_t state, std::int32_t reason) override;

private:
    std::int32_t m_result = 0;
};

class CCmdUMSCheckDriveState : public CMDI::TCmd<CCmdUMSCheckDriveState, CMDI::TMessageWaitCmd<CMsgUMSDriveState>> {
    QEL_COMMAND(CCmdUMSCheckDriveState);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
        SERI::stream(c, "State", m_state);
    }

private:
    bool isFulfilled() override { return CMsgUMSDriveState::getLastState() == m_state; }
    bool matches(const CMsgUMSDriveState& message) override { return message.getState() == m_state; }

    std::int32_t m_state = 0;
};

// Limits the speed in the window to MaxSpeed (a session variable of that name, else the
// number the text begins with). The drive watches the window from the first run until
// terminate.
class CCmdUMSPositionSetMaxSpeed : public CMDI::TCmd<CCmdUMSPositionSetMaxSpeed>,
                                   public CMsgUMSPositionSetMaxSpeed::CMsgUMSPositionSetMaxSpeedSender {
    QEL_COMMAND(CCmdUMSPositionSetMaxSpeed);

    ~CCmdUMSPositionSetMaxSpeed() override;
    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void doTerminate() override;

private:
    class CWatch : public CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
    public:
        void receive(const CMsgUMSPositionWindowReached&) override {}
    };

    std::string m_windowName;
    std::string m_maxSpeed;
    bool m_useBrake = false;
    bool m_permanent = false;
    std::unique_ptr<CWatch> m_watch;
};

}  // namespace UMSI
