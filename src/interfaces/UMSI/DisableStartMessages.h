// Disabling the start of the main drive: any party disables it (CMsgUMSDisableStart, Set true)
// and later clears its disable (Set false); the start stays disabled while one party disables
// it. The class keeps the set of disabling parties, so receivers see every disable but a clear
// only when it ends the last one, and isStartDisabled tells the state at once. The party is the
// sender that sent the message; one made by the factory (a script's) has none, and only a clear
// without a party ends its disable. The drive answers every disable it gets with
// CMsgUMSDisableStartResult: Id the disable's serial number, State 0 when it had not been
// started, else 1.
#pragma once

#include <cstdint>

#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

class CMsgUMSDisableStart : public MSGI::TMessage<CMsgUMSDisableStart> {
    QEL_MESSAGE_CLASS(CMsgUMSDisableStart);

public:
    class CMsgUMSDisableStartSender;
    using CMsgUMSDisableStartReceiver = MSGI::TMsgReceiver<CMsgUMSDisableStart>;

    CMsgUMSDisableStart() = default;
    CMsgUMSDisableStart(bool set, const void* source) : m_set(set), m_source(source) {}

    bool getSet() const { return m_set; }
    // The disabling party; null for a message made by the factory.
    const void* getSource() const { return m_source; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Set", m_set); }

    // Updates the set of parties; passes the message on (then keeps Set as the state) for a
    // disable and for the clear of the last party, and takes any other clear silently.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
    // Whether the start is disabled, as far as the messages passed on tell; false before any.
    static bool isStartDisabled();
    // For tests: no party, not disabled.
    static void resetDisabling();

private:
    bool m_set = false;
    const void* m_source = nullptr;
};

// Sends as a party of its own.
class CMsgUMSDisableStart::CMsgUMSDisableStartSender : public MSGI::TMsgSender<CMsgUMSDisableStart> {
public:
    std::uint32_t send(bool set) { return TMsgSender::send(set, static_cast<const void*>(this)); }
};

class CMsgUMSDisableStartResult : public MSGI::TMessage<CMsgUMSDisableStartResult> {
    QEL_MESSAGE(CMsgUMSDisableStartResult);

    CMsgUMSDisableStartResult() = default;
    CMsgUMSDisableStartResult(std::int32_t state, std::int32_t id) : m_state(state), m_id(id) {}
    std::int32_t getState() const { return m_state; }
    std::int32_t getId() const { return m_id; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "State", m_state);
        SERI::stream(c, "Id", m_id);
    }

private:
    std::int32_t m_state = 0;
    std::int32_t m_id = 0;
};

}  // namespace UMSI
