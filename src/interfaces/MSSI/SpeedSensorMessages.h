// The manual speed sensor's requests to the run control (CMsgMSSSet: start, speed change, stop,
// abort, kickback), the run control's results and notices (CMsgMSSResult) and the request to
// toggle the needle stop position. A result names the request it answers by carrying the
// request's serial number in Id; notices (Activate, Deactivate, ActivateUB, DisableStart,
// EnableStart) carry 0 and apply whatever the Id.
#pragma once

#include <cstdint>
#include <utility>

#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace MSSI {

// The state codes of requests, results and commands.
enum EMSSState : std::int32_t {
    eAbort = -1,
    eStop = 0,
    eStartFC = 1,
    eStartSU = 2,
    eChange = 3,
    eActivate = 4,
    eDeactivate = 5,
    eKickback = 6,
    eActivateUB = 7,
    eStopNozero = 8,
    eDisableStart = 9,
    eEnableStart = 10,
};

// The name a trace prints for a code; "Undefined" outside -1..10.
const char* getStateName(std::int32_t state);

class CMsgMSSSet : public MSGI::TMessage<CMsgMSSSet> {
    QEL_MESSAGE(CMsgMSSSet);

    CMsgMSSSet() = default;
    CMsgMSSSet(std::int32_t state, std::uint32_t value) : m_state(state), m_value(value) {}
    std::int32_t getState() const { return m_state; }
    std::uint32_t getValue() const { return m_value; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "State", m_state);
        SERI::stream(c, "Value", m_value);
    }
    // " CMsgMSSSet State=<name> Value=<value>"
    void writeTraceText(BTI::ITypedWriter& writer) override;
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // State and Value of the last request sent; 0 and 0 before the first.
    static std::int32_t getLastState() { return s_last.get().first; }
    static std::uint32_t getLastValue() { return s_last.get().second; }

private:
    std::int32_t m_state = 0;
    std::uint32_t m_value = 0;

    static inline MSGI::TValueCache<CMsgMSSSet, std::pair<std::int32_t, std::uint32_t>> s_last{{0, 0u}};
};

class CMsgMSSResult : public MSGI::TMessage<CMsgMSSResult> {
    QEL_MESSAGE(CMsgMSSResult);

    CMsgMSSResult() = default;
    CMsgMSSResult(std::int32_t id, std::int32_t state) : m_id(id), m_state(state) {}
    std::int32_t getId() const { return m_id; }
    std::int32_t getState() const { return m_state; }
    // Whether the state is a notice, which applies whatever the Id.
    bool isNotice() const;
    // Whether the message is for the sender of the request with that serial number: a notice,
    // or the result that carries exactly that serial (an older request's late answer is not).
    bool answers(std::uint32_t request) const;
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Id", m_id);
        SERI::stream(c, "State", m_state);
    }
    // " CMsgMSSResult Id=<id> State=<name>"
    void writeTraceText(BTI::ITypedWriter& writer) override;

private:
    std::int32_t m_id = 0;
    std::int32_t m_state = 0;
};

class CMsgMSSToggleStopPosition : public MSGI::TMessage<CMsgMSSToggleStopPosition> {
    QEL_MESSAGE(CMsgMSSToggleStopPosition);
};

}  // namespace MSSI
