// Script commands that follow the main shaft's windows: wait for an edge
// (CCmdUMSPositionWindowReached), write a window's in-window flag into a session variable
// (CCmdUMSWindowStateToVariable, and CCmdUMSWindowStateInModeToVariable, which follows the
// window only in the listed system modes), and watch windows through the session's window
// context and wait on any of them (CCmdUMSContextWindowRegister, CCmdUMSContextWindowReached).
// Each watches through a window receiver made at its first run on the session's thread, so a
// watcher after the first learns the window's last state at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/TContextCmd.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "system/SYMI/CRunModeFilter.h"

namespace UMSI {

// A window receiver that hands each notification to a handler of its owner.
template <class Owner>
class TWindowWatch : public CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    using Handler = void (Owner::*)(const CMsgUMSPositionWindowReached&);
    TWindowWatch(Owner& owner, Handler handler) : m_owner(owner), m_handler(handler) {}
    void receive(const CMsgUMSPositionWindowReached& message) override { (m_owner.*m_handler)(message); }

private:
    Owner& m_owner;
    Handler m_handler;
};

class CCmdUMSPositionWindowReached : public CMDI::TCmd<CCmdUMSPositionWindowReached> {
    QEL_COMMAND(CCmdUMSPositionWindowReached);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onTimeout() override;

private:
    using CPositionWindowReachedReceiver = TWindowWatch<CCmdUMSPositionWindowReached>;
    void onWindow(const CMsgUMSPositionWindowReached& message);
    void finish(bool successful);

    std::string m_windowName;
    bool m_inWindow = false;
    std::int32_t m_direction = 0;
    std::int32_t m_timeoutMs = 0;
    std::unique_ptr<CPositionWindowReachedReceiver> m_watch;
};

class CCmdUMSWindowStateToVariable : public CMDI::TCmd<CCmdUMSWindowStateToVariable> {
    QEL_COMMAND(CCmdUMSWindowStateToVariable);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void doTerminate() override;

private:
    using CPositionWindowReachedReceiver = TWindowWatch<CCmdUMSWindowStateToVariable>;
    void onWindow(const CMsgUMSPositionWindowReached& message);

    std::string m_windowName;
    std::string m_variable;
    bool m_updatePermanently = false;
    std::unique_ptr<CPositionWindowReachedReceiver> m_watch;
};

class CCmdUMSWindowStateInModeToVariable : public CMDI::TCmd<CCmdUMSWindowStateInModeToVariable> {
    QEL_COMMAND(CCmdUMSWindowStateInModeToVariable);

    void serialize(SERI::ISerContext& c) override;
    void doReset() override;
    void execute() override;
    void doTerminate() override;

private:
    using CPositionWindowReachedReceiver = TWindowWatch<CCmdUMSWindowStateInModeToVariable>;
    class CModeReceiver : public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver {
    public:
        explicit CModeReceiver(CCmdUMSWindowStateInModeToVariable& command)
            : MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver(NotSubscribed{}), m_command(command)
        {
        }
        void receive(const MACI::CMsgMACSystemModeChanged& message) override { m_command.onMode(message); }

    private:
        CCmdUMSWindowStateInModeToVariable& m_command;
    };

    void onWindow(const CMsgUMSPositionWindowReached& message);
    void onMode(const MACI::CMsgMACSystemModeChanged& message);
    bool inListedMode(std::int32_t runMode, std::int32_t subMode) const;
    void follow(bool follow);

    std::string m_windowName;
    std::string m_variable;
    std::string m_runMode;
    std::string m_subMode;
    SYMI::CRunModeFilter m_filter;
    bool m_registered = false;
    std::unique_ptr<CPositionWindowReachedReceiver> m_watch;
    std::unique_ptr<CModeReceiver> m_modes;
};

// Told of each notification of the windows the session's window context watches.
class IUMSCmdWindowContextCB {
public:
    virtual ~IUMSCmdWindowContextCB();
    virtual void onWindowReached(bool inWindow) = 0;
};

// The window context of one script session: watches the windows its commands name.
class CUMSCmdWindowContext : public CMDI::TCallbackContext<IUMSCmdWindowContextCB>,
                             public CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    void registerWindow(const std::string& windowName, bool add);
    void receive(const CMsgUMSPositionWindowReached& message) override;
};

class CCmdUMSContextWindowRegister : public CMDI::TCmd<CCmdUMSContextWindowRegister> {
    QEL_COMMAND(CCmdUMSContextWindowRegister);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;

private:
    std::string m_windowName;
    bool m_register = false;
};

// Waits for the next notification of any window of the context with the InWindow flag; a
// TimeoutMs of 0 or less waits without limit.
class CCmdUMSContextWindowReached
    : public CMDI::TCmd<CCmdUMSContextWindowReached, CMDI::TContextCmd<CUMSCmdWindowContext, IUMSCmdWindowContextCB>> {
    QEL_COMMAND(CCmdUMSContextWindowReached);

    void serialize(SERI::ISerContext& c) override;
    void execute() override;
    void onWindowReached(bool inWindow) override;

private:
    bool m_inWindow = false;
    std::int32_t m_timeoutMs = 0;
};

}  // namespace UMSI
