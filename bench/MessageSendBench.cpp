// A typed message sent to a receiver on another worker thread, beside the same work done by
// sending a pooled event to a reactive object on that thread and by a plain mutex/condition-
// variable queue of std::function: throughput (1, 2, 4 or 8 sender threads, one receiving
// thread, batches of 1000) and round-trip latency (a request and its answer between two threads).
#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <vector>

#include "framework/MMU/ClassPool.h"
#include "framework/MMU/CUntypedMemPool.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/THM/CThreadMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSGI/MessageClass.h"
#include "BenchFramework.h"
#include "BenchOwner.h"
#include "OnThread.h"
#include "TwoWorkerSystem.h"
#include "PlainQueue.h"
#include "ReactivePeers.h"
#include "Senders.h"

namespace {

class CMsgBENWork : public MSGI::TMessage<CMsgBENWork> {
    QEL_MESSAGE(CMsgBENWork);
};
class CMsgBENPing : public MSGI::TMessage<CMsgBENPing> {
    QEL_MESSAGE(CMsgBENPing);
};
class CMsgBENPong : public MSGI::TMessage<CMsgBENPong> {
    QEL_MESSAGE(CMsgBENPong);
};
QEL_DEFINE_MESSAGE_POOL(CMsgBENWork, 2 * kBatch);
QEL_DEFINE_MESSAGE_POOL(CMsgBENPing, 16);
QEL_DEFINE_MESSAGE_POOL(CMsgBENPong, 16);

struct evWork : OXF::OMEventOf<3911> {
    QEL_DECLARE_POOL(evWork);
};
struct evPing : OXF::OMEventOf<3912> {
    QEL_DECLARE_POOL(evPing);
};
QEL_DEFINE_POOL(evWork, 2 * kBatch);
QEL_DEFINE_POOL(evPing, 16);

using System = TwoWorkerSystem;

class WorkCounter : public CMsgBENWork::CMsgBENWorkReceiver {
public:
    void receive(const CMsgBENWork&) override { bump(handled, kBatch); }
    LineCounter handled;
};

// Each sender thread has a sender of its own, built on A as the system builds them.
void BM_MessageSendThroughput(benchmark::State& state)
{
    System system;
    const int count = static_cast<int>(state.range(0));
    std::vector<CMsgBENWork::CMsgBENWorkSender*> workSenders;
    WorkCounter* counter = nullptr;
    system.onA->run([&] {
        for (int i = 0; i < count; ++i) workSenders.push_back(new CMsgBENWork::CMsgBENWorkSender);
    });
    system.onB->run([&] { counter = new WorkCounter; });
    {
        // A sender recorded A as its thread; it may send from another.
        Senders senders(count, [&](int sender, int items) {
            for (int i = 0; i < items; ++i) workSenders[static_cast<std::size_t>(sender)]->send();
        });
        int target = 0;
        for (auto _ : state) {
            senders.run(kBatch);
            target += kBatch;
            waitFor(counter->handled, target);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    for (CMsgBENWork::CMsgBENWorkSender* sender : workSenders) delete sender;
    system.onB->run([&] { delete counter; });
}
BENCHMARK(BM_MessageSendThroughput)->Apply(senderCounts)->UseRealTime();

void BM_ReactiveSendThroughput(benchmark::State& state)
{
    System system;
    auto* counter = new ReactiveCounter(system.b.getThread());
    {
        Senders senders(static_cast<int>(state.range(0)), [&](int, int items) {
            for (int i = 0; i < items; ++i) counter->send(new evWork());
        });
        int target = 0;
        for (auto _ : state) {
            senders.run(kBatch);
            target += kBatch;
            waitFor(counter->handled, target);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    system.onB->run([&] { delete counter; });
}
BENCHMARK(BM_ReactiveSendThroughput)->Apply(senderCounts)->UseRealTime();

// A request and its answer, each a class of its own as in the system: the one on B answers
// every ping with a pong, the one on A counts the round trips and pings again.
class Answerer : public CMsgBENPing::CMsgBENPingReceiver, public CMsgBENPong::CMsgBENPongSender {
public:
    void receive(const CMsgBENPing&) override { send(); }
};

class Asker : public CMsgBENPong::CMsgBENPongReceiver, public CMsgBENPing::CMsgBENPingSender {
public:
    void receive(const CMsgBENPong&) override
    {
        if (++m_trips >= kRoundTrips) {
            m_trips = 0;
            bump(rounds, 1);
            return;
        }
        send();
    }
    LineCounter rounds;

private:
    int m_trips = 0;
};

void BM_MessageRoundTrip(benchmark::State& state)
{
    System system;
    Asker* asker = nullptr;
    Answerer* answerer = nullptr;
    system.onA->run([&] { asker = new Asker; });
    system.onB->run([&] { answerer = new Answerer; });
    int target = 0;
    for (auto _ : state) {
        asker->send();
        waitFor(asker->rounds, ++target);
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    system.onA->run([&] { delete asker; });
    system.onB->run([&] { delete answerer; });
}
BENCHMARK(BM_MessageRoundTrip)->UseRealTime();

using Player = ReactivePlayer<evPing>;

void BM_ReactiveRoundTrip(benchmark::State& state)
{
    System system;
    auto* starter = new Player(system.a.getThread());
    auto* answerer = new Player(system.b.getThread());
    starter->peer = answerer;
    answerer->peer = starter;
    starter->starter = true;
    int target = 0;
    for (auto _ : state) {
        answerer->send(new evPing());
        waitFor(starter->rounds, ++target);
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    system.onA->run([&] { delete starter; });
    system.onB->run([&] { delete answerer; });
}
BENCHMARK(BM_ReactiveRoundTrip)->UseRealTime();

}  // namespace
