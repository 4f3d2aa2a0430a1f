/*
 * The mutex may be locked again by the thread that holds it, and its guard can be told by a
 * callback of the OS service to leave a certain mutex alone. To see whether a mutex is held, the
 * tests let a second thread try to lock it and wait on a future with a time limit. That way a
 * failure shows as a timeout instead of a hang.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "framework/OSSI/CMutex.h"
#include "framework/TestSupport.h"

using OSSI::CMutex;
using OSSI::CMutexGuard;

namespace {

TEST(CMutexTest, IsRecursive)
{
    CMutex mutex;
    mutex.lock();
    {
        // The thread now holds the mutex three times. The end of the block gives back two of these
        // holds, and the one from lock() remains until unlock().
        CMutexGuard inner(mutex);
        CMutexGuard innermost(mutex);
    }
    // The inner guards gave back only their own hold: another thread still waits.
    std::promise<void> taken;
    std::future<void> done = taken.get_future();
    std::thread other([&] {
        CMutexGuard guard(mutex);
        taken.set_value();
    });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    mutex.unlock();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    other.join();
}

TEST(CMutexTest, GuardsExcludeEachOther)
{
    CMutex mutex;
    long long counter = 0;  // plain on purpose: only the guard protects it
    // Eight threads of 20,000 rounds make 160,000; an increment lost to two threads inside at once
    // would make it less.
    runOnThreads(8, [&](int) {
        for (int i = 0; i < 20'000; ++i) {
            CMutexGuard guard(mutex);
            ++counter;
        }
    });
    EXPECT_EQ(counter, 160'000);
}

// The callback is handed only the mutex, so the test names the one to be left unlocked through
// this global.
const CMutex* g_unlockedMutex = nullptr;

bool lockingDisabledFor(const CMutex& mutex)
{
    // Comparing addresses keeps the exception to this one mutex; any other is still locked.
    return &mutex == g_unlockedMutex;
}

TEST(CMutexTest, GuardLeavesTheMutexAloneWhileLockingIsDisabled)
{
    CMutex quiet;
    g_unlockedMutex = &quiet;
    {
        // A service whose only callback is the query; the standard one is reinstalled after.
        struct QueryOnly : OSSI::IOSServiceMGR {
            QueryOnly() : IOSServiceMGR(callbacks()) {}
            static Callbacks callbacks()
            {
                Callbacks c;
                c.lockingDisabled = lockingDisabledFor;
                return c;
            }
            const char* getOSName() const override { return ""; }
            std::uint32_t getFreeMemory(std::uint32_t) const override { return 0; }
            void getMemoryUsage(std::uint32_t&, std::uint32_t&) const override {}
            void getHeapUsage(std::uint32_t&, std::uint32_t&) const override {}
            void getOSVersion(std::string&) const override {}
            void setAbortHandler(AbortHandler) override {}
            void setSecondaryHandler(Handler) override {}
            void setThreadName(std::uint32_t, const char*) override {}
        } service;

        std::promise<void> taken;
        std::thread other;
        {
            // The guard stays alive while the other thread locks the same mutex, which can succeed
            // only if the guard did not take it.
            CMutexGuard guard(quiet);
            other = std::thread([&] {
                quiet.lock();  // blocks until the guard ends if the guard took the mutex
                taken.set_value();
                quiet.unlock();
            });
            EXPECT_EQ(taken.get_future().wait_for(std::chrono::seconds(10)),
                      std::future_status::ready);
        }
        // The join comes after the guard's block. Had the guard taken the mutex, its end would let
        // the thread go on, and the test would fail without hanging.
        other.join();
    }
    OSSWin32::COSServiceMGR standard;
    g_unlockedMutex = nullptr;
}

}  // namespace
