// The design engine's iterators: the simple stitch iterator's order and answers, and the
// holders' counting: copies count up, a holder reset to its own iterator changes nothing, and
// the last holder destroys the iterator once. Without an engine, the engine is null.
#include <gtest/gtest.h>

#include "interfaces/UEPI/IUepMGR.h"
#include "interfaces/UEPI/StitchIterators.h"

namespace {

class CCountedIterator : public UEPI::CSimpleStitchIterator {
public:
    explicit CCountedIterator(int& destroyed) : m_destroyed(destroyed) {}
    void destroy() override
    {
        ++m_destroyed;
        CSimpleStitchIterator::destroy();
    }

private:
    int& m_destroyed;
};

}  // namespace

TEST(DesignIteratorsTest, TheSimpleStitchIteratorGivesItsStitchesInOrder)
{
    UEPI::CSimpleStitchIterator stitches;
    stitches.addStitch(0, 0, 0);
    stitches.addStitch(10, 0, 1);
    stitches.addStitch(20, 5, 4);
    EXPECT_EQ(stitches.getCount(), 3);
    const bool isStitch[] = {true, false, true};
    const bool isMarker[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        const UEPI::IStitchCoord* stitch = stitches.next();
        ASSERT_NE(stitch, nullptr);
        float x = -1;
        float y = -1;
        stitch->getPosition(x, y);
        EXPECT_EQ(x, i * 10.0F);
        EXPECT_EQ(stitch->isStitch(), isStitch[i]);
        EXPECT_EQ(stitch->isMarker(), isMarker[i]);
        EXPECT_FALSE(stitch->hasFlags(~0U));
    }
    EXPECT_EQ(stitches.next(), nullptr);
    stitches.reset();
    EXPECT_EQ(stitches.getCurrent()->getType(), 0);
    stitches.next();
    stitches.next();
    stitches.addStitch(30, 0, 2);
    EXPECT_EQ(stitches.next()->getType(), 0) << "adding moves the cursor back to the first stitch";
    EXPECT_DEATH(
        {
            std::int8_t dx = 0;
            std::int8_t dy = 0;
            std::int32_t extra = 0;
            stitches.nextStep(dx, dy, extra);
        },
        "Assertion failed");
}

TEST(DesignIteratorsTest, HoldersCountTheirIteratorAndTheLastOneDestroysItOnce)
{
    int destroyed = 0;
    auto* iterator = new CCountedIterator(destroyed);
    {
        UEPI::CIteratorAccess<UEPI::IStitchIterator*> first;
        first.reset(iterator);
        EXPECT_EQ(iterator->getRefCount(), 1);
        first.reset(iterator);
        EXPECT_EQ(iterator->getRefCount(), 1);
        {
            UEPI::CIteratorAccess<UEPI::IStitchIterator*> second(first);
            EXPECT_EQ(second.get(), iterator);
            EXPECT_EQ(iterator->getRefCount(), 2);
            UEPI::CIteratorAccess<UEPI::IStitchIterator*> third;
            third = second;
            EXPECT_EQ(iterator->getRefCount(), 3);
            third.reset(nullptr);
            EXPECT_EQ(iterator->getRefCount(), 2);
        }
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(iterator->getRefCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
    auto* unheld = new UEPI::CSimpleStitchIterator;
    EXPECT_DEATH(unheld->release(), "Assertion failed");
    unheld->destroy();
}

TEST(DesignIteratorsTest, WithoutAnEngineTheEngineIsNull)
{
    EXPECT_EQ(UEPI::IUepMGR::getInstance(), nullptr);
    UEPI::IUepMGR::deleteInstance();
    EXPECT_EQ(UEPI::IUepMGR::getInstance(), nullptr);
    EXPECT_DEATH(UEPI::IUepMGR::setInstance(nullptr), "Assertion failed");
}
