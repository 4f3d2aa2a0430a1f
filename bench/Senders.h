// Sender threads of the throughput benchmarks: each run hands every sender its share of the
// items and returns once all of them have sent theirs (not when they have been handled).
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class Senders {
public:
    // send(sender, items) sends that many items from sender number `sender`.
    Senders(int count, std::function<void(int sender, int items)> send) : m_send(std::move(send))
    {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this, i, count] {
                int seen = 0;
                for (;;) {
                    m_round.wait(seen);
                    seen = m_round.load();
                    if (seen < 0) return;
                    m_send(i, m_items / count + (i < m_items % count ? 1 : 0));
                    if (m_finished.fetch_add(1) + 1 == count) m_finished.notify_one();
                }
            });
        }
    }
    ~Senders()
    {
        m_round = -1;
        m_round.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }
    Senders(const Senders&) = delete;
    Senders& operator=(const Senders&) = delete;

    void run(int items)
    {
        m_items = items;
        m_finished = 0;
        m_round.fetch_add(1);
        m_round.notify_all();
        const int count = static_cast<int>(m_threads.size());
        for (int done = m_finished.load(); done < count; done = m_finished.load()) m_finished.wait(done);
    }

private:
    std::function<void(int, int)> m_send;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_round{0};
    std::atomic<int> m_finished{0};
    int m_items = 0;
};

// Sender counts of the throughput benchmarks.
inline void senderCounts(benchmark::internal::Benchmark* b)
{
    b->ArgName("senders");
    for (int senders : {1, 2, 4, 8}) b->Arg(senders);
}
