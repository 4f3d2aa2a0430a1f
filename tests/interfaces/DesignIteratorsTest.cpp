// The design engine's iterators: the simple stitch iterator's order and answers, and the
// holders' counting: copies count up, a holder reset to its own iterator changes nothing, and
// the last holder destroys the iterator once. Without an engine, the engine is null.
#include <gtest/gtest.h>

#include "interfaces/HGD/HoopGeometry.h"
#include "interfaces/UEPI/Designs.h"
#include "interfaces/UEPI/IUepMGR.h"
#include "interfaces/UEPI/StitchIterators.h"

namespace {

// A simple stitch iterator that reports its destruction to a counter outside itself, so the test
// can read the count after the iterator has ended.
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

// An engine's iterator over a list of items, counting its destruction.
template <class Interface, class Item>
class CListIterator : public Interface {
public:
    CListIterator(std::vector<Item*> items, int& destroyed) : m_items(std::move(items)), m_destroyed(destroyed) {}
    void destroy() override
    {
        // Counted first, because no member may be touched after delete this. The object must
        // therefore have been made with new.
        ++m_destroyed;
        delete this;
    }
    std::int32_t getCount() override { return static_cast<std::int32_t>(m_items.size()); }
    // Past the end it gives null and leaves the cursor where it is. A null item looks the same to
    // the caller as the end of the list.
    Item* next() override { return m_cursor < m_items.size() ? m_items[m_cursor++] : nullptr; }

protected:
    // The items belong to someone else; destroying the iterator leaves them alone.
    std::vector<Item*> m_items;
    std::size_t m_cursor = 0;

private:
    int& m_destroyed;
};

// Adds fixed answers to the list. agrees is true only for an empty list together with true, and
// getFirst looks at the front without moving the cursor.
class CStopLayers : public CListIterator<UEPI::IStopLayerIterator, UEPI::IStopLayer> {
public:
    using CListIterator::CListIterator;
    bool agrees(std::vector<std::int32_t>& items, bool value) override { return items.empty() && value; }
    UEPI::IStopLayer* getFirst() override { return m_items.empty() ? nullptr : m_items.front(); }
};

class CDesigns : public CListIterator<UEPI::IDesignIterator, UEPI::IDesign> {
public:
    using CListIterator::CListIterator;
};

// A combination that hands out its own iterators, as an engine does.
class CCombination : public UEPI::IDesignSet {
public:
    explicit CCombination(int& destroyed) : m_destroyed(destroyed) {}
    void clear() override {}
    void getBoundingRect(HGD::CRect&, std::int32_t) override {}
    void getStitches(UEPI::CIteratorAccess<UEPI::IStitchIterator*>&) override {}
    void setStitchLength(HGD::CScale) override {}
    std::int32_t getId(std::int32_t) override { return 0; }
    std::string getName() override { return "combination"; }
    UEPI::IDesignSettings* getSettings() override { return nullptr; }
    void getStopLayers(UEPI::CIteratorAccess<UEPI::IStopLayerIterator*>& layers) override
    {
        // Each call makes a new iterator and leaves it to the holder, whose count decides when it
        // is destroyed. The two layers are null: they count as 2 but cannot be told from the end
        // of the list.
        layers.reset(new CStopLayers({nullptr, nullptr}, m_destroyed));
    }
    void prepareToolLayer() override {}
    void setName(const std::string&) override {}
    void applyTransform(const UICEby::CUICEbyAffineTransform&) override {}
    UEPI::IDesign* addStitches(UEPI::CIteratorAccess<UEPI::IStitchIterator*>, std::int32_t) override { return this; }
    void getParameter(CParameterPtr&) override {}
    void getDesigns(UEPI::CIteratorAccess<UEPI::IDesignIterator*>& designs) override
    {
        // A combination is itself a design, so it can serve as the only item of its own list.
        designs.reset(new CDesigns({this}, m_destroyed));
    }
    UEPI::IDesign* load(FSAI::IReader&, const PCC::CCatalogNode*, std::int32_t) override { return nullptr; }
    UEPI::IDesign* loadLettering(FSAI::IReader&, const PCC::CCatalogNode*, std::int32_t) override { return nullptr; }
    bool joinDesigns(std::int32_t) override { return false; }

private:
    // Shared by both kinds of iterator handed out, so the test reads one total.
    int& m_destroyed;
};

}  // namespace

