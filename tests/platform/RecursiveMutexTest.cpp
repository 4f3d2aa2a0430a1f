/*
 * Checks that the mutex counts the locks of its owner and keeps other threads out until the last
 * one is undone. One test does this under contention around a plain counter, the other step by
 * step with short-lived threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Sync.h"

// Many threads, each locking twice (once by try_lock where it can), keep a plain counter exact.
TEST(RecursiveMutexTest, NestedLocksFromManyThreadsExcludeEachOther)
{
    host::RecursiveMutex mutex;
    long counter = 0;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Where i + t is odd, try_lock() goes first and lock() waits if it fails; either
                // way the mutex is held exactly once after this line.
                if ((i + t) % 2 == 0 || !mutex.try_lock()) mutex.lock();
                ASSERT_TRUE(mutex.try_lock());  // the owner gets it again at once
                ++counter;
                mutex.unlock();
                mutex.unlock();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(RecursiveMutexTest, AnotherThreadGetsItOnlyAfterTheLastUnlock)
{
    host::RecursiveMutex mutex;
    mutex.lock();
    mutex.lock();
    // Starts as true, so the false below must come from the other thread's attempt.
    bool taken = true;
    std::thread([&] { taken = mutex.try_lock(); }).join();
    EXPECT_FALSE(taken);
    mutex.unlock();
    std::thread([&] { taken = mutex.try_lock(); }).join();
    // One of the two locks is still held.
    EXPECT_FALSE(taken);
    mutex.unlock();
    std::thread([&] {
        taken = mutex.try_lock();
        if (taken) mutex.unlock();
    }).join();
    EXPECT_TRUE(taken);
}
