// Script commands that ask the machine controller for a mode (CCmdMACChangeSystemMode, with
// up to 9 repetitions 200 ms apart after a refusal), for a return to the previous mode, wait
// for a mode or for leaving a set of modes, copy into a session variable whether the mode is
// one of a set, and ask whether a subsystem is registered. Each learns the current mode from
// CMsgMACSystemModeChanged::getCurrentSystemMode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "serialisation/SERI/Serialize.h"
#include "system/SYMI/CRunModeFilter.h"

namespace MACI {

// The filter of a run-mode list and a sub-mode list (see CRunModeFilter), and whether it holds
// the mode: its run mode in the one and its sub mode in the other.
SYMI::CRunModeFilter modeFilter(const std::string& runModes, const std::string& subModes);
bool inModeFilter(const SYMI::CRunModeFilter& filter, std::int32_t runMode, std::int32_t subMode);

// What a mode receiver tells its command.
class IModeAnswerCB {
public:
    virtual ~IModeAnswerCB() = default;
    virtual void onModeChanged(std::int32_t runMode, std::int32_t subMode) = 0;
    virtual void onModeRefused(std::int32_t, std::int32_t) {}
};

// The receiver of a mode command: the mode answers (and, when asked, the refusals), handed to
// its command on the thread that built it. Built unsubscribed (MSGI::makeSubscribed).
class CModeReceiver : public CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver,
                      public CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetReceiver {
public:
    // A null command is a failed check.
    CModeReceiver(IModeAnswerCB* command, bool refusals);
    // To the answers, and to the refusals when asked for them.
    void subscribe();
    void receive(const CMsgMACSystemModeChanged& message) override;
    void receive(const CMsgMACRequestedSystemModeNotSet& message) override;

private:
    IModeAnswerCB* m_command;
    bool m_refusals;
};

// The base of the mode commands: the receiver, made at the first listen and kept with the
// command.
class CModeCmd : public CMDI::ICmd, public IModeAnswerCB {
public:
    ~CModeCmd() override;

protected:
    // Makes the receiver when there is none.
    void listen(bool refusals);
    bool isListening() const { return m_receiver != nullptr; }
    // Deletes the receiver.
    void stopListening();

private:
    std::unique_ptr<CModeReceiver> m_receiver;
};

class CCmdMACChangeSystemMode : public CMDI::TCmd<CCmdMACChangeSystemMode, CModeCmd> {
    QEL_COMMAND(CCmdMACChangeSystemMode);
    using CModeReceiver = MACI::CModeReceiver;

    static constexpr std::int32_t kRetryMs = 200;
    static constexpr std::int32_t kMaxTries = 10;

    CCmdMACChangeSystemMode() = default;
    // The names of the two numbers; 9 and 170 give empty names (the current mode).
    CCmdMACChangeSystemMode(std::int32_t runMode, std::int32_t subMode);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onTimeout() override;
    void onModeChanged(std::int32_t runMode, std::int32_t subMode) override;
    void onModeRefused(std::int32_t runMode, std::int32_t subMode) override;

private:
    // The target from the names, starting from the current mode; false (traced) when a name
    // names no mode.
    bool resolve(std::int32_t& runMode, std::int32_t& subMode) const;

