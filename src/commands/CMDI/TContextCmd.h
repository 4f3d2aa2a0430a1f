// A session context that tells one command at a time of what it hears (TCallbackContext), and
// the base of the commands it tells (TContextCmd). Between them they keep one rule: the context
// holds at most one command, the last that began to listen, and a command stops listening when
// it finishes, is terminated or is deleted, so the context never calls a command that is gone.
//
//     class IFooCB {
//     public:
//         virtual ~IFooCB() = default;
//         virtual void onBar(std::int32_t bar) = 0;
//     };
//     class CFooContext : public CMDI::TCallbackContext<IFooCB>, public CMsgFooBar::CMsgFooBarReceiver {
//         void receive(const CMsgFooBar& m) override { if (IFooCB* cb = getCallback()) cb->onBar(m.getBar()); }
//     };
//     class CCmdFooWaitBar : public CMDI::TCmd<CCmdFooWaitBar, CMDI::TContextCmd<CFooContext, IFooCB>> {
//         void execute() override { listen(); }
//         void onBar(std::int32_t bar) override { if (isRunning() && bar == m_bar) finish(true); }
//     };
//
// The context is made on the session's thread by the first command that asks for it
// (CCmdSession::getContext) and lives as long as the session, which deletes it after the
// script's commands.
#pragma once

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/ICmd.h"

namespace CMDI {

template <class CB>
class TCallbackContext : public ICmdContext {
public:
    // The one command told; a new one replaces the old.
    void setCallback(CB* callback) { m_callback = callback; }
    // Forgets the callback when it is that one.
    void clearCallback(CB* callback)
    {
        if (m_callback == callback) m_callback = nullptr;
    }
    CB* getCallback() const { return m_callback; }

private:
    CB* m_callback = nullptr;
};

template <class Context, class CB, class Base = ICmd>
class TContextCmd : public Base, public CB {
public:
    using Base::Base;
    ~TContextCmd() override { stopListening(); }

protected:
    // The session's context, made when missing.
    Context& context()
    {
        if (m_context == nullptr) m_context = &this->getSession()->template getContext<Context>();
        return *m_context;
    }
    // From now on the context tells this command, until it stops listening.
    void listen() { context().setCallback(this); }
    void stopListening()
    {
        if (m_context != nullptr) m_context->clearCallback(this);
    }
    // Stops listening and ends the run.
    void finish(bool successful)
    {
        stopListening();
        if (successful) {
            this->notifySuccessful();
        } else {
            this->notifyFailed();
        }
    }
    void onTimeout() override { finish(false); }
    void doTerminate() override { stopListening(); }

private:
    Context* m_context = nullptr;
};

}  // namespace CMDI
