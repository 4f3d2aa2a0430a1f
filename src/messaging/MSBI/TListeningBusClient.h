// A bus client of an input package: from the start of its behaviour it listens to the bus for
// the given message kinds (subscribed with priority 1); the package's prepare-terminate event
// unsubscribes it for good, and its terminate event, taken only after that, ends the object
// (the framework deletes it, so create it with new). Messages that come before the start or
// after prepare-terminate are not received.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "messaging/MSBI/CMsgBusClient.h"
#include "messaging/MSBI/IMsgBusMGR.h"

namespace MSBI {

// Whether the bus runs on its thread, as the managers of such clients need before they start.
inline bool isBusRunning()
{
    IMsgBusMGR* bus = IMsgBusMGR::getInstance();
    return bus != nullptr && bus->getThread() != nullptr;
}

template <class PrepareTerminate, class Terminate>
class TListeningBusClient : public CMsgBusClient {
public:
    using PrepareTerminateEvent = PrepareTerminate;
    using TerminateEvent = Terminate;

    TListeningBusClient(OXF::OMThread* thread, std::initializer_list<std::int32_t> kinds)
        : CMsgBusClient(thread), m_kinds(kinds)
    {
    }

    // Starts listening; false when the behaviour or the subscription fails.
    bool startBehavior() override
    {
        if (!CMsgBusClient::startBehavior()) return false;
        for (std::int32_t kind : m_kinds) setAccepting(kind, true);
        return subscribe(1);
    }
    bool isListening() const { return !m_uninitialized && isSubscribed(); }

protected:
    int processEvent(OXF::IOxfEvent* event) override
    {
        if (event->getId() == PrepareTerminate::eventId) {
            if (!m_uninitialized) {
                m_uninitialized = true;
                unsubscribe();
            }
            return eventConsumed;
        }
        if (event->getId() == Terminate::eventId) {
            if (m_uninitialized) setShouldTerminate();
            return eventConsumed;
        }
        if (m_uninitialized) return eventConsumed;
        return CMsgBusClient::processEvent(event);
    }

private:
    std::vector<std::int32_t> m_kinds;
    bool m_uninitialized = false;
};

}  // namespace MSBI
