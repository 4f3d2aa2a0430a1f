// The stitch regulation's events: ids, type tests, pools and token references.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkTesting.h"
#include "framework/PoolHooks.h"
#include "machine/ASL/ASLEvents.h"
#include "support/StepOutcome.h"

namespace {

using namespace ASL;
using Make = std::function<OXF::OMEvent*()>;

// One of every class, in table order.
std::vector<Make> everyEvent()
{
    // Points to no token, so building these events confirms no step. The lambdas copy it because
    // they outlive this function.
    SYMI::CConfirmationTokenPtr none;
    // Makers and not events, so each use gets a fresh one. The position in the list decides the id
    // the test expects: a new event must go where its id falls, not simply where it fits by topic.
    return {
        [] { return new evASLStartSewing(true); },
        [] { return new evASLStopSewing; },
        [] { return new evASLOnStreamReceived; },
        [] { return new evASLOnStreamSent; },
        [] { return new evASLRead(nullptr, 3); },
        [] { return new evASLWrite(nullptr, 1); },
        [] { return new evASLOnCommandExecuted; },
        [] { return new evASLExecuteCommand(nullptr, nullptr); },
        [] { return new evASLAddToCmdList(nullptr, nullptr); },
        [none] { return new evASLDoPrepareTerminate(none); },
        [] { return new evASLCommandDone; },
        [] { return new evASLCommandFailed; },
        [] { return new evASLModeIs('a'); },
        [] { return new evASLCommandTimeout; },
        [] { return new evASLApplicationStarted; },
        [] { return new evASLOnRunToPositionDone; },
        [] { return new evASLFabricNotMoved; },
        [none] { return new evASLTestKmtSensor(none); },
        [none] { return new evASLDoPrepareModeChange(none); },
        [] { return new evASLResolutionIs(0.9F); },
        [] { return new evASLxyDataIs(1, 2, 3, 4); },
        [none] { return new evASLDoStopTestKmtSensor(none); },
        [] { return new evASLOnCommandTimeout(nullptr, nullptr); },
        [] { return new evASLOnCommandFailed(nullptr, nullptr); },
        [] { return new evASLLedIsOn(true); },
        [] { return new evASLDownloadIsNecessary; },
        [] { return new evASLDoStart; },
        [] { return new evASLdoStartDownload; },
        [] { return new evASLStartKMTTest; },
        [none] { return new evASLDoEnterStitchRegulatorMode(none); },
        [] { return new evASLMainDriveBlocked; },
        [] { return new evASLStreamErrorOccurred(3); },
        [] { return new evASLResetUartDevice; },
        [] { return new evASLGetMode(nullptr); },
        [] { return new evASLSetSecuringStitches; },
        [] { return new evASLTimeElapsed; },
        [] { return new evASLOnCommandCancelled; },
        [] { return new evASLCheckResult; },
        [] { return new evASLDownloadFailed; },
        [] { return new evASLSystemModeChanged; },
        [] { return new evASLDoCalibrate; },
        [] { return new evASLDoStop; },
        [] { return new evASLKMT2Uart(evASLKMT2Uart::kError, 5); },
    };
}

using ASLEventsTest = framework_testing::FrameworkTest;

// Builds each event once and checks its id, its type test and whether it is deleted after use. A
// class put in the wrong place fails here with the id its place calls for.
TEST_F(ASLEventsTest, TheIdsAreTheBlockInTableOrderAndEachTypeTestKnowsOnlyItsOwn)
{
    const std::vector<Make> makers = everyEvent();
    // 43 makers stand for the ids 14001 to 14043.
    ASSERT_EQ(makers.size(), 43u);
    for (std::size_t i = 0; i < makers.size(); ++i) {
        std::unique_ptr<OXF::OMEvent> event(makers[i]());
        // The first maker gives 14001, evASLStartSewing, and the last, at index 42, gives 14043,
        // evASLKMT2Uart.
        const auto id = static_cast<std::int16_t>(14001 + i);
        EXPECT_EQ(event->getId(), id);
        // The range goes one past the block at both ends, so a test that is off by one is noticed
        // too.
        for (std::int16_t other = 14000; other <= 14044; ++other) EXPECT_EQ(event->isTypeOf(other), other == id) << id;
        // Only the stream events the reader and writer post again and again stay after use.
        const bool reused = id == 14003 || id == 14004 || id == 14032;
        EXPECT_EQ(event->isDeleteAfterConsume(), !reused) << id;
    }
}

// Fills two pools past their end while all their events stay alive. The expected reports depend on
// whether this is the first run in the process, the block counts do not.
TEST_F(ASLEventsTest, APoolRunsEmptyAfterItsBlocksWithOneReportAndServesFromTheHeap)
{
    // A pool reports running empty once in the life of the process: a run repeated in the same
    // process sees no report at all.
    static int runs = 0;
    // The old value is compared, so this is true for the first run only; the static keeps the
    // count when the test is repeated.
    const bool first = runs++ == 0;
    RecordedPoolHooks hooks;
    // The returned vector owns the events. As long as it lives their blocks stay taken, so the
    // results below must be kept in variables or the pool would fill up again.
    const auto fill = [](const Make& make, std::size_t count) {
        std::vector<std::unique_ptr<OXF::OMEvent>> alive;
        for (std::size_t i = 0; i < count; ++i) alive.emplace_back(make());
        return alive;
    };
    // Eight events take exactly the blocks this pool has; taking the last one is not yet a report.
    const auto eight = fill([] { return new evASLStartSewing(false); }, 8);
    EXPECT_TRUE(RecordedPoolHooks::empties().empty());
    // The ninth event finds the pool empty and causes the report; the tenth finds it empty as well
    // and adds none.
    const auto more = fill([] { return new evASLStartSewing(false); }, 2);
    ASSERT_EQ(RecordedPoolHooks::empties().size(), first ? 1u : 0u);
    if (first) {
        EXPECT_NE(RecordedPoolHooks::empties()[0].text.find("evASLStartSewing"), std::string::npos);
    }
    // Ten events are alive but only eight use blocks, so the other two came from the heap.
    EXPECT_EQ(evASLStartSewing::getPool().getUsedCount(), 8u);

    // This pool has sixteen blocks, and the size below is still that of the first pool's report.
    // The seventeenth event brings the second.
    const auto sixteen = fill([] { return new evASLStreamErrorOccurred(1); }, 16);
    EXPECT_EQ(RecordedPoolHooks::empties().size(), first ? 1u : 0u);
    const auto seventeenth = fill([] { return new evASLStreamErrorOccurred(1); }, 1);
    ASSERT_EQ(RecordedPoolHooks::empties().size(), first ? 2u : 0u);
    if (first) {
        EXPECT_NE(RecordedPoolHooks::empties()[1].text.find("evASLStreamErrorOccurred"), std::string::npos);
    }
}

TEST_F(ASLEventsTest, ATokenEventDiscardedUnconsumedStillConfirmsItsStep)
{
    // Declared before the event because the token writes into it when it ends.
    testing_support::StepOutcome outcome;
    // A plain pointer, since disposeIfDynamic deletes the event itself and a smart pointer would
    // delete it a second time. After this statement the event holds the only reference to the
    // token.
    auto* event = new evASLDoPrepareModeChange(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
    EXPECT_EQ(outcome.done, 0);
    // Deleting the event drops the last reference, and the token then reports its step as done
    // although nobody handled the event. The pointer must not be used after this.
    event->disposeIfDynamic();
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.failed, 0);
}

}  // namespace
