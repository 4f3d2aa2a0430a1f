// The signal tracks: the ten tracks of the table and their rows, samples (5000 kept, from the
// pool of 50,000 blocks that holds ten full tracks), the history toggle (the last 4 s, never
// cut below the oldest sample; then one sample per track, stamped now), the visibility in the
// registry (a 32-bit 0 or 1; anything else reads as the default), repaints at most every
// 200 ms and only for visible tracks, and the drawing: golden dumps of a step track and of the
// angular "Wheel", equal time stamps and values without a number.
#include "ui/UICSim/UICSimTesting.h"

#include <limits>

#include "emulator/PFEI/CItemReceiverTable.h"
#include "platform/peg/PegFont.h"
#include "ui/UICSim/CUICSimTrackMgr.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFVisualAspect.h"

using namespace uicsim_testing;
using UICSim::CUICSimTrackMgr;
using Track = UICSim::CUICSimTrackMgr::CTrack;

namespace {

constexpr COLORVAL kWhite = PegRGB(255, 255, 255);

// The helpers do their work on the window thread, as the manager is made and used there. timesOf
// copies the time stamps out, so a test holds no pointers to samples that a later cut may drop.
class CUICSimTrackMgrTest : public SimTest {
protected:
    // Each call makes a further manager, which the registry test uses to see what a new one reads
    // back.
    CUICSimTrackMgr* makeManager() { return onWindow<CUICSimTrackMgr>(); }
    // Adds the samples (value, time) to the track, on the window thread.
    void add(CUICSimTrackMgr* manager, std::size_t track, std::vector<std::pair<double, std::uint32_t>> samples)
    {
        onWindowThread([&] {
            for (const auto& [value, time] : samples) manager->getTrack(track)->addSample(value, time);
        });
    }
    std::vector<std::uint32_t> timesOf(CUICSimTrackMgr* manager, std::size_t track)
    {
        std::vector<std::uint32_t> times;
        onWindowThread([&] {
            for (const Track::CHistory* sample : manager->getTrack(track)->getSamples()) times.push_back(sample->time);
        });
        return times;
    }
    void setVisible(CUICSimTrackMgr* manager, std::size_t track, bool visible)
    {
        // setValue with a track's index flips the visibility and does not set it, so the current
        // state is compared first; an unconditional call would hide a track that is already
        // visible.
        onWindowThread([&] {
            if (manager->getTrack(track)->isTrackVisible() != visible) manager->setValue(float(track));
        });
    }
    // A 400 x 200 panel with a white fill bound to the manager, at (0, 0).
    void showPanel(CUICSimTrackMgr* manager)
    {
        onWindowThread([&] {
            auto* panel = new UIF::CUIFPanel(0, 0, 400, 200, manager, 0, 0);
            auto* look = new UIF::CUIFVisualAspect(0);
            look->fillColor().setRGBValue(kWhite);
            panel->setAspect(look);
            show(panel);
        });
    }
    // Reads the registry directly and not through a manager; the result is empty as long as no
    // value has been written for the track.
    static std::optional<std::uint32_t> storedVisibility(const std::string& label)
    {
        return host::currentUserRegistry().readValue32(Track::registryKey(label), CUICSimTrackMgr::kVisibleValue);
    }
};

struct TrackRow {
    const char* label;
    const char* item;
    bool angular;
    COLORVAL colour;
    double minimum, maximum;
};

}  // namespace

