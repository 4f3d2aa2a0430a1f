/*
 * Tests a queue of opaque pointers with one reader and possibly many writers, together with the
 * event flag that wakes the reader. Small numbers cast to pointers serve as items, so order, loss
 * and repetition show up as plain arithmetic. Reader loops follow one pattern: get until it
 * returns null, then pend until a put makes the queue non-empty. The later tests mix other
 * threads' puts, the reader's own puts and replaceItems with gets, and check that order holds and
 * that the different ways of looking at the queued items agree.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "framework/OXF/NTOSMessageQueue.h"
#include "framework/OXF/OMList.h"
#include "framework/OXF/OMOSEventGenerationParams.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "platform/Thread.h"
#include "support/ThreadTesting.h"

using namespace std::chrono_literals;
using OXF::NTOSMessageQueue;
using OXF::OMOSEventFlag;

namespace {

// The result is a number in pointer form and must not be dereferenced. n must not be 0, because
// get returns null for an empty queue.
void* item(std::uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

std::uintptr_t number(void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

}  // namespace

TEST(OMOSMessageQueueTest, DynamicQueueOfThreeTakesAThousandPutsInOrder)
{
    std::unique_ptr<OXF::OMOSMessageQueue> queue(OXF::getOSFactory()->createMessageQueue(true, 3));
    for (std::uintptr_t n = 1; n <= 1000; ++n) ASSERT_TRUE(queue->put(item(n), false));
    EXPECT_FALSE(queue->isFull());
    for (std::uintptr_t n = 1; n <= 1000; ++n) ASSERT_EQ(number(queue->get()), n);
    EXPECT_TRUE(queue->isEmpty());
    EXPECT_EQ(queue->get(), nullptr);
}

TEST(OMOSMessageQueueTest, FixedQueueRefusesWhenFull)
{
    std::unique_ptr<OXF::OMOSMessageQueue> queue(OXF::getOSFactory()->createMessageQueue(false, 3));
    EXPECT_TRUE(queue->put(item(1), false));
    EXPECT_TRUE(queue->putWithParams(item(2), OXF::OMOSEventGenerationParams()));
    // A fixed queue made with 3 is full at two items, and putWithParams counts toward that limit
    // just as put does.
    EXPECT_TRUE(queue->isFull());
    EXPECT_FALSE(queue->put(item(3), false));
    EXPECT_EQ(number(queue->get()), 1u);
    EXPECT_TRUE(queue->put(item(3), false));
    EXPECT_EQ(number(queue->get()), 2u);
    EXPECT_EQ(number(queue->get()), 3u);
}

TEST(OMOSMessageQueueTest, FlagIsSignalledOnlyWhenTheQueueStopsBeingEmpty)
{
    NTOSMessageQueue queue(true, 3);
    OMOSEventFlag& flag = queue.getEventFlag();

    queue.put(item(1), false);
    // This wait also consumes the signal, so the wait after the second put can see only a signal
    // made by that put.
    EXPECT_EQ(flag.wait(0), OMOSEventFlag::waitSignalled);
    queue.put(item(2), false);
    EXPECT_EQ(flag.wait(0), OMOSEventFlag::waitTimedOut) << "a put into a non-empty queue signalled";
}

TEST(OMOSMessageQueueTest, OnlyTheGetThatEmptiesTheQueueResetsTheFlag)
{
    NTOSMessageQueue queue(true, 3);
    OMOSEventFlag& flag = queue.getEventFlag();

    queue.put(item(1), false);
    queue.put(item(2), false);
    EXPECT_EQ(number(queue.get()), 1u);
    EXPECT_EQ(flag.wait(0), OMOSEventFlag::waitSignalled) << "a get that left an item reset the flag";

    // The wait above consumed the signal, so the flag is set by hand; otherwise the emptying get
    // would have nothing to reset.
    flag.signal();
    EXPECT_EQ(number(queue.get()), 2u);
    EXPECT_EQ(flag.wait(0), OMOSEventFlag::waitTimedOut) << "the emptying get left the flag set";

    flag.signal();
    EXPECT_EQ(queue.get(), nullptr);
    EXPECT_EQ(flag.wait(0), OMOSEventFlag::waitSignalled) << "a get on an empty queue touched the flag";
}

TEST(OMOSMessageQueueTest, PendReturnsAtOnceWhenNotEmptyAndOtherwiseBlocksUntilAPut)
{
    NTOSMessageQueue queue(true, 3);
    queue.put(item(1), false);
    // With an item queued, pend returns without waiting and takes nothing, as the get below still
    // finds item 1.
    queue.pend();
    EXPECT_EQ(number(queue.get()), 1u);

    std::atomic<bool> woke{false};
    std::thread reader([&] {
        queue.pend();
        woke = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(woke.load());
    queue.put(item(2), false);
    testing_support::joinWhen(reader, [&] { return woke.load(); });
}

TEST(OMOSMessageQueueTest, MessageListIsNewestFirstAndLeavesTheQueueAlone)
{
    NTOSMessageQueue queue(true, 3);
    for (std::uintptr_t n = 1; n <= 5; ++n) queue.put(item(n), false);
    queue.get();
    OXF::OMList<void*> list;
    // A leftover that getMessageList must clear away: 4 items are expected afterwards, not 5.
    list.add(item(99));
    queue.getMessageList(list);
    ASSERT_EQ(list.getCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(number(list.getAt(i)), 5u - static_cast<unsigned>(i));
    EXPECT_EQ(number(queue.get()), 2u);
}

TEST(OMOSMessageQueueTest, ManyWritersOneReaderLosesNothingAndKeepsEachWritersOrder)
{
    constexpr int writers = 4;
    constexpr std::uintptr_t perWriter = 20000;
    std::unique_ptr<OXF::OMOSMessageQueue> queue(OXF::getOSFactory()->createMessageQueue(true, 3));

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            // Each item packs the writer's number, counted from 1, into the bits from 24 up and
            // its running number below them. 20000 fits in those 24 bits, and writer 1's first
            // item is 0x1000001.
            for (std::uintptr_t n = 1; n <= perWriter; ++n) queue->put(item((w + 1) << 24 | n), false);
        });
    }
    std::vector<std::uintptr_t> last(writers + 1, 0);
    std::uintptr_t received = 0;
    while (received < writers * perWriter) {
        while (void* next = queue->get()) {
            const std::uintptr_t writer = number(next) >> 24;
            const std::uintptr_t n = number(next) & 0xFFFFFF;
            ASSERT_EQ(n, last[writer] + 1);
            last[writer] = n;
            ++received;
        }
        // Pending after the final item would block for good, as no further put comes.
        if (received < writers * perWriter) queue->pend();
    }
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(queue->isEmpty());
}

// Pairs of items with gaps from none to longer than a wake-up: the reader, taking and pending
// in turn, gets every one in order and never sleeps through a put.
TEST(OMOSMessageQueueTest, AReaderPendingBetweenPairsOfItemsGetsEveryOneWhateverTheGap)
{
    for (const auto gap : {0us, 5us, 3000us}) {
        constexpr std::uintptr_t rounds = 40;
        NTOSMessageQueue queue(true, 3);
        std::atomic<std::uintptr_t> received{0};
        std::thread reader([&] {
            std::uintptr_t expected = 1;
            // Two items come from each of the 40 rounds, so the reader stops after number 80.
            while (expected <= 2 * rounds) {
                while (void* next = queue.get()) {
                    EXPECT_EQ(number(next), expected++);
                    received = expected - 1;
                }
                if (expected <= 2 * rounds) queue.pend();
            }
        });
        for (std::uintptr_t n = 1; n <= rounds; ++n) {
            queue.put(item(2 * n - 1), false);
            queue.put(item(2 * n), false);
            std::this_thread::sleep_for(gap);
        }
        testing_support::joinWhen(reader, [&] { return received.load() == 2 * rounds; });
        EXPECT_TRUE(queue.isEmpty()) << "gap " << gap.count() << " us";
    }
}

// The reader takes what is queued ahead in one step; until each item is got, it still counts as
// queued: for the fixed queue's limit, the message list and replaceItems (oldest first).
TEST(OMOSMessageQueueTest, ItemsTheReaderHasTakenAheadStayQueuedUntilGot)
{
    NTOSMessageQueue fixed(false, 3);
    ASSERT_TRUE(fixed.put(item(1), false));
    ASSERT_TRUE(fixed.put(item(2), false));
    EXPECT_EQ(number(fixed.get()), 1u);
    EXPECT_TRUE(fixed.put(item(3), false));
    EXPECT_TRUE(fixed.isFull());
    EXPECT_FALSE(fixed.put(item(4), false));

    NTOSMessageQueue queue(true, 3);
    for (std::uintptr_t n = 1; n <= 4; ++n) queue.put(item(n), false);
    EXPECT_EQ(number(queue.get()), 1u);
    // The get above made the reader take 2 to 4 ahead, while 5 arrives after that, so the checks
    // below cover both places at once.
    queue.put(item(5), false);
    std::vector<std::uintptr_t> seen;
    // A lambda without captures can pass as a plain function pointer, so the vector reaches it
    // through the second argument. Its return value takes the item's place, and only 3 changes, to
    // 30.
    queue.replaceItems(
        [](void* it, void* raw) -> void* {
            static_cast<std::vector<std::uintptr_t>*>(raw)->push_back(number(it));
            return number(it) == 3 ? item(30) : it;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<std::uintptr_t>{2, 3, 4, 5}));
    OXF::OMList<void*> list;
    queue.getMessageList(list);
    ASSERT_EQ(list.getCount(), 4);
    const std::uintptr_t newestFirst[] = {5, 4, 30, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(number(list.getAt(i)), newestFirst[i]);
    for (const std::uintptr_t n : {2u, 30u, 4u, 5u}) EXPECT_EQ(number(queue.get()), n);
    EXPECT_TRUE(queue.isEmpty());
}

// A canceller replacing items over and over while the reader takes them: each item arrives
// once, in order, as it was or as replaced, never torn between the two.
TEST(OMOSMessageQueueTest, ReplacingWhileTheReaderTakesLosesAndRepeatsNothing)
{
    constexpr std::uintptr_t count = 20000;
    NTOSMessageQueue queue(true, 3);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The low bit starts clear and the canceller sets it, leaving n readable as item >> 1
        // either way: 3 is put as 6 and may arrive as 7. Setting the bit twice changes nothing, so
        // repeated passes over an item do not matter.
        for (std::uintptr_t n = 1; n <= count; ++n) queue.put(item(n << 1), false);
    });
    std::thread canceller([&] {
        while (!done.load()) {
            queue.replaceItems([](void* it, void*) -> void* { return item(number(it) | 1); }, nullptr);
        }
    });
    std::uintptr_t expected = 1;
    while (expected <= count) {
        while (void* next = queue.get()) {
            if (number(next) >> 1 == expected) {
                ++expected;
                continue;
            }
            ADD_FAILURE() << "got " << (number(next) >> 1) << " where " << expected << " was due";
            // Ends both loops but still reaches the joins below; returning from the test with
            // unjoined threads would terminate the program.
            expected = count + 1;
            break;
        }
        if (expected <= count) queue.pend();
    }
    done = true;
    writer.join();
    canceller.join();
    EXPECT_EQ(queue.get(), nullptr);
}

// The reader's own puts and those of other threads, one after the other, with gets between:
// everything comes out in the order it was put, and the message list and replaceItems see
// exactly what is still queued, however the reader's own puts were stored.
TEST(OMOSMessageQueueTest, TheReadersOwnPutsKeepTheirPlaceAmongOthers)
{
    NTOSMessageQueue queue(true, 3);
    // Makes this thread the queue's owner, so that its own puts and those of the helper threads
    // can be told apart.
    queue.setOwnerThreadId(host::currentThreadId());
    std::uintptr_t expected = 1;
    const auto checkQueued = [&](std::uintptr_t last) {
        OXF::OMList<void*> list;
        queue.getMessageList(list);
        // The numbers from expected up to last are still queued. At n = 50 seven gets have run, so
        // expected is 8 and 50 + 1 - 8 = 43 items remain.
        ASSERT_EQ(static_cast<std::uintptr_t>(list.getCount()), last + 1 - expected);
        for (int i = 0; i < list.getCount(); ++i) EXPECT_EQ(number(list.getAt(i)), last - static_cast<std::uintptr_t>(i));
        std::uintptr_t next = expected;
        queue.replaceItems(
            [](void* it, void* raw) -> void* {
                EXPECT_EQ(number(it), (*static_cast<std::uintptr_t*>(raw))++);
                return it;
            },
            &next);
        EXPECT_EQ(next, last + 1);
    };
    for (std::uintptr_t n = 1; n <= 400; ++n) {
        // Every third put comes from another thread, and 101 to 129 do so in one unbroken run, so
        // the queue sees both alternation and a long stretch from other threads.
        if (n % 3 == 0 || (n > 100 && n < 130)) {
            // Joining at once finishes this put before the next one starts, which makes n the true
            // order.
            std::thread([&] { queue.put(item(n), false); }).join();
        } else {
            queue.put(item(n), false);
        }
        if (n % 7 == 0) {
            // 57 gets run in this loop, which leaves 343 items for the final drain.
            EXPECT_EQ(number(queue.get()), expected++);
        }
        if (n % 50 == 0) checkQueued(n);
    }
    while (void* next = queue.get()) EXPECT_EQ(number(next), expected++);
    EXPECT_EQ(expected, 401u);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.getEventFlag().wait(0), OMOSEventFlag::waitTimedOut) << "the last get left the flag set";
}
