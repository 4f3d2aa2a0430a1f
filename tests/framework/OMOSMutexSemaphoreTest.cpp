/*
 * Tests a recursive mutex and a counting semaphore obtained from the OS factory, using a second
 * thread where blocking has to be observed from outside.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSMutex.h"
#include "framework/OXF/OMOSSemaphore.h"
#include "framework/OXF/OXF.h"

using namespace std::chrono_literals;

TEST(OMOSMutexTest, IsRecursiveAndHeldUntilUnlockedAsOftenAsLocked)
{
    std::unique_ptr<OXF::OMOSMutex> mutex(OXF::getOSFactory()->createMutex());
    ASSERT_NE(mutex->getHandle(), nullptr);
    mutex->lock();
    mutex->lock();

    std::atomic<bool> taken{false};
    std::thread other([&] {
        mutex->lock();
        taken = true;
        mutex->unlock();
    });
    // Two locks need two unlocks: after this one the mutex is still held, so the other thread must
    // stay blocked through the sleep.
    mutex->unlock();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(taken.load());

    mutex->unlock();
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST(OMOSSemaphoreTest, CountsUpToItsMaximum)
{
    std::unique_ptr<OXF::OMOSSemaphore> semaphore(OXF::getOSFactory()->createSemaphore(0, 2, 3, nullptr));
    EXPECT_TRUE(semaphore->wait(0));
    EXPECT_TRUE(semaphore->wait(0));
    EXPECT_FALSE(semaphore->wait(0));

    // The count is 0 here, and five signals raise it only to the maximum of 3; the surplus two are
    // dropped.
    for (int i = 0; i < 5; ++i) semaphore->signal();
    int taken = 0;
    while (semaphore->wait(0)) ++taken;
    EXPECT_EQ(taken, 3);
}

TEST(OMOSSemaphoreTest, TimedWaitRunsOutAndUnlimitedWaitTakesALaterSignal)
{
    std::unique_ptr<OXF::OMOSSemaphore> semaphore(OXF::getOSFactory()->createSemaphore(0, 0, 1, "named"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore->wait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

    std::thread signaller([&] {
        std::this_thread::sleep_for(20ms);
        semaphore->signal();
    });
    // A limit of -1 waits without end, so the signal sent after about 20 ms must be caught.
    EXPECT_TRUE(semaphore->wait(-1));
    signaller.join();
}
