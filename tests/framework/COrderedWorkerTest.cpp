// The ordered worker: jobs run one at a time in their order on a thread of their own, a wait
// for a ticket returns once the jobs up to it are done, and a stop runs what is queued and then
// takes nothing more.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/UTIL/CCompletion.h"
#include "framework/UTIL/COrderedWorker.h"

namespace {

TEST(COrderedWorkerTest, JobsRunInTheirOrderOffTheCallersThreadAndAWaitCoversItsTicket)
{
    UTIL::COrderedWorker worker("test");
    EXPECT_EQ(worker.lastTicket(), 0u);
    EXPECT_FALSE(worker.isOnWorker());
    // The first job holds the worker until the test lets it go.
    UTIL::CCompletion go;
    std::mutex lock;
    std::vector<int> ran;
    std::atomic<bool> onWorker{true};
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_EQ(worker.post([&] { go.wait(); }), 1u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(worker.post([&, i] {
            std::lock_guard guard(lock);
            ran.push_back(i);
            onWorker = onWorker && worker.isOnWorker() && std::this_thread::get_id() != caller;
        }),
                  std::uint64_t(i + 2));
    }
    EXPECT_EQ(worker.lastTicket(), 6u);
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(ran.empty());
    }
    go.signal();
    worker.awaitUpTo(4);
    {
        std::lock_guard guard(lock);
        EXPECT_GE(ran.size(), 3u);
    }
    worker.awaitUpTo(worker.lastTicket());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(onWorker);
}

TEST(COrderedWorkerTest, AStopRunsWhatIsQueuedAndThenTakesNoMoreJobs)
{
    UTIL::COrderedWorker worker("test");
    UTIL::CCompletion go;
    std::atomic<int> ran{0};
    worker.post([&] { go.wait(); });
    for (int i = 0; i < 3; ++i) worker.post([&] { ++ran; });
    std::thread stopper([&] { worker.stop(); });
    go.signal();
    stopper.join();
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(worker.post([&] { ++ran; }), 0u);
    worker.stop();
    EXPECT_EQ(ran, 3);
}

}  // namespace
