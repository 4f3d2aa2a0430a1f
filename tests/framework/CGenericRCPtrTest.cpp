/*
 * Reference-counted pointers share one count holder per object, and the holders come from a pool
 * of their own. The tests therefore watch two figures: how often Shared's destructor ran, and how
 * many holders are in use compared with the start of the test. Together they show objects deleted
 * too early, twice or not at all, and holders that were not given back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

#include "framework/MMU/CGenericRCPtr.h"
#include "framework/TestSupport.h"

using MMU::CCountHolder;
using MMU::CGenericRCPtr;

namespace {

struct Shared {
    static std::atomic<int> destroyed;
    virtual ~Shared() { ++destroyed; }
    int value = 7;
};
std::atomic<int> Shared::destroyed{0};

class CGenericRCPtrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shared::destroyed = 0;
        // Holders are compared with this starting figure, so ones already in use elsewhere do not
        // disturb the counts.
        holdersBefore = holdersInUse();
    }
    static std::uint32_t holdersInUse() { return CCountHolder::getPool().getUsedCount(); }

    ScopedOSService service;
    std::uint32_t holdersBefore = 0;
};

TEST_F(CGenericRCPtrTest, LastOfThreeCopiesDeletesTheObjectOnceInAnyOrder)
{
    std::array<int, 3> order{0, 1, 2};
    // next_permutation goes through all six release orders, starting from the sorted one. The
    // optionals let each pointer be ended at a chosen moment.
    do {
        Shared::destroyed = 0;
        std::array<std::optional<CGenericRCPtr<Shared>>, 3> ptrs;
        ptrs[0].emplace(new Shared);
        ptrs[1].emplace(*ptrs[0]);
        ptrs[2].emplace(*ptrs[1]);
        EXPECT_EQ(holdersInUse(), holdersBefore + 1);  // one holder shared by all three
        ptrs[order[0]].reset();
        ptrs[order[1]].reset();
        EXPECT_EQ(Shared::destroyed, 0);
        ptrs[order[2]].reset();
        EXPECT_EQ(Shared::destroyed, 1);
        EXPECT_EQ(holdersInUse(), holdersBefore);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(CGenericRCPtrTest, EmptyPointersEachUseAHolderOfTheirOwn)
{
    {
        CGenericRCPtr<Shared> empty;
        EXPECT_TRUE(empty.isNull());
        EXPECT_EQ(empty.get(), nullptr);
        EXPECT_EQ(holdersInUse(), holdersBefore + 1);
        // Copying an empty pointer does not share its holder, unlike copying a full one, so three
        // empty pointers make three holders.
        CGenericRCPtr<Shared> copy(empty);
        EXPECT_EQ(holdersInUse(), holdersBefore + 2);
        CGenericRCPtr<Shared> fromNull(nullptr);
        EXPECT_EQ(holdersInUse(), holdersBefore + 3);
    }
    EXPECT_EQ(holdersInUse(), holdersBefore);
}

TEST_F(CGenericRCPtrTest, AssigningTheHeldObjectChangesNoCount)
{
    Shared* object = new Shared;
    {
        CGenericRCPtr<Shared> p(object);
        // Assigning the raw pointer that p already holds must neither delete the object nor start
        // a second count for it, since two counts would delete it twice.
        p = object;
        CGenericRCPtr<Shared> q(p);
        q = p;
        p = q;
        CGenericRCPtr<Shared>& same = p;
        p = same;
        EXPECT_EQ(p->value, 7);
    }
    EXPECT_EQ(Shared::destroyed, 1);  // the count stayed exact: the last of the two deleted it
    EXPECT_EQ(holdersInUse(), holdersBefore);
}

TEST_F(CGenericRCPtrTest, AssignmentReleasesTheOldObject)
{
    CGenericRCPtr<Shared> p(new Shared);
    CGenericRCPtr<Shared> q(new Shared);
    p = q;  // p's first object had no other pointer
    EXPECT_EQ(Shared::destroyed, 1);
    EXPECT_EQ(p.get(), q.get());
    // The second object survives this because p still shares it. It goes when p is set to null,
    // and the third one when q takes over the empty pointer.
    q = new Shared;
    EXPECT_EQ(Shared::destroyed, 1);
    p = nullptr;
    EXPECT_EQ(Shared::destroyed, 2);
    EXPECT_TRUE(p.isNull());
    CGenericRCPtr<Shared> empty;
    q = empty;
    EXPECT_EQ(Shared::destroyed, 3);
    EXPECT_TRUE(q.isNull());
}

TEST_F(CGenericRCPtrTest, AssigningAPointerOwnedByTheOldObjectKeepsTheNewOneAlive)
{
    struct Node : Shared {
        CGenericRCPtr<Shared> next;
    };
    Node* head = new Node;
    head->next = new Shared;
    CGenericRCPtr<Shared> p(head);
    // Releasing the old Node destroys its member next, which is the right-hand side here. The
    // assignment must have taken its share of the new object before that, or p would be left with
    // a deleted one.
    p = head->next;  // the old object, and with it the source pointer, dies during this
    EXPECT_EQ(Shared::destroyed, 1);
    EXPECT_EQ(p->value, 7);
}

TEST_F(CGenericRCPtrTest, EightThreadsCopyingAndReleasingDeleteTheObjectOnce)
{
    CGenericRCPtr<Shared> origin(new Shared);
    // origin holds the object throughout, so the count never reaches zero however the threads
    // interleave. One lost update would show as an early deletion or as none after origin is
    // cleared.
    runOnThreads(8, [&](int) {
        for (int i = 0; i < 100'000; ++i) {
            CGenericRCPtr<Shared> copy(origin);
            CGenericRCPtr<Shared> second;
            second = copy;
            EXPECT_EQ(second->value, 7);
        }
    });
    EXPECT_EQ(Shared::destroyed, 0);
    origin = nullptr;
    EXPECT_EQ(Shared::destroyed, 1);
}

TEST_F(CGenericRCPtrTest, LastReleaseOnAWorkerThreadDeletesTheObjectOnce)
{
    CGenericRCPtr<Shared> origin(new Shared);
    copyAndReleaseOnEightThreads(origin);
    EXPECT_EQ(Shared::destroyed, 1);
    EXPECT_EQ(holdersInUse(), holdersBefore + 1);  // only origin's own empty holder
}

using CGenericRCPtrDeathTest = CGenericRCPtrTest;

TEST_F(CGenericRCPtrDeathTest, DereferencingAnEmptyPointerIsAFailedCheck)
{
    CGenericRCPtr<Shared> empty;
    EXPECT_DEATH((void)empty->value, "Assertion failed! \\(");
}

TEST_F(CGenericRCPtrDeathTest, HolderOfAnotherSizeIsRefused)
{
    // The operator is called directly because a normal new expression for CCountHolder would pass
    // the right size.
    EXPECT_DEATH((void)CCountHolder::operator new(sizeof(CCountHolder) + 1), "Assertion failed! \\(");
}

}  // namespace
