// Script commands that take part in the machine controller's mode changes and in the start-up
// steps through the confirmation tokens that CMsgMACPrepareModeChange and
// CMsgMACSystemDoCalibrate carry: a token reference a command keeps holds its step back,
// dropping it confirms the step (when it was the last), failing it is a fatal error of the step
// for the system manager. A message made from text carries no token; there is nothing to hold.
//
// - CCmdMACLockSystemMode: runs "NestedCommands" with mode changes locked; with
//   "BackToPreviousMode" it then unlocks and returns to the previous mode.
// - CCmdMACDelayModeChange: holds back any mode change announced while "NestedCommands" run
//   (TimeoutMs 0 refuses it at once; a time-out refuses it later).
// - CCmdMACPrepareModeChange: waits for the announcement of a change into (or, with
//   "NotSystemMode", out of) given modes and runs "NestedCommands" before it may proceed.
// - CCmdMACWaitSystemDoCalibrate: waits for the (post-)calibration step and keeps it open for
//   the rest of the script; the step fails when the script fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/TCmdReceiver.h"
#include "interfaces/MACI/ModeCommands.h"
#include "interfaces/MACI/ModeStepMessages.h"
#include "system/SYMI/CRunModeFilter.h"

namespace MACI {

class CCmdMACLockSystemMode : public CMDI::TCmd<CCmdMACLockSystemMode, CMDI::CCmdContainer>, public IModeAnswerCB {
    QEL_COMMAND(CCmdMACLockSystemMode);

    // A command deleted while its lock is on gives the lock back.
    ~CCmdMACLockSystemMode() override;
    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onModeChanged(std::int32_t runMode, std::int32_t subMode) override;
    void onModeRefused(std::int32_t runMode, std::int32_t subMode) override;

protected:
    std::vector<CMDI::ICmd*> getNestedCommands() override { return present({m_nested}); }
    void nestedEnded(bool successful) override;
    // A run stopped while its lock is on gives the lock back.
    void doTerminate() override;

private:
    void unlock();

    bool m_backToPreviousMode = false;
    CMDI::ICmd* m_nested = nullptr;
    bool m_locked = false;
    bool m_returning = false;
    CMsgMACLockSystemMode::CMsgMACLockSystemModeSender m_lockSender;
    CMsgMACUnlockAndChangeToPreviousSystemMode::CMsgMACUnlockAndChangeToPreviousSystemModeSender m_returnSender;
    std::unique_ptr<CModeReceiver> m_receiver;
};

// The base of the commands that hold an announced mode change back with its token while their
// nested command runs: the nested command, the held token (dropped when the command is
// deleted) and the receiver of the announcements, made at the first listen.
class CModeChangeHoldCmd : public CMDI::CCmdContainer {
public:
    ~CModeChangeHoldCmd() override;

protected:
    // An announcement while the command runs.
    virtual void onAnnouncement(const CMsgMACPrepareModeChange& message) = 0;
    void listen() { m_announcements.subscribe(); }
    std::vector<CMDI::ICmd*> getNestedCommands() override { return present({m_nested}); }
    // Drops the held token (failed first when asked) and ends the command.
    void finish(bool successful, bool refuse);

    std::int32_t m_timeoutMs = 0;
    CMDI::ICmd* m_nested = nullptr;
    SYMI::CConfirmationTokenPtr m_held;

private:
    void onPrepare(const CMsgMACPrepareModeChange& message)
    {
        if (isRunning()) onAnnouncement(message);
    }

    CMDI::TCmdReceiver<CMsgMACPrepareModeChange, CModeChangeHoldCmd> m_announcements{*this, &CModeChangeHoldCmd::onPrepare};
};

class CCmdMACDelayModeChange : public CMDI::TCmd<CCmdMACDelayModeChange, CModeChangeHoldCmd> {
    QEL_COMMAND(CCmdMACDelayModeChange);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onTimeout() override;

protected:
    void onAnnouncement(const CMsgMACPrepareModeChange& message) override;
    void nestedEnded(bool successful) override { finish(successful, !successful && m_refuseOnFail); }

private:
    bool m_refuseOnFail = false;
};

class CCmdMACPrepareModeChange : public CMDI::TCmd<CCmdMACPrepareModeChange, CModeChangeHoldCmd> {
    QEL_COMMAND(CCmdMACPrepareModeChange);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onTimeout() override;

protected:
    void onAnnouncement(const CMsgMACPrepareModeChange& message) override;
    void nestedEnded(bool successful) override;
    void doPrepare() override;

private:
    std::string m_runMode;
    std::string m_subMode;
    bool m_notSystemMode = false;
    SYMI::CRunModeFilter m_filter;
    bool m_nestedRunning = false;
};

// The receiver is made at the first execute (on the session's thread) and listens from then
// on for the command's whole life; a step that begins while the command does not run is not
// its step.
class CCmdMACWaitSystemDoCalibrate : public CMDI::TCmd<CCmdMACWaitSystemDoCalibrate> {
    QEL_COMMAND(CCmdMACWaitSystemDoCalibrate);

    // The calibration token of a session: failed when the script fails, released with the
    // session.
    class CCalibrateContext : public CMDI::ICmdContext {
    public:
        void hold(SYMI::CConfirmationTokenPtr token) { m_token = std::move(token); }
        void onSessionFailed() override;

    private:
        SYMI::CConfirmationTokenPtr m_token;
    };

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "PostCalibrate", m_postCalibrate); }
    void execute() override { m_steps.subscribe(); }

private:
    void onCalibrate(const CMsgMACSystemDoCalibrate& message);

    bool m_postCalibrate = false;
    CMDI::TCmdReceiver<CMsgMACSystemDoCalibrate, CCmdMACWaitSystemDoCalibrate> m_steps{
        *this, &CCmdMACWaitSystemDoCalibrate::onCalibrate};
};

}  // namespace MACI
