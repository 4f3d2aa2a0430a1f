// Window notifications of the main drive, one edge at a time as the drive sends them, from the
// drive's thread "A" to window receivers on thread "B" (one or four on the edge's window):
// the time from the drive's send until every receiver has handled the edge, and the longest
// hand-over delay a receiver saw (the window registry traces one above 10 ms).
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

#include "framework/OSSI/IOSServiceMGR.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "BenchCounters.h"
#include "TwoWorkerSystem.h"

namespace {

using System = TwoWorkerSystem;

class Watcher : public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    explicit Watcher(std::atomic<int>& handled) : m_handled(handled) {}
    void receive(const UMSI::CMsgUMSPositionWindowReached& m) override
    {
        OSSI::TimeStamp now = 0;
        OSSI::IOSServiceMGR::getTimeStamp(now);
        const std::int32_t delay = OSSI::IOSServiceMGR::getElapsedMicroseconds(m.getDispatchTime(), now);
        std::int32_t longest = longestUs.load();
        while (delay > longest && !longestUs.compare_exchange_weak(longest, delay)) {
        }
        ++m_handled;
        m_handled.notify_one();
    }
    static inline std::atomic<std::int32_t> longestUs{0};

private:
    std::atomic<int>& m_handled;
};

void BM_WindowEdgeToReceivers(benchmark::State& state)
{
    System system;
    const int receivers = static_cast<int>(state.range(0));
    std::atomic<int> handled{0};
    std::vector<Watcher*> watchers;
    UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender* drive = nullptr;
    system.onA->run([&] { drive = new UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender; });
    system.onB->run([&] {
        for (int i = 0; i < receivers; ++i) {
            watchers.push_back(new Watcher(handled));
            watchers.back()->registerWindow("BENCH_Window", 0);
        }
    });
    Watcher::longestUs = 0;
    int target = 0;
    bool in = false;
    for (auto _ : state) {
        in = !in;
        drive->send(std::string("BENCH_Window"), in, std::int32_t(1), std::int32_t(900));
        target += receivers;
        waitFor(handled, target);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["longest_us"] = Watcher::longestUs.load();
    system.onB->run([&] {
        for (Watcher* w : watchers) delete w;
    });
    delete drive;
}
BENCHMARK(BM_WindowEdgeToReceivers)->Arg(1)->Arg(4)->UseRealTime();

}  // namespace
