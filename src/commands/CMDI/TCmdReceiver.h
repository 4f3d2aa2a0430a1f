// A receiver of message class Msg held by a command: made at the first subscribe (the
// command's execute, on the session's thread, so that messages reach the command there) and
// handing every message to a handler of the command, which checks isRunning itself.
//
//     CMDI::TCmdReceiver<CMsgFooResult, CCmdFooWait> m_results{*this, &CCmdFooWait::onResult};
//     void execute() override { m_results.subscribe(); ... }
#pragma once

#include <memory>

#include "messaging/MSGI/MessageClass.h"

namespace CMDI {

template <class Msg, class Owner>
class TCmdReceiver {
public:
    using Handler = void (Owner::*)(const Msg&);

    TCmdReceiver(Owner& owner, Handler handler) : m_owner(owner), m_handler(handler) {}

    void subscribe()
    {
        if (m_receiver == nullptr) {
            m_receiver = MSGI::makeSubscribed<CReceiver>(*this);
        } else {
            m_receiver->subscribe();
        }
    }
    void unsubscribe()
    {
        if (m_receiver != nullptr) m_receiver->unsubscribe();
    }
    bool isSubscribed() const { return m_receiver != nullptr && m_receiver->isSubscribed(); }

private:
    class CReceiver : public MSGI::TMsgReceiver<Msg> {
    public:
        explicit CReceiver(TCmdReceiver& outer) : MSGI::TMsgReceiver<Msg>(MSGI::IMsgReceiver::NotSubscribed{}), m_outer(outer) {}
        void receive(const Msg& message) override { (m_outer.m_owner.*m_outer.m_handler)(message); }

    private:
        TCmdReceiver& m_outer;
    };

    Owner& m_owner;
    Handler m_handler;
    std::unique_ptr<CReceiver> m_receiver;
};

}  // namespace CMDI