TEST_F(CUICSimTrackMgrTest, TheTenTracksAreTheRowsOfTheList)
{
    // The position of a row is the track's index, which the other tests use as a bare number: 0 is
    // Wheel, 3 NBC, 8 Brake and 9 Speed.
    const TrackRow rows[] = {
        {"Wheel", "Handwheel", true, PegRGB(0, 0, 0), -1, 1},
        {"CNS", "CNSWheel", false, PegRGB(210, 210, 0), -1, 1},
        {"TTA", "TTAMotorAxis", false, PegRGB(255, 0, 255), -3.5555555555555554, 8.416666666666666},
        {"NBC", "doNbcMagnet", false, PegRGB(0, 128, 0), 0, 1},
        {"NPX", "NPXMotorAxis", false, PegRGB(255, 0, 0), -0.2604166666666667, 0.2604166666666667},
        {"FFY", "FFYMotorAxis", false, PegRGB(0, 0, 255), -0.3125, 0.3125},
        {"FFX", "FFXMotorAxis", false, PegRGB(120, 200, 200), -0.2604166666666667, 0.2604166666666667},
        {"UFY", "UFYMotorAxis", false, PegRGB(0, 120, 100), -0.5208333333333334, 0.5208333333333334},
        {"Brake", "doMainMotorBrake", false, PegRGB(240, 130, 0), 0, 1},
        {"Speed", "MainDriveSpeed", false, PegRGB(0, 110, 255), 0, 1300},
    };
    CUICSimTrackMgr* manager = makeManager();
    onWindowThread([&] {
        ASSERT_EQ(manager->getTrackCount(), 10u);
        // The manager is itself a model whose value picks a track: 0 to 9 are the indexes, and the
        // default of -1 lies outside them because it names no track. Setting -1 works the history
        // toggle.
        EXPECT_EQ(manager->getMin(), 0.0f);
        EXPECT_EQ(manager->getMax(), 9.0f);
        EXPECT_EQ(manager->getDefault(), -1.0f);
        for (std::size_t i = 0; i < 10; ++i) {
            Track* track = manager->getTrack(i);
            EXPECT_EQ(track->getLabel(), rows[i].label);
            EXPECT_EQ(track->getItemName(), rows[i].item);
            EXPECT_EQ(track->isAngular(), rows[i].angular);
            EXPECT_EQ(track->getColour().getValue(), rows[i].colour) << "alpha 0";
            EXPECT_EQ(manager->getItemModel(float(i)), track);
            EXPECT_STREQ(track->getValueTextProvider()->getText(), rows[i].label);
            EXPECT_EQ(track->isSelected(), rows[i].angular) << "visible by default: the angular track only";
        }
        EXPECT_EQ(manager->getItemModel(10.0f), nullptr);
        EXPECT_EQ(manager->getItemModel(-1.0f), nullptr);
        // NaN has to be turned away before the value becomes an index, since C++ leaves the
        // conversion of NaN to an integer undefined.
        EXPECT_EQ(manager->getItemModel(std::numeric_limits<float>::quiet_NaN()), nullptr);
        // The fraction is cut off, not rounded: 9.9 is still track 9, where rounding would give 10
        // and no track.
        EXPECT_EQ(manager->getItemModel(9.9f), manager->getTrack(9));
    });
}

TEST_F(CUICSimTrackMgrTest, TheTracksRecordTheirItemsAndTheFullestTrackKeeps5000)
{
    CUICSimTrackMgr* manager = makeManager();
    const std::uint32_t before = PFEI::tickCount();
    emulator->describe("Handwheel", 0.25, 1.0, 0.0, 1.0);
    emulator->describe("MainDriveSpeed", 300.0, 0.0, 0.0, 0.0, false);
    emulator->report("Handwheel", 0.5);
    settle();
    onWindowThread([&] {
        const auto& wheel = manager->getTrack(0)->getSamples();
        // The description counts as a sample too, so one description and one report make two.
        ASSERT_EQ(wheel.size(), 2u);
        EXPECT_EQ(wheel[0]->value, 0.25);
        EXPECT_GE(wheel[0]->time, before) << "the description is stamped when it arrives";
        EXPECT_EQ(wheel[1]->value, 0.5);
        EXPECT_EQ(manager->getTrack(9)->getCount(), 0u) << "a description with factor 0 is no sample";
    });

    std::vector<std::pair<double, std::uint32_t>> many;
    // One sample more than a track keeps, with the time stamps 1 to 5001, so the first stamp left
    // tells how many were dropped. Track 1 got no description above and starts empty.
    for (std::uint32_t t = 1; t <= 5001; ++t) many.emplace_back(double(t), t);
    add(manager, 1, many);
    const std::vector<std::uint32_t> times = timesOf(manager, 1);
    ASSERT_EQ(times.size(), 5000u);
    EXPECT_EQ(times.front(), 2u) << "the 5001st sample dropped the oldest";
    EXPECT_EQ(times.back(), 5001u);
}