    std::string m_runMode;
    std::string m_subMode;
    std::int32_t m_retries = 0;
    CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender m_sender;
};

// The shape of the two previous-mode commands: sends the request; the next mode change ends
// the command successful, a refused return (9, 170) ends it failed.
template <class Self, class Request>
class TPreviousModeCmd : public CMDI::TCmd<Self, CModeCmd> {
public:
    void serialize(SERI::ISerContext&) override {}
    void execute() override
    {
        this->listen(true);
        m_sender.send();
    }
    void onModeChanged(std::int32_t, std::int32_t) override
    {
        if (this->isRunning()) this->notifySuccessful();
    }
    void onModeRefused(std::int32_t runMode, std::int32_t subMode) override
    {
        if (this->isRunning() && runMode == CMsgMACSystemModeChanged::kNoRunMode &&
            subMode == CMsgMACSystemModeChanged::kNoSubMode) {
            this->notifyFailed();
        }
    }

private:
    MSGI::TMsgSender<Request> m_sender;
};

class CCmdMACChangeToPreviousSystemMode
    : public TPreviousModeCmd<CCmdMACChangeToPreviousSystemMode, CMsgMACChangeToPreviousSystemMode> {
    QEL_COMMAND(CCmdMACChangeToPreviousSystemMode);
    using CModeReceiver = MACI::CModeReceiver;
};

class CCmdMACUnlockAndChangeToPreviousSystemMode
    : public TPreviousModeCmd<CCmdMACUnlockAndChangeToPreviousSystemMode, CMsgMACUnlockAndChangeToPreviousSystemMode> {
    QEL_COMMAND(CCmdMACUnlockAndChangeToPreviousSystemMode);
    using CModeReceiver = MACI::CModeReceiver;
};

// The base of the commands with a run-mode filter from "RunMode" and "SubMode".
class CModeFilterCmd : public CModeCmd {
protected:
    void doPrepare() override;
    bool inFilter(std::int32_t runMode, std::int32_t subMode) const;

    std::string m_runMode;
    std::string m_subMode;
    SYMI::CRunModeFilter m_filter;
};

// Waits until the mode is in the filter (Not: out of it), by the TimeoutMs rule.
template <class Self, bool Not>
class TCheckModeCmd : public CMDI::TCmd<Self, CModeFilterCmd> {
public:
    using CModeReceiver = MACI::CModeReceiver;

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
        SERI::stream(c, "RunMode", this->m_runMode);
        SERI::stream(c, "SubMode", this->m_subMode);
    }
    void execute() override
    {
        std::int32_t runMode = 0, subMode = 0;
        CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
        if (holds(runMode, subMode)) {
            this->notifySuccessful();
        } else if (m_timeoutMs == 0) {
            this->notifyFailed();
        } else {
            this->listen(false);
            if (m_timeoutMs > 0) this->startTimeout(m_timeoutMs);
        }
    }
    void onTimeout() override { this->notifyFailed(); }
    void onModeChanged(std::int32_t runMode, std::int32_t subMode) override
    {
        if (this->isRunning() && holds(runMode, subMode)) this->notifySuccessful();
    }

private:
    bool holds(std::int32_t runMode, std::int32_t subMode) const { return this->inFilter(runMode, subMode) != Not; }

    std::int32_t m_timeoutMs = 0;
};

class CCmdMACCheckSystemMode : public TCheckModeCmd<CCmdMACCheckSystemMode, false> {
    QEL_COMMAND(CCmdMACCheckSystemMode);
};

class CCmdMACCheckNotSystemMode : public TCheckModeCmd<CCmdMACCheckNotSystemMode, true> {
    QEL_COMMAND(CCmdMACCheckNotSystemMode);
};

// Writes 1.0 into "Variable" when the mode is in the filter, else 0.0; with "Permanent" also
// after every later mode change, until terminate.
class CCmdMACCheckSystemModeToVariable : public CMDI::TCmd<CCmdMACCheckSystemModeToVariable, CModeFilterCmd> {
    QEL_COMMAND(CCmdMACCheckSystemModeToVariable);
    using CModeReceiver = MACI::CModeReceiver;

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onModeChanged(std::int32_t runMode, std::int32_t subMode) override;
    void onTimeout() override { notifyFailed(); }

protected:
    void doTerminate() override { stopListening(); }

private:
    void store(std::int32_t runMode, std::int32_t subMode);

    std::string m_variable;
    bool m_permanent = false;
};

// Successful when the system manager knows a subsystem of the short name "Name".
class CCmdMACCheckSubSystemRegistered : public CMDI::TCmd<CCmdMACCheckSubSystemRegistered> {
    QEL_COMMAND(CCmdMACCheckSubSystemRegistered);

    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Name", m_name); }
    void execute() override;

private:
    std::string m_name;
};

}  // namespace MACI
