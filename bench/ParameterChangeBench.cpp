// A change request on its way to the announcement: sent from thread A, applied (clamped) by a
// public parameter set on thread B, announced to 1 or 10 receivers of the id on thread C;
// beside plain mutex/condition-variable queues doing the same hand-over (A posts the value to
// B, B clamps it and posts it to each subscriber's job on C). Throughput: 100 changes in
// flight; latency: one change at a time until every receiver has it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "framework/THM/CThreadMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "parameters/PARI/CRwParamSet.h"
#include "BenchFramework.h"
#include "BenchOwner.h"
#include "OnThread.h"
#include "PlainQueue.h"

namespace {

constexpr std::int32_t kId = 307;  // SEW_SPEED_LIMIT
constexpr int kInFlight = 100;     // below the 256 blocks of the message pools

class Subscriber : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    explicit Subscriber(std::atomic<int>& seen) : m_seen(seen) { subscribe(kId, true); }
    void receive(const PARI::CMsgPARParameterChanged&) override
    {
        m_seen.fetch_add(1);
        m_seen.notify_one();
    }

private:
    std::atomic<int>& m_seen;
};

// Threads A (requests), B (the public set) and C (the subscribers), messaging started.
class System : public BenchFramework {
public:
    explicit System(int subscribers)
    {
        for (BenchOwner* owner : {&a, &b, &c}) THM::CThreadMgr::instance().registerThreadOwner(owner);
        onA = std::make_unique<OnThread>(a.getThread());
        onB = std::make_unique<OnThread>(b.getThread());
        onC = std::make_unique<OnThread>(c.getThread());
        MSGI::IMsgChannel::startMessaging();
        onC->run([&] {
            for (int i = 0; i < subscribers; ++i) receivers.push_back(std::make_unique<Subscriber>(seen));
        });
        onB->run([&] {
            PARI::CRwParamSet definition;
            definition.addParameter(new PARI::CParameter(kId, new PARI::CVariant(800), new PARI::CVariant(0),
                                                         new PARI::CVariant(1000)));
            set = std::make_unique<PARI::CPublicParamSetPacker>(definition);
        });
        onA->run([&] { requests = std::make_unique<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender>(); });
        waitFor(seen, subscribers);
        seen = 0;
    }
    ~System()
    {
        onA->run([&] { requests.reset(); });
        onB->run([&] { set.reset(); });
        onC->run([&] { receivers.clear(); });
        MSGI::IMsgChannel::resetMessaging();
        PARI::CMsgPARParameterChanged::resetLastParameters();
        onA.reset();
        onB.reset();
        onC.reset();
        for (BenchOwner* owner : {&a, &b, &c}) THM::CThreadMgr::instance().unregisterThreadOwner(owner);
    }

    BenchOwner a{"A"};
    BenchOwner b{"B"};
    BenchOwner c{"C"};
    std::unique_ptr<OnThread> onA;
    std::unique_ptr<OnThread> onB;
    std::unique_ptr<OnThread> onC;
    std::unique_ptr<PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender> requests;
    std::unique_ptr<PARI::CPublicParamSetPacker> set;
    std::vector<std::unique_ptr<Subscriber>> receivers;
    std::atomic<int> seen{0};
};

void runMessages(benchmark::State& state, int inFlight)
{
    const int subscribers = static_cast<int>(state.range(0));
    System system(subscribers);
    int target = 0;
    std::int32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < inFlight; ++i) system.requests->sendLong(kId, (value++ % 1200));
        target += inFlight * subscribers;
        waitFor(system.seen, target);
    }
    state.SetItemsProcessed(state.iterations() * inFlight);
}

// The same hand-over through plain queues: B clamps the value into the range and hands it
// to every subscriber's job on C.
void runPlain(benchmark::State& state, int inFlight)
{
    const int subscribers = static_cast<int>(state.range(0));
    std::atomic<int> seen{0};
    std::atomic<std::int32_t> last{0};
    PlainQueue b;
    PlainQueue c;
    std::vector<std::function<void(std::int32_t)>> jobs;
    for (int i = 0; i < subscribers; ++i) {
        jobs.emplace_back([&](std::int32_t announced) {
            last = announced;
            seen.fetch_add(1);
            seen.notify_one();
        });
    }
    int target = 0;
    std::int32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < inFlight; ++i) {
            const std::int32_t requested = value++ % 1200;
            b.post([&, requested] {
                const std::int32_t clamped = std::clamp(requested, 0, 1000);
                for (auto& job : jobs) c.post([&job, clamped] { job(clamped); });
            });
        }
        target += inFlight * subscribers;
        waitFor(seen, target);
    }
    state.SetItemsProcessed(state.iterations() * inFlight);
}

void BM_ParameterChangeThroughput(benchmark::State& state)
{
    runMessages(state, kInFlight);
}
void BM_ParameterChangeLatency(benchmark::State& state)
{
    runMessages(state, 1);
}
void BM_PlainQueueChangeThroughput(benchmark::State& state)
{
    runPlain(state, kInFlight);
}
void BM_PlainQueueChangeLatency(benchmark::State& state)
{
    runPlain(state, 1);
}
BENCHMARK(BM_ParameterChangeThroughput)->Arg(1)->Arg(10)->UseRealTime();
BENCHMARK(BM_PlainQueueChangeThroughput)->Arg(1)->Arg(10)->UseRealTime();
BENCHMARK(BM_ParameterChangeLatency)->Arg(1)->Arg(10)->UseRealTime();
BENCHMARK(BM_PlainQueueChangeLatency)->Arg(1)->Arg(10)->UseRealTime();

}  // namespace
