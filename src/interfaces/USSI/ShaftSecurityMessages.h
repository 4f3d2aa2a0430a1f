// The upper-shaft security's request (activate or deactivate) and its report of whether it is
// active. Each class keeps its last flag (false before the first message) and, from its first
// delivery on, an observable of it on the channel "USSI" ("USS Set", "USS State").
//
// CMsgUSSSetSender sends only what changes something: a request that repeats the last request
// is dropped while the security's last report does not contradict it. So repeated requests do
// not pile up, and a request to re-activate a security that reported itself inactive since is
// never dropped.
#pragma once

#include <atomic>
#include <cstdint>

#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace TCSI {
class CObservableBool;
}

namespace USSI {

class CMsgUSSSet : public MSGI::TMessage<CMsgUSSSet> {
    QEL_MESSAGE_CLASS(CMsgUSSSet);
    using CMsgUSSSetReceiver = MSGI::TMsgReceiver<CMsgUSSSet>;

    class CMsgUSSSetSender : public MSGI::TMsgSender<CMsgUSSSet> {
    public:
        // The serial number of the message sent; 0 when the request changes nothing.
        std::uint32_t send(bool activate);
    };

    CMsgUSSSet() = default;
    explicit CMsgUSSSet(bool activate) : m_activate(activate) {}
    bool getActivate() const { return m_activate; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Activate", m_activate); }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // The flag of the last request sent; false before any.
    static bool getLastActivate() { return s_lastActivate.get(); }
    // The observable "USS Set"; null before the first delivery.
    static const TCSI::CObservableBool* getObservable();

private:
    bool m_activate = false;

    static inline MSGI::TValueCache<CMsgUSSSet, bool> s_lastActivate{false};
    // The count of security reports when the last request was delivered.
    static inline std::atomic<std::uint32_t> s_reportsAtRequest{0};
};

class CMsgUSSState : public MSGI::TMessage<CMsgUSSState> {
    QEL_MESSAGE(CMsgUSSState);

    CMsgUSSState() = default;
    explicit CMsgUSSState(bool active) : m_active(active) {}
    bool getActive() const { return m_active; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Active", m_active); }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // The flag of the last report; false before any.
    static bool getLastActive() { return s_lastActive.get(); }
    // The observable "USS State"; null before the first delivery.
    static const TCSI::CObservableBool* getObservable();
    // How many reports were delivered.
    static std::uint32_t getReportCount() { return s_reports.load(); }

private:
    bool m_active = false;

    static inline MSGI::TValueCache<CMsgUSSState, bool> s_lastActive{false};
    static inline std::atomic<std::uint32_t> s_reports{0};
};

}  // namespace USSI
