/*
 * Moves reactive objects to another framework thread before their behavior starts, then checks the
 * thread reported for them and, for the started one, the thread id it recorded.
 */
#include "framework/FrameworkTesting.h"
#include "framework/OSSI/ThreadHelpers.h"

namespace {

using framework_testing::FrameworkTest;
using framework_testing::Recorder;

using ThreadHelpersTest = FrameworkTest;

TEST_F(ThreadHelpersTest, AnObjectMovedBeforeItStartsIsServedOnItsNewThread)
{
    OXF::OMThread* first = startedThread("First");
    OXF::OMThread* second = startedThread("Second");
    auto& recorder = make<Recorder>(first);
    EXPECT_EQ(OSSI::getThread(recorder), first);

    OSSI::setThread(recorder, second);
    EXPECT_EQ(OSSI::getThread(recorder), second);
    // Asserted, not just expected: back() below needs at least one recorded id.
    ASSERT_TRUE(recorder.startBehavior());
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(recorder.threadIds().back(), second->getOSThreadId());

    // No thread: the framework main thread.
    auto& other = make<Recorder>(first);
    OSSI::setThread(other, nullptr);
    EXPECT_EQ(OSSI::getThread(other), OXF::getMainThread());
}

}  // namespace
