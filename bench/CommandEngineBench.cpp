// The command engine's cost per command: a long CCmdRepeat of a trivial command run by an
// executer on a worker thread, beside a plain loop of std::function calls on a worker thread
// and a chain of std::functions posted to a worker, two hops per command as the engine queues
// each start (to the runner) and each end (to the callback), none of them allocating as the
// engine reuses its events; and the latency of CCmdWait 10 ms on the real 10 ms tick, beside a
// 10 ms sleep on a worker thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "commands/CMDI/CCmdExecuter.h"
#include "commands/CMDI/CCmdRepeat.h"
#include "commands/CMDI/CCmdSimple.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THMI/IThreadOwner.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "BenchFramework.h"
#include "OnThread.h"
#include "PlainQueue.h"

namespace {

constexpr int kCommands = 10000;

class Owner : public THMI::IThreadOwner {
public:
    std::string getName() const override { return "Script"; }
    std::uint32_t getPriority() const override { return 20; }
};

// Counts the scripts that ended.
class Client : public CMDI::CCmdExecuter::ICmdExecuterCB {
public:
    void onExecuterFailed() override { end(); }
    void onExecuterSuccessful() override { end(); }
    std::atomic<int> ended{0};

private:
    void end()
    {
        ended.fetch_add(1);
        ended.notify_one();
    }
};

// The framework on its real tick with message timers and messaging, and a script thread.
class System : public BenchFramework {
public:
    System()
    {
        MSGI::CTimerCBMgr::initialize();
        MSGI::IMsgChannel::startMessaging();
        THM::CThreadMgr::instance().registerThreadOwner(&owner);
        onScript = new OnThread(owner.getThread());
    }
    ~System()
    {
        MSGI::IMsgChannel::resetMessaging();
        THM::CThreadMgr::instance().unregisterThreadOwner(&owner);
        delete onScript;
    }

    // An executer on the script thread whose script is the command.
    CMDI::CCmdExecuter* executer(CMDI::ICmd* command)
    {
        CMDI::CCmdExecuter* made = nullptr;
        onScript->run([&] {
            made = new CMDI::CCmdExecuter;
            made->addCommand(command);
        });
        return made;
    }
    void runOnce(CMDI::CCmdExecuter* executer, Client& client)
    {
        const int before = client.ended.load();
        onScript->run([&] { executer->execute(&client, false); });
        waitFor(client.ended, before + 1);
    }
    void destroy(CMDI::CCmdExecuter* executer)
    {
        onScript->run([&] { delete executer; });
    }

    Owner owner;
    OnThread* onScript = nullptr;
};

void BM_CommandRepeatOfATrivialCommand(benchmark::State& state)
{
    System system;
    Client client;
    CMDI::CCmdExecuter* executer = system.executer(new CMDI::CCmdRepeat(new CMDI::CCmdXXXYYY(1), kCommands, false));
    for (auto _ : state) system.runOnce(executer, client);
    state.SetItemsProcessed(state.iterations() * kCommands);
    system.destroy(executer);
}
BENCHMARK(BM_CommandRepeatOfATrivialCommand)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FunctionLoopOnAWorker(benchmark::State& state)
{
    std::atomic<int> done{0};
    std::atomic<int> calls{0};
    std::function<void()> trivial = [&calls] { calls.fetch_add(1, std::memory_order_relaxed); };
    PlainQueue queue;
    int target = 0;
    for (auto _ : state) {
        queue.post([&] {
            for (int i = 0; i < kCommands; ++i) trivial();
            bump(done, 1);
        });
        waitFor(done, ++target);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_FunctionLoopOnAWorker)->UseRealTime()->Unit(benchmark::kMillisecond);

// Per command a start posts its end and the end posts the next start. Each function holds one
// pointer, so that a posted copy fits into std::function itself: a closure of several references
// would allocate (through the program's accounted operator new) on every post, work the engine
// does not do.
void BM_FunctionChainOnAWorker(benchmark::State& state)
{
    struct Chain {
        std::atomic<int> done{0};
        int left = 0;
        std::function<void()> start;
        std::function<void()> end;
        // Last, so that its worker is joined before what the functions use goes.
        PlainQueue queue;
    } chain;
    chain.start = [c = &chain] { c->queue.post(c->end); };
    chain.end = [c = &chain] {
        if (--c->left > 0) {
            c->queue.post(c->start);
            return;
        }
        bump(c->done, 1);
    };
    int target = 0;
    for (auto _ : state) {
        chain.left = kCommands;
        chain.queue.post(chain.start);
        waitFor(chain.done, ++target);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_FunctionChainOnAWorker)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CommandWaitTenMilliseconds(benchmark::State& state)
{
    System system;
    Client client;
    CMDI::CCmdExecuter* executer = system.executer(new CMDI::CCmdWait(10));
    for (auto _ : state) system.runOnce(executer, client);
    system.destroy(executer);
}
BENCHMARK(BM_CommandWaitTenMilliseconds)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SleepTenMillisecondsOnAWorker(benchmark::State& state)
{
    std::atomic<int> done{0};
    PlainQueue queue;
    int target = 0;
    for (auto _ : state) {
        queue.post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bump(done, 1);
        });
        waitFor(done, ++target);
    }
}
BENCHMARK(BM_SleepTenMillisecondsOnAWorker)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
