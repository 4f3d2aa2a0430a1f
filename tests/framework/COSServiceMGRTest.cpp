/*
 * The OS service offers static helpers for time, rings, counters and thread names, which work
 * through installed callbacks, and one manager instance for memory figures and system texts. Most
 * tests get a working service from the fixture, while those on missing callbacks and instance
 * misuse do without it. Misuse is expected to end the process, so it is run in death tests. The
 * concurrent tests compare exact final counts, where a single lost update would show.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "framework/TestSupport.h"

using OSSI::CTimeValue;
using OSSI::IOSServiceMGR;
using OSSWin32::COSServiceMGR;

namespace {

class COSServiceMGRTest : public ::testing::Test {
protected:
    ScopedOSService service;
};

TEST(IOSServiceMGRDeathTest, HelperWithoutInstalledCallbackIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process has no callbacks yet
    std::uint16_t counter = 0;
    EXPECT_DEATH(IOSServiceMGR::incrementCounter(&counter), "Assertion failed! \\(");
}

TEST(IOSServiceMGRDeathTest, InstanceMisuseIsAFailedCheck)
{
    EXPECT_DEATH(IOSServiceMGR::getInstance(), "Assertion failed! \\(");
    EXPECT_DEATH(IOSServiceMGR::setInstance(nullptr), "Assertion failed! \\(");
    ScopedOSService service;
    // With the scoped service in place the slot is taken, so setting another manager is refused,
    // where the two lines above failed for want of one.
    EXPECT_DEATH(IOSServiceMGR::setInstance(new COSServiceMGR), "Assertion failed! \\(");
}

TEST(IOSServiceMGRTest, DeleteInstanceRemovesTheManagerAndIsHarmlessWithoutOne)
{
    // No manager is set at this point, and the call must simply do nothing.
    IOSServiceMGR::deleteInstance();
    IOSServiceMGR::setInstance(new COSServiceMGR);
    EXPECT_STREQ(IOSServiceMGR::getInstance().getOSName(), "???");
    IOSServiceMGR::deleteInstance();
    IOSServiceMGR::setInstance(new COSServiceMGR);  // the slot is free again
    IOSServiceMGR::deleteInstance();
}

TEST_F(COSServiceMGRTest, ElapsedMicrosecondsOfStampsApart)
{
    OSSI::TimeStamp now = 0;
    IOSServiceMGR::getTimeStamp(now);
    const std::int64_t f = COSServiceMGR::getCounterFrequency();
    struct Case {
        std::int64_t delta;
        std::int32_t micros;
    };
    // f is the number of counter ticks in a second, so f / 2 ticks are 500,000 microseconds. The
    // last case needs a counter running at a whole number of MHz, as f / 1'000'000 is then exactly
    // one microsecond.
    for (const Case& c : {Case{f, 1'000'000}, Case{f / 2, 500'000}, Case{-f, -1'000'000},
                          Case{0, 0}, Case{f / 1'000'000, 1}}) {
        EXPECT_EQ(IOSServiceMGR::getElapsedMicroseconds(now, now + c.delta), c.micros) << c.delta;
    }
}

TEST_F(COSServiceMGRTest, TimeStampsDoNotGoBackwards)
{
    OSSI::TimeStamp first = 0, second = 0;
    IOSServiceMGR::getTimeStamp(first);
    IOSServiceMGR::getTimeStamp(second);
    EXPECT_GT(first, 0);
    EXPECT_GE(IOSServiceMGR::getElapsedMicroseconds(first, second), 0);
}

TEST_F(COSServiceMGRTest, TimeDifferenceBorrowsFromTheSeconds)
{
    CTimeValue difference;
    // A time value lists microseconds before seconds, and the earlier time comes first. Here 1 -
    // 999,999 is negative, so a second is borrowed: 1,000,001 - 999,999 = 2, and 6 - 5 - 1 = 0
    // seconds.
    IOSServiceMGR::getTimeDifference({999'999, 5}, {1, 6}, difference);
    EXPECT_EQ(difference.microseconds, 2u);
    EXPECT_EQ(difference.seconds, 0u);
    IOSServiceMGR::getTimeDifference({500'000, 1}, {250'000, 4}, difference);
    EXPECT_EQ(difference.microseconds, 750'000u);
    EXPECT_EQ(difference.seconds, 2u);
}

TEST_F(COSServiceMGRTest, CurrentTimeFollowsTheCounter)
{
    OSSI::TimeStamp before = 0, after = 0;
    CTimeValue now;
    IOSServiceMGR::getTimeStamp(before);
    IOSServiceMGR::getCurrentTime(now);
    IOSServiceMGR::getTimeStamp(after);
    const std::int64_t f = COSServiceMGR::getCounterFrequency();
    EXPECT_LT(now.microseconds, 1'000'000u);
    const std::int64_t micros = std::int64_t{now.seconds} * 1'000'000 + now.microseconds;
    // The current time was read between the two stamps, so it must lie between them once they are
    // turned into microseconds. Both divisions round down, as does a clock cut to whole
    // microseconds.
    EXPECT_GE(micros, before / (f / 1'000'000));
    EXPECT_LE(micros, after / (f / 1'000'000));
}

TEST_F(COSServiceMGRTest, RingOfFourTakesThreeValuesAndOverrunsOnTheFourth)
{
    std::uint16_t ring[4] = {};
    std::uint16_t write = 0, read = 0;
    // 0xFFFF is the answer of an empty ring, so it cannot serve as a stored value.
    EXPECT_EQ(IOSServiceMGR::ringGet(ring, &read, &write, 4), 0xFFFF);
    for (std::uint16_t v : {10, 11, 12}) EXPECT_TRUE(IOSServiceMGR::ringPut(ring, &write, &read, v, 4));
    EXPECT_EQ(IOSServiceMGR::ringGet(ring, &read, &write, 4), 10);
    EXPECT_EQ(IOSServiceMGR::ringGet(ring, &read, &write, 4), 11);
    EXPECT_TRUE(IOSServiceMGR::ringPut(ring, &write, &read, 13, 4));  // wraps to index 0
    EXPECT_TRUE(IOSServiceMGR::ringPut(ring, &write, &read, 14, 4));
    // Equal indexes mean empty, which is why a ring of four holds three. The write index went from
    // 3 to 0 and 1, and this put moves it to 2, where the read index stands. The waiting 12, 13
    // and 14 are thereby lost.
    EXPECT_FALSE(IOSServiceMGR::ringPut(ring, &write, &read, 15, 4));  // fourth value: overrun
    EXPECT_EQ(IOSServiceMGR::ringGet(ring, &read, &write, 4), 0xFFFF);  // reads as empty
}

// The two ends of a ring work side by side: a put is no overrun when a taker on another thread
// empties the ring as soon as the value is there.
TEST_F(COSServiceMGRTest, PutIsNoOverrunWhenATakerEmptiesTheRingAtOnce)
{
    std::uint16_t ring[2] = {};  // room for one value
    // Each index gets a cache line of its own, so that the two threads do not slow each other down
    // by writing to neighbouring bytes.
    alignas(64) std::uint16_t read = 0;
    alignas(64) std::uint16_t write = 0;
    // The values stay below 0xFFFF, which the taker reads as empty.
    constexpr std::uint16_t kValues = 20'000;
    std::atomic<std::uint16_t> taken{0};
    auto spinUntil = [](auto done) {
        for (int spins = 0; !done(); ++spins) {
            // Yielding after a while lets the other thread run when both share one processor.
            if (spins > 100) std::this_thread::yield();
        }
    };
    std::thread taker([&] {
        for (std::uint16_t expected = 0; expected < kValues; ++expected) {
            std::uint16_t value = 0xFFFF;
            spinUntil([&] { return (value = IOSServiceMGR::ringGet(ring, &read, &write, 2)) != 0xFFFF; });
            EXPECT_EQ(value, expected);
            taken.store(static_cast<std::uint16_t>(expected + 1));
        }
    });
    int overruns = 0;
    for (std::uint16_t value = 0; value < kValues; ++value) {
        spinUntil([&] { return taken.load() == value; });
        // The ring is empty here, because taken has reached this value. The put moves write on by
        // one, and the taker may at once move read to the same place. A put that looked at the
        // read index only after publishing its value would mistake this for an overrun.
        if (!IOSServiceMGR::ringPut(ring, &write, &read, value, 2)) ++overruns;
    }
    taker.join();
    EXPECT_EQ(overruns, 0);
}

TEST_F(COSServiceMGRTest, RingIndexAtOrBeyondTheLengthIsAFailedCheck)
{
    std::uint16_t ring[4] = {};
    std::uint16_t write = 4, read = 0;
    // Index 4 is the first one outside a ring of four. The statement runs in a child process, so
    // ring and indexes are unchanged here afterwards.
    EXPECT_DEATH(IOSServiceMGR::ringPut(ring, &write, &read, 1, 4), "Assertion failed! \\(");
    write = 0;
    read = 5;
    EXPECT_DEATH(IOSServiceMGR::ringGet(ring, &read, &write, 4), "Assertion failed! \\(");
}

TEST_F(COSServiceMGRTest, CountersWrapLikeTheirWidth)
{
    std::uint16_t small = 0xFFFF;
    // The helpers return the new value, not the old one: 0xFFFF + 1 wraps to 0, and going back
    // gives 0xFFFF.
    EXPECT_EQ(IOSServiceMGR::incrementCounter(&small), 0);
    EXPECT_EQ(IOSServiceMGR::decrementCounter(&small), 0xFFFF);
    std::int32_t wide = -1;
    EXPECT_EQ(IOSServiceMGR::interlockedIncrement(&wide), 0);
    EXPECT_EQ(IOSServiceMGR::interlockedDecrement(&wide), -1);
}

TEST_F(COSServiceMGRTest, CountersAreExactUnderConcurrentUse)
{
    std::uint16_t small = 0;
    std::int32_t wide = 0;
    runOnThreads(8, [&](int) {
        for (int i = 0; i < 20'000; ++i) {
            IOSServiceMGR::incrementCounter(&small);
            IOSServiceMGR::interlockedIncrement(&wide);
            IOSServiceMGR::interlockedIncrement(&wide);
            IOSServiceMGR::interlockedDecrement(&wide);
        }
    });
    // The threads added 8 * 20,000 = 160,000, so the next increment gives 160,001, which in 16
    // bits is 28,929. The wide counter also gains one per round, from two increments and one
    // decrement.
    EXPECT_EQ(IOSServiceMGR::incrementCounter(&small), static_cast<std::uint16_t>(160'001));
    EXPECT_EQ(IOSServiceMGR::interlockedIncrement(&wide), 160'001);
}

TEST_F(COSServiceMGRTest, MemoryFiguresUseTheLimitAndTheAllocatorExcess)
{
    IOSServiceMGR& os = IOSServiceMGR::getInstance();
    std::uint32_t limit = 0, used = 0, heapLimit = 0, heapUsed = 0;
    os.getMemoryUsage(limit, used);
    os.getHeapUsage(heapLimit, heapUsed);
    EXPECT_EQ(limit, 50'176'000u);
    EXPECT_EQ(heapLimit, limit);
    EXPECT_EQ(heapUsed, used);
    // The argument is the unit in which free memory is given, so 1024 asks for kilobytes. A unit
    // of 0 gives 0 and must not lead to a division.
    EXPECT_EQ(os.getFreeMemory(1024), (limit - used) / 1024);
    EXPECT_EQ(os.getFreeMemory(1), limit - used);
    EXPECT_EQ(os.getFreeMemory(0), 0u);
}

TEST_F(COSServiceMGRTest, OsTexts)
{
    IOSServiceMGR& os = IOSServiceMGR::getInstance();
    EXPECT_STREQ(os.getOSName(), "???");
    std::string version;
    os.getOSVersion(version);
    EXPECT_THAT(version, ::testing::MatchesRegex("M\\$ Windows [0-9]+\\.[0-9][0-9] Build [0-9]+"));
}

std::string threadName(pthread_t thread)
{
    char name[32] = {};
    pthread_getname_np(thread, name, sizeof name);
    return name;
}

TEST_F(COSServiceMGRTest, SetThreadNameNamesTheCallingThreadCutTo15Characters)
{
    IOSServiceMGR& os = IOSServiceMGR::getInstance();
    const std::string before = threadName(pthread_self());
    os.setThreadName(static_cast<std::uint32_t>(gettid()), "mainThread");
    EXPECT_EQ(threadName(pthread_self()), "mainThread");
    // Linux keeps 16 bytes for a thread name including the closing zero, so 15 of these 25
    // characters remain.
    os.setThreadName(COSServiceMGR::kCallingThread, "aVeryLongThreadNameIndeed");
    EXPECT_EQ(threadName(pthread_self()), "aVeryLongThread");
    // The calling thread lives on after this test, so it gets its former name back.
    os.setThreadName(COSServiceMGR::kCallingThread, before.c_str());
}

TEST_F(COSServiceMGRTest, SetThreadNameNamesAnotherThreadByItsId)
{
    std::mutex m;
    std::condition_variable cv;
    std::uint32_t tid = 0;
    bool named = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(m);
        tid = static_cast<std::uint32_t>(gettid());
        cv.notify_all();
        // The worker waits here so that it is still alive while it is renamed and its name is
        // read. Waiting gives up the mutex, which lets the main thread see the id.
        cv.wait(lock, [&] { return named; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // The condition is checked before waiting, so a notification sent earlier is not missed.
        // The time limit keeps the test from hanging if the id never comes.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return tid != 0; }));
    }
    IOSServiceMGR::getInstance().setThreadName(tid, "WinThread");
    // The name has to be read before the worker is released, since the handle of a finished thread
    // no longer leads to its name.
    const std::string name = threadName(worker.native_handle());
    {
        std::lock_guard<std::mutex> lock(m);
        named = true;
    }
    cv.notify_all();
    worker.join();
    EXPECT_EQ(name, "WinThread");
}

}  // namespace