TEST_F(CUICSimTrackMgrTest, TenFullTracksFitThePoolOfFiftyThousandBlocks)
{
    MMU::CUntypedMemPool& pool = Track::CHistory::getPool();
    // The pool is shared by all managers, so a sample still held from an earlier test would show
    // up here. The exact counts further down depend on starting from 0, hence the assert.
    ASSERT_EQ(pool.getUsedCount(), 0u);
    EXPECT_EQ(pool.getFreeCount(), 50000u);
    CUICSimTrackMgr* manager = makeManager();
    onWindowThread([&] {
        for (std::size_t track = 0; track < manager->getTrackCount(); ++track) {
            // The <= adds one sample beyond the limit to each track. For the tenth track this
            // matters most: all 50,000 blocks are in use by then, so its oldest sample has to go
            // back to the pool before the new one takes a block.
            for (std::uint32_t t = 0; t <= Track::kMaxSamples; ++t) manager->getTrack(track)->addSample(0.5, t);
        }
    });
    EXPECT_EQ(pool.getUsedCount(), 50000u);
    EXPECT_EQ(pool.getFreeCount(), 0u);
    // The reports are picked by the pool's name in their text, so one from a different pool does
    // not fail this test.
    for (const PoolReport& report : RecordedPoolHooks::empties()) {
        EXPECT_EQ(report.text.find("Simulation CTrack::CHistory"), std::string::npos) << "no sample from the heap: " << report.text;
    }
}

TEST_F(CUICSimTrackMgrTest, TheHistoryToggleCutsToTheLastFourSecondsThenToOneSampleStampedNow)
{
    CUICSimTrackMgr* manager = makeManager();
    std::vector<std::pair<double, std::uint32_t>> wheel, tension;
    // The two tracks end at different times, 10000 and 9500, to show which end the cut is measured
    // from.
    for (std::uint32_t t = 0; t <= 10000; t += 1000) wheel.emplace_back(0.1 * t / 1000, t);
    for (std::uint32_t t = 500; t < 10000; t += 1000) tension.emplace_back(1.0, t);
    add(manager, 0, wheel);
    add(manager, 2, tension);
    onWindowThread([&] { manager->setValue(-1.0f); });
    EXPECT_EQ(timesOf(manager, 0), (std::vector<std::uint32_t>{6000, 7000, 8000, 9000, 10000}));
    // The cut is common to the tracks: 10000 - 4000 = 6000. Measured from this track's own end it
    // would be 5500, and the sample at 5500 would still be here. The other track shows that a
    // sample exactly at the cut is kept.
    EXPECT_EQ(timesOf(manager, 2), (std::vector<std::uint32_t>{6500, 7500, 8500, 9500}));
    onWindowThread([&] { EXPECT_TRUE(manager->isTrimmed()); });

    // The clock is read before and after the toggle, because the remaining sample gets the current
    // time in place of its own; the stamp can only be checked as lying between the two readings.
    const std::uint32_t before = PFEI::tickCount();
    onWindowThread([&] { manager->setValue(-1.0f); });
    const std::uint32_t after = PFEI::tickCount();
    onWindowThread([&] {
        for (std::size_t track : {0u, 2u}) {
            const auto& samples = manager->getTrack(track)->getSamples();
            ASSERT_EQ(samples.size(), 1u) << track;
            EXPECT_GE(samples[0]->time, before);
            EXPECT_LE(samples[0]->time, after);
        }
        EXPECT_EQ(manager->getTrack(0)->getSamples()[0]->value, 1.0) << "the newest value";
        EXPECT_EQ(manager->getTrack(1)->getCount(), 0u) << "a track without samples stays empty";
        // isTrimmed tells the two steps of the toggle apart: true after the cut to four seconds,
        // false again after the cut to one sample.
        EXPECT_FALSE(manager->isTrimmed());
    });
}

TEST_F(CUICSimTrackMgrTest, TheCutNeverReachesBelowTheOldestSample)
{
    // A clock still below 4 s: the cut time would wrap; at exactly 4 s it would be 0, which
    // means "only the newest". Both keep every sample.
    for (const std::vector<std::uint32_t>& times : {std::vector<std::uint32_t>{1000, 2000, 3000}, std::vector<std::uint32_t>{0, 2000, 4000}}) {
        // A new manager for each case, so that the toggle is at its first step; on a manager
        // already trimmed, the second case would be cut to one sample.
        CUICSimTrackMgr* manager = makeManager();
        std::vector<std::pair<double, std::uint32_t>> samples;
        for (std::uint32_t t : times) samples.emplace_back(0.5, t);
        add(manager, 4, samples);
        // In the first case 3000 - 4000 in unsigned 32 bits would be 4294966296, a cut time later
        // than every sample, and the track would lose its history.
        onWindowThread([&] { manager->setValue(-1.0f); });
        EXPECT_EQ(timesOf(manager, 4), times);
    }
}

