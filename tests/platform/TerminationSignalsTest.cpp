/*
 * Installs counting handlers for SIGINT and SIGTERM, then checks that the watcher turns raised
 * signals into callback requests and that, once stopped, it lets them through to the earlier
 * handlers.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <vector>

#include "platform/TerminationSignals.h"
#include "support/ThreadTesting.h"

namespace {

std::atomic<int> g_previousHandlerCalls{0};

void previousHandler(int)
{
    ++g_previousHandlerCalls;
}

}  // namespace

TEST(TerminationSignalsTest, SignalsBecomeRequestsOnTheWatcherThreadUntilStopped)
{
    struct sigaction test {};
    test.sa_handler = previousHandler;
    sigemptyset(&test.sa_mask);
    struct sigaction savedInt {};
    struct sigaction savedTerm {};
    sigaction(SIGINT, &test, &savedInt);
    sigaction(SIGTERM, &test, &savedTerm);
    g_previousHandlerCalls = 0;

    std::mutex mutex;
    std::vector<int> requests;
    {
        host::TerminationSignals signals([&](int signal) {
            std::lock_guard lock(mutex);
            requests.push_back(signal);
        });
        ::raise(SIGTERM);
        ::raise(SIGINT);
        ASSERT_TRUE(testing_support::eventually([&] {
            std::lock_guard lock(mutex);
            return requests.size() == 2;
        }));
        // The SIGTERM raised after this must reach previousHandler: it is the one call counted
        // below, and the request list stays at two.
        signals.stop();
        ::raise(SIGTERM);
    }
    EXPECT_EQ(requests, (std::vector<int>{SIGTERM, SIGINT}));
    EXPECT_EQ(g_previousHandlerCalls.load(), 1);

    // Handlers belong to the whole process, so later tests need the saved ones back.
    sigaction(SIGINT, &savedInt, nullptr);
    sigaction(SIGTERM, &savedTerm, nullptr);
}
