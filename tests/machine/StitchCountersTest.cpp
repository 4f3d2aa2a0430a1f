// The machine's counters on their own: the records the run modes count in, the maintenance
// count, the stored record read back with its repairs, and stitches counted on one thread while
// another changes the run mode.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <limits>
#include <thread>

#include "machine/MAC/CStitchCounters.h"
#include "persistence/SDDI/CStitchCounterData.h"

namespace {

using MAC::CStitchCounters;

// Record values are numbered from 1 and the array from 0, so entry 0 becomes value 1. valuesOf()
// is the inverse, which lets a table row give the stored and the read record in the same order.
SDDI::CStitchCounterData recordOf(const std::array<std::int32_t, 9>& values)
{
    SDDI::CStitchCounterData data;
    for (int i = 0; i < 9; ++i) data.setValue(i + 1, values[static_cast<std::size_t>(i)]);
    return data;
}

// Reads the counters through toRecord(), so a comparison covers what would be stored, references
// and minutes included.
std::array<std::int32_t, 9> valuesOf(const CStitchCounters& counters)
{
    SDDI::CStitchCounterData data;
    counters.toRecord(data);
    std::array<std::int32_t, 9> values{};
    for (int i = 0; i < 9; ++i) values[static_cast<std::size_t>(i)] = data.getValue(i + 1);
    return values;
}

}  // namespace

TEST(StitchCountersTest, EachRunModeCountsInItsRecordAndOnlyThreeModesCount)
{
    // Run modes 1 and 3 share the embroidery record. The record is kept as a plain int so that -1
    // can stand for a run mode that has none.
    const struct {
        std::int32_t runMode;
        int record;  // -1: none
    } cases[] = {{0, CStitchCounters::Sewing},     {1, CStitchCounters::Embroidery}, {3, CStitchCounters::Embroidery},
                 {6, CStitchCounters::StitchRegulator}, {2, -1}, {4, -1}, {5, -1}, {8, -1}, {9, -1}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runMode);
        CStitchCounters counters;
        counters.setRunMode(c.runMode);
        for (int i = 0; i < 3; ++i) counters.countStitch();
        // Both calls advance the power-on minutes, but only the one with true advances the working
        // minutes, hence 2 and 1 below. In a run mode without a record even the power-on minutes
        // stay at 0.
        counters.countMinute(true);
        counters.countMinute(false);
        EXPECT_EQ(counters.isCounting(), c.record >= 0);
        EXPECT_EQ(counters.totalStitches(), c.record >= 0 ? 3 : 0);
        EXPECT_EQ(counters.getPowerOnMinutes(), c.record >= 0 ? 2 : 0);
        EXPECT_EQ(counters.totalWorkingMinutes(), c.record >= 0 ? 1 : 0);
        // The guard keeps -1 from being cast to EMode, which has no such record to look up.
        if (c.record >= 0) {
            EXPECT_EQ(counters.record(static_cast<CStitchCounters::EMode>(c.record)).stitches.load(), 3);
            EXPECT_EQ(counters.record(static_cast<CStitchCounters::EMode>(c.record)).workingMinutes.load(), 1);
        }
    }
}

// 100 sewn, 100 embroidered, 51 stitch-regulated: 100 + 50 + 25 (halves rounded down).
TEST(StitchCountersTest, TheMaintenanceCountTakesHalfTheEmbroideredAndRegulatedStitchesAndResetsMoveTheReferences)
{
    CStitchCounters counters;
    for (auto [runMode, stitches] : {std::pair{0, 100}, std::pair{1, 100}, std::pair{6, 51}}) {
        counters.setRunMode(runMode);
        for (int i = 0; i < stitches; ++i) counters.countStitch();
    }
    EXPECT_EQ(counters.totalStitches(), 251);
    EXPECT_EQ(counters.maintenanceCount(), 175);
    EXPECT_EQ(counters.stitchesSinceMaintenance(), 175);
    // Moves both references up to the count of 175, so the stitches since lubrication drop to 0 as
    // well.
    counters.resetMaintenance();
    EXPECT_EQ(counters.stitchesSinceLubrication(), 0);
    EXPECT_EQ(counters.stitchesSinceMaintenance(), 0);
    // The loop above left run mode 6, where ten more stitches would raise the count by only 5 (61
    // halved is 30, up from 25). In run mode 0 each stitch counts whole, so the count goes from
    // 175 to 185.
    counters.setRunMode(0);
    for (int i = 0; i < 10; ++i) counters.countStitch();
    // Moves the lubrication reference alone: 185 - 185 = 0 since lubrication, while maintenance
    // keeps its reference at 175 and shows 10.
    counters.resetLubrication();
    EXPECT_EQ(counters.stitchesSinceLubrication(), 0);
    EXPECT_EQ(counters.stitchesSinceMaintenance(), 10);
}