TEST_F(CUICSimTrackMgrTest, VisibilityIsAThirtyTwoBitValueInTheRegistryAndAnythingElseReadsAsTheDefault)
{
    CUICSimTrackMgr* manager = makeManager();
    EXPECT_FALSE(storedVisibility("NBC")) << "values are written only when flipped";
    onWindowThread([&] { manager->setValue(3.0f); });
    EXPECT_EQ(storedVisibility("NBC"), std::optional<std::uint32_t>(1));
    CUICSimTrackMgr* second = makeManager();
    onWindowThread([&] { EXPECT_TRUE(second->getTrack(3)->isTrackVisible()); });
    onWindowThread([&] { manager->setValue(3.0f); });
    EXPECT_EQ(storedVisibility("NBC"), std::optional<std::uint32_t>(0));
    // Wheel is visible by default, so a stored 0 that reads back as hidden cannot be mistaken for
    // the default, as it could with NBC.
    onWindowThread([&] { manager->setValue(0.0f); });
    EXPECT_EQ(storedVisibility("Wheel"), std::optional<std::uint32_t>(0));
    CUICSimTrackMgr* third = makeManager();
    onWindowThread([&] {
        EXPECT_FALSE(third->getTrack(3)->isTrackVisible()) << "NBC read back as 0";
        EXPECT_FALSE(third->getTrack(0)->isTrackVisible()) << "Wheel read back as 0";
    });

    // One byte of another type, a string, a number that is no flag: the default.
    host::Registry& registry = host::currentUserRegistry();
    // Each value would give the opposite of the track's default if it were taken as a flag: the 0
    // byte would hide Wheel, while "1" and 7 would show NBC and Brake.
    ASSERT_TRUE(registry.writeBinary(Track::registryKey("Wheel"), "Visible", {0}));
    ASSERT_TRUE(registry.writeString(Track::registryKey("NBC"), "Visible", "1"));
    ASSERT_TRUE(registry.writeValue32(Track::registryKey("Brake"), "Visible", 7));
    // The stored values are picked up by a newly made manager, so the check needs one made after
    // the writes.
    CUICSimTrackMgr* fourth = makeManager();
    onWindowThread([&] {
        EXPECT_TRUE(fourth->getTrack(0)->isTrackVisible());
        EXPECT_FALSE(fourth->getTrack(3)->isTrackVisible());
        EXPECT_FALSE(fourth->getTrack(8)->isTrackVisible());
    });
}

TEST_F(CUICSimTrackMgrTest, OnlyASampleOfAVisibleTrackRepaintsAndAtMostEvery200Ms)
{
    CUICSimTrackMgr* manager = makeManager();
    Notifications& repaints = countNotifications(manager);
    // Dirty from its start: the first tick repaints.
    advance(200);
    EXPECT_EQ(repaints.count, 1);
    // Samples of a hidden track are recorded without asking for a repaint, so the two ticks in the
    // next 400 ms pass without one.
    add(manager, 3, {{1.0, 10}, {0.0, 20}});
    advance(400);
    EXPECT_EQ(repaints.count, 1) << "NBC is not visible";
    add(manager, 0, {{0.1, 10}});
    add(manager, 0, {{0.2, 20}});
    // 600 ms have gone by when the samples arrive, and the next tick is due at 800. The clock
    // stands at 790 after this step, and the following 10 ms reach the tick.
    advance(190);
    EXPECT_EQ(repaints.count, 1);
    advance(10);
    EXPECT_EQ(repaints.count, 2) << "two samples, one repaint";
    advance(400);
    EXPECT_EQ(repaints.count, 2);
}

