/*
 * Checks the state classes from two sides. The Tree tests call enter and exit functions directly,
 * without events or threads, to show how each composite records its current sub-state and how the
 * active leaf follows from those records. The lamp tests run a complete statechart on its own
 * thread with a timeout.
 */
#include "framework/OXF/OMState.h"

#include <gtest/gtest.h>

#include "FrameworkTesting.h"
#include "LampStatechart.h"

namespace lamp {
QEL_DEFINE_POOL(evLampSwitch, 8);
}

namespace {

// ROOT -> Outer (composite) -> A, B; and a leaf C beside Outer. Base behaviour only.
struct Tree {
    OXF::OMComponentState root;
    OXF::OMOrState outer{&root};
    OXF::OMLeafState* a = new OXF::OMLeafState(&outer, &root);
    OXF::OMLeafState* b = new OXF::OMLeafState(&outer, &root);
    OXF::OMLeafState* c = new OXF::OMLeafState(&root, &root);
    // The leaves go first, while the outer and root states they were given are still alive; those
    // two are members and are destroyed after this body.
    ~Tree()
    {
        delete c;
        delete b;
        delete a;
    }
};

class LampTest : public framework_testing::FrameworkTest {};

}  // namespace

TEST(OMStateTest, EnteringALeafRegistersItAlongTheWay)
{
    Tree tree;
    tree.outer.enterState();
    tree.b->enterDefault();

    EXPECT_EQ(tree.root.getSubState(), &tree.outer);
    EXPECT_EQ(tree.outer.getSubState(), tree.b);
    EXPECT_EQ(tree.root.getActiveLeaf(), tree.b);
    EXPECT_TRUE(tree.b->isIn());
    EXPECT_FALSE(tree.a->isIn());
    EXPECT_TRUE(tree.root.isIn());
}

TEST(OMStateTest, ACompositeReEntersTheSubStateStillRecordedAndForgetsItOnExit)
{
    Tree tree;
    tree.outer.enterState();
    tree.b->enterDefault();
    tree.c->enterDefault();  // the parent of Outer moves on; Outer still records B

    EXPECT_FALSE(tree.outer.isIn());
    tree.outer.enterDefault();
    EXPECT_EQ(tree.root.getActiveLeaf(), tree.b);

    tree.outer.exitState();
    EXPECT_EQ(tree.outer.getSubState(), nullptr);
}

TEST(OMStateTest, ALeafIsNoLongerInOnceItsParentEnteredAnotherSubState)
{
    Tree tree;
    // Outer's own enterState is not called here, and the answers still differ between A and B:
    // entering B replaces A in Outer's record.
    tree.a->enterDefault();
    tree.b->enterDefault();
    EXPECT_FALSE(tree.a->isIn());
    EXPECT_TRUE(tree.b->isIn());
}

TEST(OMStateTest, AnEventNoStateTakesReachesTheRootAndIsNotConsumed)
{
    Tree tree;
    tree.b->enterDefault();
    // 0 means that the event was not consumed.
    EXPECT_EQ(tree.b->takeEvent(), 0);
    EXPECT_EQ(tree.outer.takeEvent(), 0);
    EXPECT_TRUE(tree.root.isCompleted());
}

TEST_F(LampTest, TheLampSwitchesOnAndGoesOffAfterItsTimeout)
{
    OXF::OMThread* thread = startedThread("lamp");
    auto& lamp = make<lamp::CLamp>(thread);
    auto& witness = make<framework_testing::Recorder>(thread);

    ASSERT_TRUE(lamp.send(new lamp::evLampSwitch()));
    // The witness's probe is queued behind the switch event on the same thread, so the lamp has
    // handled the switch once flush returns.
    ASSERT_TRUE(witness.flush());
    EXPECT_TRUE(lamp.isOn());
    tick(3);
    ASSERT_TRUE(witness.flush());

    EXPECT_FALSE(lamp.isOn());
    EXPECT_EQ(lamp.timesSwitchedOn(), 1);
    EXPECT_EQ(lamp.timesTimedOut(), 1);
}

TEST_F(LampTest, SwitchingOffEarlyCancelsTheTimeout)
{
    OXF::OMThread* thread = startedThread("lamp");
    auto& lamp = make<lamp::CLamp>(thread);
    auto& witness = make<framework_testing::Recorder>(thread);

    ASSERT_TRUE(lamp.send(new lamp::evLampSwitch()));
    ASSERT_TRUE(lamp.send(new lamp::evLampSwitch()));
    // Longer than the 3 ticks after which the lamp timed out in the test above.
    tick(5);
    ASSERT_TRUE(witness.flush());

    EXPECT_FALSE(lamp.isOn());
    EXPECT_EQ(lamp.timesTimedOut(), 0);
}
