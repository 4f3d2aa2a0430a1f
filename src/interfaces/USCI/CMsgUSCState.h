// The run control's report that its run started (Started true, SoftStop false) or stopped
// (Started false, SoftStop the kind of stop). The class keeps both flags of the last report,
// false before the first.
#pragma once

#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace USCI {

class CMsgUSCState : public MSGI::TMessage<CMsgUSCState> {
    QEL_MESSAGE(CMsgUSCState);

    CMsgUSCState() = default;
    CMsgUSCState(bool started, bool softStop) : m_started(started), m_softStop(softStop) {}
    bool getStarted() const { return m_started; }
    bool getSoftStop() const { return m_softStop; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Started", m_started);
        SERI::stream(c, "SoftStop", m_softStop);
    }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    static bool getLastStarted() { return s_last.get().first; }
    static bool getLastSoftStop() { return s_last.get().second; }

private:
    bool m_started = false;
    bool m_softStop = false;

    static inline MSGI::TValueCache<CMsgUSCState, std::pair<bool, bool>> s_last{{false, false}};
};

}  // namespace USCI
