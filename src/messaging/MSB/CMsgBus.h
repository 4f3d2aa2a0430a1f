// The application bus: a reactive object on the bus manager's thread. send queues the message,
// with a reference, to that thread; there the bus hands it to each subscribed handler that
// accepts its kind, in list order, and then releases it. The list is ordered by priority, the
// highest first and the newest first among equals. The bus lock is held while the handlers are
// called, so a handler that has unsubscribed is never called afterwards; a handler may
// subscribe, unsubscribe or send from inside its handling.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/OXF/OMProtected.h"
#include "framework/OXF/OMReactive.h"
#include "messaging/MSBI/IMsgBus.h"

namespace MSB {

class CMsgBus : public OXF::OMReactive, public MSBI::IMsgBus {
public:
    explicit CMsgBus(OXF::OMThread* thread);
    // On the bus thread (or after it has ended). Messages still queued are released; handlers
    // still subscribed count as unsubscribed.
    ~CMsgBus() override;

    void send(MSBI::IMsg* message) override;
    using OMReactive::send;
    bool subscribe(MSBI::CMsgHandler& handler, std::int32_t priority) override;
    void unsubscribe(MSBI::CMsgHandler& handler) override;

    int rootTakeEvent() override;

private:
    struct Entry {
        MSBI::CMsgHandler* handler;
        std::int32_t priority;
    };

    bool isListed(const MSBI::CMsgHandler& handler) const;
    void dispatch(const MSBI::IMsg& message);

    OXF::OMProtected m_lock;
    std::vector<Entry> m_handlers;
};

}  // namespace MSB
