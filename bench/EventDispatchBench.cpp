// Cross-thread send -> dispatch of reactive objects beside a minimal mutex/condition-variable
// queue of std::function doing the same work: throughput (one sender, one receiving thread) and
// round-trip latency (two objects on two threads answering each other).
#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <vector>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "OSService.h"
#include "PlainQueue.h"
#include "ReactivePeers.h"

namespace {

struct evWork : OXF::OMEventOf<3901> {
    QEL_DECLARE_POOL(evWork);
};
struct evStaticWork : OXF::OMEventOf<3903> {};
struct evPing : OXF::OMEventOf<3902> {
    QEL_DECLARE_POOL(evPing);
};
QEL_DEFINE_POOL(evWork, 2 * kBatch);
QEL_DEFINE_POOL(evPing, 16);

// Initialises the framework for one benchmark run and cleans it up again.
struct Framework {
    Framework()
    {
        ensureOSService();
        OXF::init(10, 100, true);
    }
    ~Framework() { OXF::cleanup(); }
};

using Player = ReactivePlayer<evPing>;

// One sender (the benchmark thread) and one receiving thread; nextEvent(i) gives the i-th
// event of a batch.
template <class NextEvent>
void reactiveThroughput(benchmark::State& state, NextEvent nextEvent)
{
    Framework framework;
    auto* thread = new OXF::OMThread("receiver");
    thread->start();
    auto* counter = new ReactiveCounter(thread);
    int target = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) counter->send(nextEvent(i));
        target += kBatch;
        waitFor(counter->handled, target);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    OXF::cleanup();
    delete counter;
}

// As the system sends: a new event from the event class's pool per send.
void BM_ReactiveThroughput(benchmark::State& state)
{
    reactiveThroughput(state, [](int) { return new evWork(); });
}
BENCHMARK(BM_ReactiveThroughput)->UseRealTime();

// The queue and dispatch path alone: static events, re-sent each batch.
void BM_ReactiveThroughputStaticEvents(benchmark::State& state)
{
    std::vector<evStaticWork> events(kBatch);
    for (evStaticWork& event : events) event.setDeleteAfterConsume(false);
    reactiveThroughput(state, [&](int i) { return &events[i]; });
}
BENCHMARK(BM_ReactiveThroughputStaticEvents)->UseRealTime();

void BM_ReactiveRoundTrip(benchmark::State& state)
{
    Framework framework;
    auto* left = new OXF::OMThread("left");
    auto* right = new OXF::OMThread("right");
    left->start();
    right->start();
    auto* starter = new Player(left);
    auto* answerer = new Player(right);
    starter->peer = answerer;
    answerer->peer = starter;
    starter->starter = true;
    int target = 0;
    for (auto _ : state) {
        answerer->send(new evPing());
        waitFor(starter->rounds, ++target);
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    OXF::cleanup();
    delete starter;
    delete answerer;
}
BENCHMARK(BM_ReactiveRoundTrip)->UseRealTime();

}  // namespace