TEST_F(CUICSimTrackMgrTest, AStepTrackDrawsAsSteps)
{
    startScreen(400, 200);
    CUICSimTrackMgr* manager = makeManager();
    // Wheel is visible by default and would draw its own curve into the picture.
    setVisible(manager, 0, false);
    setVisible(manager, 3, true);
    add(manager, 3, {{0.0, 1000}, {1.0, 2000}, {0.0, 3000}, {1.0, 3500}, {1.0, 5000}});
    showPanel(manager);
    redraw();
    // L 8, R 339, T 8, B 191; 331 px over the 4000 ms from 1000.
    const COLORVAL green = PegRGB(0, 128, 0);
    EXPECT_EQ(pixel(8, 99), green) << "from the middle of the left edge";
    EXPECT_EQ(pixel(8, 191), green) << "the first value, 0, at the bottom";
    EXPECT_EQ(pixel(90, 150), green) << "the rise at 2000 ms";
    // x = 200 lies between the samples at 3000 ms (8 + 331 x 2000 / 4000 = 173) and 3500 ms (206),
    // where the value is 0: the line runs along the bottom and the top stays white.
    EXPECT_EQ(pixel(200, 8), kWhite);
    EXPECT_EQ(pixel(200, 191), green);
    EXPECT_EQ(pixel(339, 8), green);
    EXPECT_EQ(pixel(354, 8), green) << "the last value held to the label column";
    EXPECT_EQ(pixel(355, 8), kWhite);
    EXPECT_TRUE(matchesGolden("track-step", PegRect(0, 0, 399, 199)));
}

TEST_F(CUICSimTrackMgrTest, TheWheelDrawsOneTurnAsASineFromTheMiddle)
{
    startScreen(400, 200);
    CUICSimTrackMgr* manager = makeManager();
    // Close samples are joined straight, a gap of half a second or more makes a step.
    add(manager, 0, {{0.0, 1000}, {0.25, 1100}, {0.5, 1200}, {0.75, 1300}, {1.0, 1400}, {0.5, 3000}, {0.25, 5000}});
    // No setVisible is needed here, as the angular track is visible by default.
    showPanel(manager);
    redraw();
    // 331 px over the 4000 ms from 1000; T 8, B 191, mid 99, 91.5 px per unit of the sine.
    const COLORVAL black = PegRGB(0, 0, 0);
    EXPECT_EQ(pixel(8, 190), black) << "0 at the bottom";
    // The x positions follow from the time: 1100 ms is 8 + 331 x 100 / 4000 = 16, and 1200 ms is
    // 24. The height is a sine shifted by a quarter turn, so 0 and 1 both lie at the bottom, 99 +
    // 91.5, and 0.5 at the top, 99 - 91.5 = 7.
    EXPECT_EQ(pixel(16, 99), black) << "0.25 at mid";
    EXPECT_EQ(pixel(24, 7), black) << "0.5 on the top line";
    EXPECT_EQ(pixel(32, 99), black) << "0.75 at mid";
    EXPECT_EQ(pixel(41, 190), black) << "1 at the bottom";
    EXPECT_EQ(pixel(100, 190), black) << "held until the next sample";
    EXPECT_EQ(pixel(173, 50), black) << "after the gap a step up to 0.5 at 3000 ms";
    EXPECT_TRUE(matchesGolden("track-wheel", PegRect(0, 0, 399, 199)));
}

TEST_F(CUICSimTrackMgrTest, EqualTimeStampsAndValuesWithoutANumberDrawAtTheEdges)
{
    startScreen(400, 200);
    CUICSimTrackMgr* manager = makeManager();
    setVisible(manager, 9, true);
    // With all stamps at 700 the time span is 0, so there is nothing to divide the width by when
    // placing the points. NaN stands between two numbers, so the curve has to get past it to reach
    // the last value.
    add(manager, 0, {{0.0, 700}, {0.5, 700}, {std::numeric_limits<double>::quiet_NaN(), 700}, {1e9, 700}});
    add(manager, 9, {{0.0, 700}, {1300.0, 700}, {std::numeric_limits<double>::quiet_NaN(), 700}, {1e12, 700}});
    showPanel(manager);
    redraw();
    // Every point at the left edge: the curves are vertical lines there, held from the last
    // value on (1e9 turns less a half: the bottom; 1e12 rpm: far above the panel).
    const COLORVAL speed = PegRGB(0, 110, 255);
    // Both curves cross this pixel on their way between bottom and top, so its colour shows the
    // drawing order.
    EXPECT_EQ(pixel(8, 100), speed) << "the speed, drawn after the wheel, over it";
    // Right of the edge only the wheel's held line is left to see, at the bottom; the speed's lies
    // far above the panel. The asserts stop at the first wrong pixel and do not report the whole
    // row.
    for (int x = 9; x <= 339; ++x) {
        ASSERT_EQ(pixel(x, 190), PegRGB(0, 0, 0)) << x;
        ASSERT_EQ(pixel(x, 50), kWhite) << x;
    }
}
