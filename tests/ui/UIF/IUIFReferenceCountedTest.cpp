// Counted objects of the UI framework: the release that takes the count to 0 deletes the
// object, from the small-object allocator that served it; releasing an uncounted object is a
// failed check.
#include <gtest/gtest.h>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFSmallObjectAllocator.h"
#include "ui/UIF/IUIFReferenceCounted.h"

namespace {

// Reports its own destruction through a flag, so the tests can see exactly when a count reaching 0
// deletes the object. They follow the count through addRef() and release(), look for the object's
// memory in the allocator's chunks and check that misuse ends the process.
class Counted : public UIF::IUIFReferenceCounted {
public:
    explicit Counted(bool* deleted) : m_deleted(deleted) {}
    ~Counted() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

}  // namespace

TEST(IUIFReferenceCountedTest, TheLastReleaseDeletesTheObject)
{
    bool deleted = false;
    auto* object = new Counted(&deleted);
    // The creator holds no reference, so a new object needs an addRef() before its first
    // release().
    EXPECT_EQ(object->getRefCount(), 0);
    object->addRef();
    object->addRef();
    object->release();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
    EXPECT_TRUE(deleted);

    bool deletedToo = false;
    auto* fresh = new Counted(&deletedToo);
    fresh->addRef();
    fresh->release();
    EXPECT_TRUE(deletedToo) << "a new object taken and let go is deleted";
}

TEST(IUIFReferenceCountedTest, ObjectsComeFromTheSmallObjectAllocator)
{
    bool deleted = false;
    MMU::CRcPtr<Counted> held(new Counted(&deleted));
    const UIF::CUIFFixedAllocator* fixed = UIF::CUIFSmallObjectAllocator::instance().find(sizeof(Counted));
    ASSERT_NE(fixed, nullptr);
    bool inAChunk = false;
    for (std::size_t i = 0; i < fixed->getChunkCount(); ++i) {
        // The length passed is the chunk's whole block area, block size times blocks per chunk.
        inAChunk |= fixed->getChunk(i).holds(held.get(), fixed->getBlockSize() * fixed->getBlocksPerChunk());
    }
    EXPECT_TRUE(inAChunk);
    held = nullptr;
    EXPECT_TRUE(deleted);
}

TEST(IUIFReferenceCountedDeathTest, ReleasingAnUncountedObjectIsAFailedCheck)
{
    bool deleted = false;
    // On the stack with a count of 0, so this release() has nothing to give back.
    Counted object(&deleted);
    EXPECT_DEATH(object.release(), "Assertion failed! \\(.*IUIFReferenceCounted.cpp");
    auto* held = new Counted(&deleted);
    held->addRef();
    EXPECT_DEATH(held->deleteSelf(), "Assertion failed! \\(.*IUIFReferenceCounted.cpp");
    // The failed deleteSelf() happened in the child process. Here the count is still 1, and this
    // release frees the object.
    held->release();
}
