/*
 * Tests an event flag that remembers at most one signal and hands it to one wait. Waits of zero
 * length serve as probes of the flag's state, and they consume the signal they find. The
 * two-thread test shares one flag and an atomic count, and tells by the count how many waiters got
 * through.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "support/ThreadTesting.h"

using namespace std::chrono_literals;
using testing_support::eventually;
using OXF::OMOSEventFlag;

namespace {

std::unique_ptr<OMOSEventFlag> makeFlag()
{
    return std::unique_ptr<OMOSEventFlag>(OXF::getOSFactory()->createEventFlag());
}

}  // namespace

TEST(OMOSEventFlagTest, UnsignalledWaitTimesOutAfterTheLimit)
{
    auto flag = makeFlag();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(flag->wait(50), OMOSEventFlag::waitTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_EQ(OMOSEventFlag::waitTimedOut, 258);
}

TEST(OMOSEventFlagTest, SignalBeforeTheWaitIsKeptForExactlyOneWait)
{
    auto flag = makeFlag();
    flag->signal();
    // A second signal before any wait merges with the first, so one wait succeeds and the next
    // times out.
    flag->signal();
    EXPECT_EQ(flag->wait(0), OMOSEventFlag::waitSignalled);
    EXPECT_EQ(flag->wait(0), OMOSEventFlag::waitTimedOut);

    flag->signal();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(flag->wait(OMOSEventFlag::waitForever), OMOSEventFlag::waitSignalled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(OMOSEventFlagTest, ResetClearsAPendingSignal)
{
    auto flag = makeFlag();
    flag->signal();
    flag->reset();
    EXPECT_EQ(flag->wait(0), OMOSEventFlag::waitTimedOut);
}

TEST(OMOSEventFlagTest, OneSignalReleasesExactlyOneOfTwoWaiters)
{
    auto flag = makeFlag();
    std::atomic<int> released{0};
    auto waiter = [&] {
        EXPECT_EQ(flag->wait(OMOSEventFlag::waitForever), OMOSEventFlag::waitSignalled);
        ++released;
    };
    std::thread first(waiter);
    std::thread second(waiter);
    std::this_thread::sleep_for(20ms);  // let both reach the wait
    EXPECT_EQ(released.load(), 0);

    flag->signal();
    ASSERT_TRUE(eventually([&] { return released.load() >= 1; }));
    // Gives a second waiter, if the one signal had wrongly let it through, time to show in the
    // count.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(released.load(), 1);

    flag->signal();
    // Either thread may have been released first, so the condition is that both are through;
    // joining them is then quick in either order.
    testing_support::joinWhen(first, [&] { return released.load() == 2; });
    second.join();
    EXPECT_EQ(flag->wait(0), OMOSEventFlag::waitTimedOut);
}
