// Script commands in the start arbitration of the main drive: confirm the drive's next start,
// optionally after a nested command (CCmdUMSBeforeStart); hold any start until a nested command
// has ended (CCmdUMSDelayStart); disable the start for the session (CCmdUMSDisableStart); wait
// until the start is disabled or enabled (CCmdUMSCheckDriveDisable); and disable it, wait for
// the drive to stand and run a nested command (CCmdUMSLockDrive).
//
// Every end that is not a success denies a held start and leaves the arbitration, terminates a
// nested command that still runs and clears a lock; the wait for the drive's answer to a
// disable is limited (kDriveAnswerMs unless TimeoutMs gives a limit), so a missing drive
// fails the command.
#pragma once

#include <cstdint>
#include <memory>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/MessageCommands.h"
#include "commands/CMDI/TCmdReceiver.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/DisableStartMessages.h"

namespace UMSI {

// How long a command waits for the drive's answer to its disable.
constexpr std::int32_t kDriveAnswerMs = 1000;

// A command with one nested command that takes part in the before-start confirmation.
class CBeforeStartCmd : public CMDI::CCmdContainer {
protected:
    ~CBeforeStartCmd() override;

    // A start request reached the command (on the session's thread).
    virtual void requested() = 0;

    std::vector<ICmd*> getNestedCommands() override { return present({m_nested}); }
    // The nested command's end confirms or denies the held start, and is the outcome.
    void nestedEnded(bool successful) override;
    void connect();
    // Confirms, or denies, the held start and leaves.
    void confirmAndLeave();
    void denyAndLeave();
    // Denies, leaves, stops the nested command and fails.
    void giveUp();
    void onTimeout() override { giveUp(); }
    void doTerminate() override;

    std::int32_t m_timeoutMs = 0;
    ICmd* m_nested = nullptr;

private:
    class CParty : public CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver {
    public:
        explicit CParty(CBeforeStartCmd& command) : m_command(command) {}
        void receive(const CMsgUMSImmediatelyBeforeStart&) override { m_command.requested(); }

    private:
        CBeforeStartCmd& m_command;
    };

    std::unique_ptr<CParty> m_party;
};

class CCmdUMSBeforeStart : public CMDI::TCmd<CCmdUMSBeforeStart, CBeforeStartCmd> {
    QEL_COMMAND(CCmdUMSBeforeStart);

    void serialize(SERI::ISerContext& c) override;
    bool traceAttributes() const override { return false; }
    void execute() override;

private:
    void requested() override;
};

class CCmdUMSDelayStart : public CMDI::TCmd<CCmdUMSDelayStart, CBeforeStartCmd> {
    QEL_COMMAND(CCmdUMSDelayStart);

    void serialize(SERI::ISerContext& c) override;
    bool traceAttributes() const override { return false; }
    void execute() override;

private:
    void requested() override;
};

// Disables (Disable true, successful when the drive had not been started) or clears the start
// for the whole session: its commands are one party. The session's party clears its disable
// when the session ends.
class CCmdUMSDisableStart : public CMDI::TCmd<CCmdUMSDisableStart> {
    QEL_COMMAND(CCmdUMSDisableStart);

    class CUMSDisableStartContext : public CMDI::ICmdContext, public CMsgUMSDisableStart::CMsgUMSDisableStartSender {
    public:
        ~CUMSDisableStartContext() override;
        // The message's serial number.
        std::uint32_t disableStart(bool set);

    private:
        bool m_disabled = false;
    };

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Disable", m_disable); }
    void execute() override;
    void onTimeout() override;
    void doTerminate() override { m_results.unsubscribe(); }

private:
    void onResult(const CMsgUMSDisableStartResult& result);

    bool m_disable = false;
    std::uint32_t m_request = 0;
    CMDI::TCmdReceiver<CMsgUMSDisableStartResult, CCmdUMSDisableStart> m_results{*this, &CCmdUMSDisableStart::onResult};
};

class CCmdUMSCheckDriveDisable
    : public CMDI::TCmd<CCmdUMSCheckDriveDisable, CMDI::TMessageWaitCmd<CMsgUMSDisableStart>> {
    QEL_COMMAND(CCmdUMSCheckDriveDisable);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
        SERI::stream(c, "Set", m_set);
    }

private:
    bool isFulfilled() override { return CMsgUMSDisableStart::isStartDisabled() == m_set; }
    bool matches(const CMsgUMSDisableStart& message) override { return message.getSet() == m_set; }

    bool m_set = false;
};

// A party of its own: disables the start, waits until the drive stands (at most TimeoutMs when
// positive), runs NestedCommands and enables the start again. Without NestedCommands it holds
// the lock until terminated.
class CCmdUMSLockDrive : public CMDI::TCmd<CCmdUMSLockDrive, CMDI::CCmdContainer>,
                         public CMsgUMSDisableStart::CMsgUMSDisableStartSender {
    QEL_COMMAND(CCmdUMSLockDrive);

    ~CCmdUMSLockDrive() override;
    void serialize(SERI::ISerContext& c) override;
    bool traceAttributes() const override { return false; }
    void execute() override;
    void onTimeout() override;
    void doTerminate() override;

protected:
    std::vector<ICmd*> getNestedCommands() override { return present({m_nested}); }
    void nestedEnded(bool successful) override;

private:
    void onResult(const CMsgUMSDisableStartResult& result);
    void onDriveState(const CMsgUMSDriveState& state);
    void startNested();
    void endLock();

    std::int32_t m_timeoutMs = 0;
    ICmd* m_nested = nullptr;
    std::uint32_t m_request = 0;
    bool m_locked = false;
    bool m_nestedStarted = false;
    bool m_answered = false;
    CMDI::TCmdReceiver<CMsgUMSDisableStartResult, CCmdUMSLockDrive> m_results{*this, &CCmdUMSLockDrive::onResult};
    CMDI::TCmdReceiver<CMsgUMSDriveState, CCmdUMSLockDrive> m_states{*this, &CCmdUMSLockDrive::onDriveState};
};

}  // namespace UMSI
