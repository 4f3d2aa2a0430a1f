/*
 * Tests the counting pointers CRcPtr and CRcPtrConst on an object that holds its own reference
 * count. Each pointer adds a reference through addRef() and gives it back through release(), and
 * the release that reaches zero deletes the object. The static counter Counted::destroyed shows
 * when that happens; SetUp() resets it because all tests share it.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "framework/MMU/CRcPtr.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TestSupport.h"

using MMU::CRcPtr;
using MMU::CRcPtrConst;

namespace {

// An object that keeps its own count, as the system's counted objects do.
class Counted {
public:
    static std::atomic<int> destroyed;
    void addRef() { OSSI::IOSServiceMGR::incrementCounter(&m_count); }
    void release()
    {
        if (OSSI::IOSServiceMGR::decrementCounter(&m_count) == 0) delete this;
    }
    int value() const { return 3; }

private:
    // Being private, the destructor can only be reached through release(), so neither a local
    // Counted nor an outside delete compiles.
    ~Counted() { ++destroyed; }
    // The count starts at zero: the first pointer brings it to 1, not the creation.
    std::uint16_t m_count = 0;
};
std::atomic<int> Counted::destroyed{0};

class CRcPtrTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::destroyed = 0; }
    ScopedOSService service;
};

TEST_F(CRcPtrTest, LastPointerDeletesTheObject)
{
    {
        CRcPtr<Counted> a(new Counted);
        CRcPtr<Counted> b(a);
        {
            CRcPtr<Counted> c;
            c = b;
            EXPECT_EQ(c->value(), 3);
        }
        EXPECT_EQ(Counted::destroyed, 0);
    }
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST_F(CRcPtrTest, AssigningThePointerOfTheSameObjectLeavesItAlive)
{
    Counted* object = new Counted;
    CRcPtr<Counted> a(object);
    // Two pointers made separately from one raw address still share a count, because it lives in
    // the object.
    CRcPtr<Counted> b(object);
    a = b;
    a = object;
    CRcPtr<Counted>& same = a;
    a = same;
    EXPECT_EQ(Counted::destroyed, 0);
    // After the three assignments the count must still be 2. Had one of them lost a reference, the
    // object would die here; had one added a reference, it would outlive the last pointer.
    b = nullptr;
    EXPECT_EQ(Counted::destroyed, 0);
    EXPECT_EQ(a.get(), object);
    a = nullptr;
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_TRUE(a.isNull());
}

TEST_F(CRcPtrTest, AssigningAnotherObjectReleasesTheOldOne)
{
    CRcPtr<Counted> a(new Counted);
    a = new Counted;
    EXPECT_EQ(Counted::destroyed, 1);
    CRcPtr<Counted> empty;
    a = empty;
    EXPECT_EQ(Counted::destroyed, 2);
}

TEST_F(CRcPtrTest, ConstPointerCountsTheSameObject)
{
    CRcPtr<Counted> owner(new Counted);
    {
        CRcPtrConst<Counted> view(owner.get());
        CRcPtrConst<Counted> copy(view);
        // From here only the two const pointers hold the object, so they must count on their own.
        owner = nullptr;
        EXPECT_EQ(Counted::destroyed, 0);
        EXPECT_EQ(copy->value(), 3);
    }
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST_F(CRcPtrTest, EightThreadsCopyingAndReleasingDeleteTheObjectOnce)
{
    CRcPtr<Counted> origin(new Counted);
    copyAndReleaseOnEightThreads(origin);
    // origin is still in scope here, so the helper must have given up origin's reference too.
    EXPECT_EQ(Counted::destroyed, 1);
}

using CRcPtrDeathTest = CRcPtrTest;

TEST_F(CRcPtrDeathTest, DereferencingAnEmptyPointerIsAFailedCheck)
{
    CRcPtr<Counted> empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_DEATH((void)empty->value(), "Assertion failed! \\(");
    CRcPtrConst<Counted> emptyConst;
    EXPECT_DEATH((void)emptyConst->value(), "Assertion failed! \\(");
}

}  // namespace
