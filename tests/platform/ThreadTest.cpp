/*
 * Checks the life of a thread handle: created suspended, resumed, renamed, cancelled and waited
 * for with its exit code. Most tests keep a thread alive with an event flag and release it before
 * the last wait, so each state can be looked at without racing the thread's end. Handles taken
 * inside a std::thread or on the test's own thread show that threads not created through the
 * library are covered too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/Sync.h"
#include "platform/Thread.h"
#include "support/ThreadTesting.h"

using namespace std::chrono_literals;

namespace {

// A started thread that runs until the flag is signalled.
host::ThreadHandle startWaiting(host::EventFlag& release, const char* name, std::size_t stackSize = 0)
{
    // The thread uses release by reference, so the flag must outlive it: signal it and wait for
    // the end before it leaves scope.
    host::ThreadHandle thread = host::createSuspendedThread(
        [&release] {
            release.wait(host::forever);
            return 0u;
        },
        name, stackSize);
    thread.resume();
    return thread;
}

}  // namespace

TEST(ThreadTest, RunsOnlyOnceResumedAsOftenAsSuspended)
{
    std::atomic<host::ThreadId> seenId{0};
    host::ThreadHandle thread = host::createSuspendedThread(
        [&] {
            seenId = host::currentThreadId();
            return 7u;
        },
        "suspendedOne", 0);
    ASSERT_TRUE(thread);
    EXPECT_NE(thread.id(), 0u);
    EXPECT_NE(thread.id(), host::currentThreadId());

    // Suspensions are counted: creation leaves one, this makes two, and the resume after it goes
    // back to one. The thread body must still not have run, and the next resume starts it.
    thread.suspend();
    thread.resume();
    EXPECT_FALSE(thread.waitForEnd(30ms));
    EXPECT_EQ(seenId.load(), 0u);

    thread.resume();
    std::uint32_t exitCode = 0;
    ASSERT_TRUE(thread.waitForEnd(10s, &exitCode));
    EXPECT_EQ(exitCode, 7u);
    EXPECT_EQ(seenId.load(), thread.id());
}

TEST(ThreadTest, CarriesItsNameCutTo15BytesAndCanBeRenamedFromOutside)
{
    host::EventFlag release;
    host::ThreadHandle thread = startWaiting(release, "aVeryLongThreadNameIndeed", 64 * 1024);
    ASSERT_TRUE(thread);
    EXPECT_EQ(testing_support::threadNameOf(thread.id()), "aVeryLongThread");

    EXPECT_TRUE(host::setThreadName(thread.id(), "renamed"));
    EXPECT_EQ(testing_support::threadNameOf(thread.id()), "renamed");

    release.signal();
    ASSERT_TRUE(thread.waitForEnd(10s));
    // No thread has the id 0, so the call reports failure.
    EXPECT_FALSE(host::setThreadName(0, "nobody"));
}

TEST(ThreadTest, NamesTheCallingThread)
{
    std::string seen;
    std::thread worker([&] {
        EXPECT_TRUE(host::setThreadName(host::currentThreadId(), "selfNamed"));
        seen = testing_support::threadNameOf(host::currentThreadId());
    });
    worker.join();
    EXPECT_EQ(seen, "selfNamed");
}

TEST(ThreadTest, CancelledBeforeStartEndsWithoutRunning)
{
    std::atomic<bool> ran{false};
    host::ThreadHandle thread = host::createSuspendedThread(
        [&] {
            ran = true;
            return 1u;
        },
        "cancelled", 0);
    ASSERT_TRUE(thread.cancelStart());
    // The resume lets the cancelled thread come to its end, but its function is skipped. The exit
    // code starts at 99 so that the 0 below is known to come from waitForEnd.
    thread.resume();
    std::uint32_t exitCode = 99;
    ASSERT_TRUE(thread.waitForEnd(10s, &exitCode));
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(thread.cancelStart());
}

TEST(ThreadTest, StartedThreadCannotBeCancelled)
{
    host::EventFlag release;
    host::ThreadHandle thread = startWaiting(release, "running");
    EXPECT_FALSE(thread.cancelStart());
    release.signal();
    EXPECT_TRUE(thread.waitForEnd(10s));
}

TEST(ThreadTest, HandleOfAForeignThreadEndsWithIt)
{
    host::ThreadHandle handle;
    host::ThreadId id = 0;
    std::thread worker([&] {
        handle = host::ThreadHandle::current();
        id = host::currentThreadId();
        // Two handles taken on the same thread compare equal.
        EXPECT_EQ(host::ThreadHandle::current(), handle);
    });
    worker.join();
    EXPECT_EQ(handle.id(), id);
    EXPECT_TRUE(handle.waitForEnd(10s));
    EXPECT_TRUE(handle.hasEnded());
}

TEST(ThreadTest, WaitOnARunningThreadTimesOutAndOnANullHandleFailsAtOnce)
{
    host::EventFlag release;
    host::ThreadHandle thread = startWaiting(release, "waiter");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(thread.waitForEnd(50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_FALSE(thread.hasEnded());

    // With no time limit on the wait, a null handle has to fail at once, or the test would hang
    // here.
    EXPECT_FALSE(host::ThreadHandle().waitForEnd(host::forever));
    release.signal();
    EXPECT_TRUE(thread.waitForEnd(host::forever));
}

TEST(ThreadTest, RecordsPriorityAndAffinity)
{
    host::ThreadHandle self = host::ThreadHandle::current();
    EXPECT_NE(self.affinity(), 0u);
    const std::uint32_t before = self.affinity();
    self.setPriority(-15);
    self.setAffinity(0x2);
    // The values are read through fresh handles, which shows that they are recorded for the thread
    // and not for the one handle they were set on.
    EXPECT_EQ(host::ThreadHandle::current().priority(), -15);
    EXPECT_EQ(host::ThreadHandle::current().affinity(), 0x2u);
    self.setPriority(0);
    self.setAffinity(before);
}
