// The reactive objects of the dispatch benchmarks: a counter of the events it takes, and a
// player that answers every event with a new Ping to its peer while the starter counts the
// round trips.
#pragma once

#include <atomic>

#include "framework/OXF/OMReactive.h"
#include "BenchCounters.h"

class ReactiveCounter : public OXF::OMReactive {
public:
    explicit ReactiveCounter(OXF::OMThread* thread) : OMReactive(thread) {}
    int rootTakeEvent() override
    {
        bump(handled, kBatch);
        return eventConsumed;
    }
    LineCounter handled;
};

template <class Ping>
class ReactivePlayer : public OXF::OMReactive {
public:
    explicit ReactivePlayer(OXF::OMThread* thread) : OMReactive(thread) {}
    int rootTakeEvent() override
    {
        if (starter && ++m_trips >= kRoundTrips) {
            m_trips = 0;
            bump(rounds, 1);
            return eventConsumed;
        }
        peer->send(new Ping());
        return eventConsumed;
    }
    ReactivePlayer* peer = nullptr;
    bool starter = false;
    LineCounter rounds;

private:
    int m_trips = 0;
};