TEST(DesignIteratorsTest, TheSimpleStitchIteratorGivesItsStitchesInOrder)
{
    UEPI::CSimpleStitchIterator stitches;
    // The third argument is the type. Types 0 and 4 answer as stitches and type 1 does not; only
    // type 4 is also a marker.
    stitches.addStitch(0, 0, 0);
    stitches.addStitch(10, 0, 1);
    stitches.addStitch(20, 5, 4);
    EXPECT_EQ(stitches.getCount(), 3);
    const bool isStitch[] = {true, false, true};
    const bool isMarker[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        const UEPI::IStitchCoord* stitch = stitches.next();
        ASSERT_NE(stitch, nullptr);
        // No stitch lies at -1, so a getPosition that wrote nothing would fail the check of x.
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
    // getCurrent looks at the stitch under the cursor without stepping past it.
    EXPECT_EQ(stitches.getCurrent()->getType(), 0);
    // Two steps bring the cursor to the third stitch, of type 4. Without the move back, the next
    // call after addStitch would return that one and not type 0.
    stitches.next();
    stitches.next();
    stitches.addStitch(30, 0, 2);
    EXPECT_EQ(stitches.next()->getType(), 0) << "adding moves the cursor back to the first stitch";
    // nextStep fails a check on this iterator. The statement runs in a child process, so the test
    // itself goes on.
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
        // The count must not touch zero on the way: releasing the old iterator before taking the
        // same one again would destroy it while it is still held.
        first.reset(iterator);
        EXPECT_EQ(iterator->getRefCount(), 1);
        {
            // Copy construction and assignment each add a holder, giving 2 and then 3; a reset to
            // null takes one away.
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
        // third was already empty, so leaving the block released only the reference of second.
        EXPECT_EQ(iterator->getRefCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
    // With no holder there is no reference to release, so release fails a check. That happens in
    // the child process; here the iterator still exists and is ended by calling destroy directly.
    auto* unheld = new UEPI::CSimpleStitchIterator;
    EXPECT_DEATH(unheld->release(), "Assertion failed");
    unheld->destroy();
}

TEST(DesignIteratorsTest, WithoutAnEngineTheEngineIsNull)
{
    // Relies on no engine being installed when the test starts. Deleting a missing engine is
    // allowed and changes nothing, while installing null is a failed check.
    EXPECT_EQ(UEPI::IUepMGR::getInstance(), nullptr);
    UEPI::IUepMGR::deleteInstance();
    EXPECT_EQ(UEPI::IUepMGR::getInstance(), nullptr);
    EXPECT_DEATH(UEPI::IUepMGR::setInstance(nullptr), "Assertion failed");
}

TEST(DesignIteratorsTest, TheCombinationIsADesignAndHandsOutCountedIteratorsOfDesignsAndStopLayers)
{
    int destroyed = 0;
    CCombination combination(destroyed);
    // The calls below go through the base interface, as they would for a single design.
    UEPI::IDesign& asDesign = combination;
    {
        UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> layers;
        asDesign.getStopLayers(layers);
        ASSERT_NE(layers.get(), nullptr);
        EXPECT_EQ(layers.get()->getCount(), 2);
        std::vector<std::int32_t> items;
        EXPECT_TRUE(layers.get()->agrees(items, true));
        EXPECT_EQ(layers.get()->getFirst(), nullptr);
        EXPECT_EQ(layers.get()->next(), nullptr);
        // getCount is the length of the list, not what is left of it, so it stays 2 after next.
        EXPECT_EQ(layers.get()->getCount(), 2);
        UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> copy(layers);
        EXPECT_EQ(layers.get()->getRefCount(), 2);

        UEPI::CIteratorAccess<UEPI::IDesignIterator*> designs;
        asDesign.getDesigns(designs);
        EXPECT_EQ(designs.get()->next(), &combination);
        EXPECT_EQ(designs.get()->next(), nullptr);
    }
    // Three holders ended but only two iterators existed: layers and copy shared one, which was
    // destroyed once.
    EXPECT_EQ(destroyed, 2);
}