// Values: 1 regulated stitches, 2 embroidery stitches, 3 lubrication reference, 4 maintenance
// reference, 5 sewing stitches, 6 regulated minutes, 7 embroidery minutes, 8 power-on
// minutes, 9 sewing minutes.
TEST(StitchCountersTest, TheStoredRecordIsReadWithItsRepairs)
{
    const struct {
        const char* what;
        std::array<std::int32_t, 9> stored;
        std::array<std::int32_t, 9> read;
    } cases[] = {
        {"as stored", {40, 60, 30, 20, 100, 1, 2, 3, 4}, {40, 60, 30, 20, 100, 1, 2, 3, 4}},
        {"negative counts read as 0", {-1, 60, 0, 0, -1, -5, 2, -3, 4}, {0, 60, 0, 0, 0, 0, 2, 0, 4}},
        // Maintenance count 0 + 30 + 20 = 50.
        {"references above the count come down", {40, 60, 1000, 900, -1, 0, 0, 0, 0}, {40, 60, 50, 50, 0, 0, 0, 0, 0}},
        {"the lubrication reference is raised to the maintenance one", {40, 60, 5, 10, 0, 0, 0, 0, 0},
         {40, 60, 10, 10, 0, 0, 0, 0, 0}},
        {"negative references stay", {0, 0, -7, -9, 0, 0, 0, 0, 0}, {0, 0, -7, -9, 0, 0, 0, 0, 0}},
        {"a stitch sum beyond 32 bits resets every stitch count",
         {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
          0, 0, std::numeric_limits<std::int32_t>::max(), 5, 6, 7, 8},
         {0, 0, 0, 0, 0, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStitchCounters counters;
        counters.fromRecord(recordOf(c.stored));
        // The references are limited by the maintenance count, so the record has to be loaded
        // first. A row checks the outcome of both calls together and does not tell which of them
        // made a repair.
        counters.capReferences();
        EXPECT_EQ(valuesOf(counters), c.read);
    }
}

// Stitches counted on the drive's thread while the run mode changes on another: none is lost
// or counted twice.
TEST(StitchCountersTest, StitchesCountedWhileTheRunModeChangesAreExact)
{
    constexpr int kStitches = 100000;
    CStitchCounters counters;
    // Set before the threads start, because the drive thread may count its first stitches before
    // the other thread has set a run mode.
    counters.setRunMode(0);
    std::atomic<bool> done{false};
    std::thread modes([&] {
        // All four run modes have a record to count in. With one that has none, such as 2,
        // stitches would rightly go uncounted and the exact total below could not hold.
        const std::int32_t runModes[] = {0, 1, 3, 6};
        for (int i = 0; !done.load(); ++i) counters.setRunMode(runModes[i % 4]);
    });
    std::thread drive([&] {
        for (int i = 0; i < kStitches; ++i) counters.countStitch();
        // Set only after the last stitch, so the run mode can keep changing during the whole
        // count; it also ends the other thread's loop, without which its join would never return.
        done = true;
    });
    drive.join();
    modes.join();
    EXPECT_EQ(counters.totalStitches(), kStitches);
    // The three records are also added up here, so a stitch put in the wrong number of records
    // shows even if the total is right.
    EXPECT_EQ(counters.record(CStitchCounters::Sewing).stitches.load() +
                  counters.record(CStitchCounters::Embroidery).stitches.load() +
                  counters.record(CStitchCounters::StitchRegulator).stitches.load(),
              kStitches);
}
