// Cross-thread send -> dispatch of reactive objects beside a minimal mutex/condition-variable
// queue of std::function doing the same work: throughput (1, 2, 4 or 8 sender threads, one
// receiving thread) and round-trip latency (two objects on two threads answering each other).
// And the dispatch through the states alone, on one thread: two statecharts each written as a
// switch and as a table (LampCharts.h, RunnerCharts.h).
#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <vector>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "LampCharts.h"
#include "OSService.h"
#include "RunnerCharts.h"
#include "PlainQueue.h"
#include "ReactivePeers.h"
#include "Senders.h"

namespace {

struct evWork : OXF::OMEventOf<3901> {
    QEL_DECLARE_POOL(evWork);
};
// A line each, as events that are members of separate objects are: side by side, the sender
// would write the line the receiver is reading.
struct alignas(64) evStaticWork : OXF::OMEventOf<3903> {};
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

// Sender threads and one receiving thread; nextEvent(sender, i) gives the i-th event of a
// sender's share of a batch.
template <class NextEvent>
void reactiveThroughput(benchmark::State& state, NextEvent nextEvent)
{
    Framework framework;
    auto* thread = new OXF::OMThread("receiver");
    thread->start();
    auto* counter = new ReactiveCounter(thread);
    {
        Senders senders(static_cast<int>(state.range(0)), [&](int sender, int items) {
            for (int i = 0; i < items; ++i) counter->send(nextEvent(sender, i));
        });
        int target = 0;
        for (auto _ : state) {
            senders.run(kBatch);
            target += kBatch;
            waitFor(counter->handled, target);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    OXF::cleanup();
    delete counter;
}

// As the system sends: a new event from the event class's pool per send.
void BM_ReactiveThroughput(benchmark::State& state)
{
    reactiveThroughput(state, [](int, int) { return new evWork(); });
}
BENCHMARK(BM_ReactiveThroughput)->Apply(senderCounts)->UseRealTime();

// The queue and dispatch path alone: static events, each sender re-sending its own each batch.
void BM_ReactiveThroughputStaticEvents(benchmark::State& state)
{
    const int senders = static_cast<int>(state.range(0));
    const int share = (kBatch + senders - 1) / senders;
    std::vector<evStaticWork> events(static_cast<std::size_t>(share * senders));
    for (evStaticWork& event : events) event.setDeleteAfterConsume(false);
    reactiveThroughput(state, [&](int sender, int i) { return &events[static_cast<std::size_t>(sender * share + i)]; });
}
BENCHMARK(BM_ReactiveThroughputStaticEvents)->Apply(senderCounts)->UseRealTime();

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

// Events handled synchronously by a lamp's states: two transitions, two between sub-states,
// and one that no state takes, per round.
template <class Lamp>
void BM_StatechartDispatch(benchmark::State& state)
{
    Framework framework;
    {
        Lamp lamp;
        OXF::OMEvent flip(lamp_charts::evFlip, &lamp);
        OXF::OMEvent level(lamp_charts::evLevel, &lamp);
        OXF::OMEvent noise(lamp_charts::evNoise, &lamp);
        for (auto _ : state) {
            for (OXF::OMEvent* event : {&flip, &level, &level, &noise, &flip}) lamp.processEvent(event);
        }
        benchmark::DoNotOptimize(lamp.entries);
        state.SetItemsProcessed(state.iterations() * 5);
    }
}
BENCHMARK(BM_StatechartDispatch<lamp_charts::SwitchLamp>);
BENCHMARK(BM_StatechartDispatch<lamp_charts::TableLamp>);

// A runner's round: prepared, a check that merges (re-preparing), prepared, a check that does
// not, triggered, an event nobody takes, done; every second round fails instead of done.
template <class Runner>
void BM_GuardedChartDispatch(benchmark::State& state)
{
    using namespace runner_charts;
    Framework framework;
    {
        Runner runner;
        OXF::OMEvent prepared(evPrepared, &runner);
        OXF::OMEvent check(evCheck, &runner);
        OXF::OMEvent triggered(evTriggered, &runner);
        OXF::OMEvent done(evDone, &runner);
        OXF::OMEvent failed(evFailed, &runner);
        OXF::OMEvent noise(evNoise, &runner);
        bool fail = false;
        for (auto _ : state) {
            for (OXF::OMEvent* event : {&prepared, &check, &prepared, &check, &triggered, &noise}) {
                runner.processEvent(event);
            }
            runner.processEvent(fail ? &failed : &done);
            fail = !fail;
        }
        benchmark::DoNotOptimize(runner.work.steps);
        state.SetItemsProcessed(state.iterations() * 7);
    }
}
BENCHMARK(BM_GuardedChartDispatch<runner_charts::SwitchRunner>);
BENCHMARK(BM_GuardedChartDispatch<runner_charts::TableRunner>);

}  // namespace
