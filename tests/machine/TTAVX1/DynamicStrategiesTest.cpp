// The strategies of the dynamic tension: the two-point curves and the speed factor that
// follows the working point, the needle-bar histories of needle and feed positions around
// skipped stitches, the feed positions from the feed driver's messages, and the stitch
// arrangements with their optional attribute.
#include <gtest/gtest.h>

#include "TensionTesting.h"
#include "interfaces/FFXI/FabricFeedXMessages.h"
#include "interfaces/NBCI/NeedleBarClutchMessages.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "machine/TTAVX1/CDynamicFFX.h"
#include "machine/TTAVX1/CDynamicNBC.h"
#include "machine/TTAVX1/CStitchArrangement.h"
#include "machine/TTAVX1/CTwoPointLinearEquation.h"
#include "support/XmlenvTesting.h"

using namespace tension_testing;
using namespace TTAVX1;

namespace {

// Four positions as the strategies take them: actual, next, last, old.
struct Positions {
    std::int32_t actual;
    std::int32_t next;
    std::int32_t last;
    std::int32_t old;
    // EXPECT_EQ compares whole sets of positions with this, and the output operator below makes a
    // failure show all four numbers.
    bool operator==(const Positions&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Positions& p)
{
    return out << "{" << p.actual << ", " << p.next << ", " << p.last << ", " << p.old << "}";
}

// Builds a one-object document and reads the curve from it, so the element names of each curve
// class are tested along with its arithmetic. The class name in the document is passed separately
// because the derived curves are stored under the name CTwoPointLinearEquation too.
template <class Curve>
Curve readCurve(const char* className, const char* const (&names)[4], double xStart, double yStart, double xEnd, double yEnd)
{
    Curve curve;
    std::string text = std::string("<root>\n<") + className + " ID=\"1\" VERSION=\"0\">\n";
    const double values[4] = {xStart, yStart, xEnd, yEnd};
    for (int i = 0; i < 4; ++i) text += std::string("<") + names[i] + ">" + std::to_string(values[i]) + "</" + names[i] + ">\n";
    text += std::string("</") + className + ">\n</root>\n";
    // EXPECT is used since ASSERT cannot stand in a function that returns a value; after a failed
    // read the test goes on with whatever the curve holds.
    EXPECT_EQ(testing_support::fromXmlenvDocument(text, curve), 1) << text;
    return curve;
}

// The names in each list follow the order of the values in readCurve(): start x, start y, end x,
// end y.
const char* const kPlain[4] = {"XStart", "YStart", "XEnd", "YEnd"};
const char* const kSpeedFactor[4] = {"SpeedStart", "TensionFactorStart", "SpeedEnd", "TensionFactorEnd"};
const char* const kLmr[4] = {"NeedlePositionLeft", "TensionOffsetLeft", "NeedlePositionRight", "TensionOffsetRight"};

class DynamicStrategiesTest : public AnnouncingTest {
protected:
    void SetUp() override
    {
        AnnouncingTest::SetUp();
        tst.run([this] {
            npx = std::make_unique<CDynamicNBCNPX>();
            ffx = std::make_unique<CDynamicNBCFFX>();
            feed = std::make_unique<CDynamicFFX>();
        });
    }
    void TearDown() override
    {
        // The strategies and the feed driver are destroyed through tst.run(), as they were made,
        // and before the base class takes down its part. Only one test makes a feed driver; for
        // the others its reset does nothing.
        tst.run([this] {
            npx.reset();
            ffx.reset();
            feed.reset();
            feedDriver.reset();
        });
        AnnouncingTest::TearDown();
    }
    // The flush after sending lets a test check the effect of a message on the next line.
    template <class Message, class... Fields>
    void send(Fields... fields)
    {
        tst.run([&] { MSGI::TMsgSender<Message>().send(fields...); });
        tst.flush();
    }
    // process() changes its arguments in place. The positions are taken by value, so the caller's
    // set stays as it was and can be passed again or compared with the result.
    static Positions through(CDynamicNBC& strategy, Positions p)
    {
        strategy.process(p.actual, p.next, p.last, p.old);
        return p;
    }

    std::unique_ptr<CDynamicNBCNPX> npx;
    std::unique_ptr<CDynamicNBCFFX> ffx;
    std::unique_ptr<CDynamicFFX> feed;
    // Empty after SetUp(), so a test starts without a feed driver and makes this sender when it
    // wants one.
    std::unique_ptr<FFXI::CMsgFFXWorkFeedStateChanged::CMsgFFXWorkFeedStateChangedSender> feedDriver;
};

}  // namespace

TEST(TwoPointCurveTest, IsConstantOutsideItsPointsAndStraightBetweenThem)
{
    const auto curve = readCurve<CTwoPointLinearEquation>("CTwoPointLinearEquation", kPlain, 100, 1.0, 300, 2.0);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{50, 1.0}, {100, 1.0}, {200, 1.5}, {300, 2.0}, {400, 2.0}}) {
        EXPECT_EQ(curve.getValue(x), y) << x;
    }
    // Both points have the same x, so there is no run to divide by. The curve becomes a step whose
    // upper value already holds at x = 100 itself.
    const auto step = readCurve<CTwoPointLinearEquation>("CTwoPointLinearEquation", kPlain, 100, 1.0, 100, 2.0);
    EXPECT_EQ(step.getSlope(), 1.0);
    EXPECT_EQ(step.getValue(99.9), 1.0);
    EXPECT_EQ(step.getValue(100), 2.0);
    EXPECT_EQ(step.getValue(1e6), 2.0);
    const auto lmr = readCurve<CDynamicLMROffset>("CTwoPointLinearEquation", kLmr, -3.0, 0.0, 3.0, 0.6);
    // The curve rises 0.6 over 6, or 0.1 per unit, so between 2.0 and -1.0 it changes by 0.3. The
    // result is positive whichever end comes first.
    EXPECT_NEAR(lmr.getRange(2.0, -1.0), 0.3, 1e-12);
    // Both ends lie outside the points and take the constant values 0.6 and 0.0.
    EXPECT_NEAR(lmr.getRange(-5.0, 5.0), 0.6, 1e-12);
}

TEST(TwoPointCurveTest, TheSpeedFactorStartsFromTheWorkingPointFactorWhenItChangesByMoreThanAHundredth)
{
    auto curve = readCurve<CDynamicSpeedFactor>("CTwoPointLinearEquation", kSpeedFactor, 100, 1.0, 300, 2.0);
    curve.setWorkingPointFactor(1.0);
    EXPECT_EQ(curve.getValue(200), 1.5);
    curve.setWorkingPointFactor(1.004);
    EXPECT_EQ(curve.getValue(100), 1.0) << "ignored";
    // Only the start of the curve moves, to 1.5; the end stays at 2.0. Halfway, at 200, that gives
    // 1.5 + 0.5 / 2 = 1.75.
    curve.setWorkingPointFactor(1.5);
    EXPECT_EQ(curve.getValue(100), 1.5);
    EXPECT_EQ(curve.getValue(200), 1.75);
    EXPECT_EQ(curve.getValue(300), 2.0);
}

TEST_F(DynamicStrategiesTest, TheNeedleHistoryPassesUntilTheDeclutchAndTheStrategyAreBothOn)
{
    const Positions given{1000, 2000, 500, 100};
    tst.run([&] { EXPECT_EQ(through(*npx, given), given); });
    send<NBCI::CMsgNBCEnableDeclutch>(true);
    tst.run([&] { EXPECT_EQ(through(*npx, given), given) << "not enabled"; });
    npx->setEnable(true);
    tst.run([&] {
        // Once both are on, last and old come from the strategy's own history and the 7s passed in
        // are overwritten. The history is empty at first and gives 0; after that each actual
        // position moves on to last and then to old.
        EXPECT_EQ(through(*npx, {1000, 2000, 7, 7}), (Positions{1000, 2000, 0, 0}));
        EXPECT_EQ(through(*npx, {2000, 3000, 7, 7}), (Positions{2000, 3000, 1000, 0}));
        EXPECT_EQ(through(*npx, {3000, 4000, 7, 7}), (Positions{3000, 4000, 2000, 1000}));
    });
    // The next stitch is skipped: the positions stay those of the stitches sewn.
    send<NBCI::CMsgNBCSkipStitch>(false, true, false);
    // With the next stitch skipped the needle makes no movement to 9000, so next is given as the
    // actual 4000.
    tst.run([&] { EXPECT_EQ(through(*npx, {4000, 9000, 7, 7}), (Positions{4000, 4000, 3000, 2000})); });
    // The skip announced by the message before now applies to the actual stitch, and all four
    // positions become 0.
    send<NBCI::CMsgNBCSkipStitch>(false, false, false);
    tst.run([&] {
        EXPECT_TRUE(npx->isActualSkip());
        EXPECT_EQ(through(*npx, {9000, 5000, 7, 7}), (Positions{0, 0, 0, 0}));
    });
}

TEST_F(DynamicStrategiesTest, TheFeedOverASkippedStitchCountsAsOneMovement)
{
    send<NBCI::CMsgNBCEnableDeclutch>(true);
    ffx->setEnable(true);
    tst.run([&] {
        // Feed positions relative to the actual stitch: 500 a stitch.
        EXPECT_EQ(through(*ffx, {0, 500, 7, 7}), (Positions{0, 500, 0, 0}));
        // The first call left one feed of 500 behind, so last is -500. No feed is known before
        // that one, so old lies at the same place.
        EXPECT_EQ(through(*ffx, {0, 500, 7, 7}), (Positions{0, 500, -500, -500}));
    });
    send<NBCI::CMsgNBCSkipStitch>(false, true, false);
    tst.run([&] { EXPECT_EQ(through(*ffx, {0, 500, 7, 7}), (Positions{0, 500, -500, -1000})); });
    send<NBCI::CMsgNBCSkipStitch>(false, false, false);
    tst.run([&] {
        EXPECT_EQ(through(*ffx, {0, 500, 7, 7}), (Positions{0, 0, 0, 0})) << "the skipped stitch itself";
    });
    send<NBCI::CMsgNBCSkipStitch>(false, false, false);
    // The stitch before was skipped, so last lies two feeds back, at -1000, and old one feed
    // further, at -1500. Unlike the needle's next position, the feed's next stayed 500 when the
    // skip was announced.
    tst.run([&] { EXPECT_EQ(through(*ffx, {0, 500, 7, 7}), (Positions{0, 500, -1000, -1500})); });
}

TEST_F(DynamicStrategiesTest, TheFeedPositionsMoveOnAtEachWorkMotionOnlyWithAFeedDriver)
{
    tst.run([&] { feed->activate(); });
    send<FFXI::CMsgFFXSetWorkFeedMm>(2.5F);
    send<UMSI::CMsgUMSPositionWindowReached>(std::string("FFX_WorkMotion"), true, std::int32_t(1), std::int32_t(900));
    // The default factor of 0 makes every position 0, so without this line the next check would
    // hold even if the messages had been received.
    feed->setFactor(1.0);
    EXPECT_EQ(feed->getNext(), 0.0) << "nothing listens without a feed driver";
    // The feed driver has to exist before activate() is called again, since the call at the start
    // of the test found none and left the strategy not listening.
    tst.run([&] {
        feedDriver = std::make_unique<FFXI::CMsgFFXWorkFeedStateChanged::CMsgFFXWorkFeedStateChangedSender>();
        feed->activate();
    });
    send<FFXI::CMsgFFXSetWorkFeedMm>(2.5F);
    send<FFXI::CMsgFFXSetMaxTraversingRangeMm>(0.0F, 0.0F, 4.0F);
    send<UMSI::CMsgUMSPositionWindowReached>(std::string("FFX_WorkMotion"), true, std::int32_t(1), std::int32_t(900));
    // Leaving the window must not move the positions on. If it did, the feed of 2.5 would be
    // counted twice and old would come out as -5.0 below.
    send<UMSI::CMsgUMSPositionWindowReached>(std::string("FFX_WorkMotion"), false, std::int32_t(1), std::int32_t(900));
    EXPECT_EQ(feed->getNext(), 2.5);
    EXPECT_EQ(feed->getMaxStroke(), 4.0);
    send<FFXI::CMsgFFXSetWorkFeedMm>(1.0F);
    send<UMSI::CMsgUMSPositionWindowReached>(std::string("FFX_WorkMotion"), true, std::int32_t(1), std::int32_t(900));
    EXPECT_EQ(feed->getNext(), 1.0);
    // The feed of 2.5 made before now lies behind the actual stitch, hence the minus sign. Nothing
    // was fed before it, so old equals last.
    EXPECT_EQ(feed->getLast(), -2.5);
    EXPECT_EQ(feed->getOld(), -2.5);
    EXPECT_EQ(feed->getActual(), 0.0);
    feed->setFactor(0.0);
    EXPECT_EQ(feed->getNext(), 0.0) << "the default factor: the feed never counts";
}

TEST(StitchArrangementTest, MatchesTheDirectionsOfLastNextAndOldAndKeepsAnAbsentOld)
{
    CStitchArrangementConfig zigzag;
    ASSERT_EQ(testing_support::fromXmlenvDocument("<root>\n<CStitchArrangementConfig ID=\"4\" VERSION=\"0\">\n<Nr>3</Nr>\n"
                                                  "<PositionLast>1</PositionLast>\n<PositionNext>1</PositionNext>\n"
                                                  "<UseOffset>0.75</UseOffset>\n</CStitchArrangementConfig>\n</root>\n",
                                                  zigzag),
              1);
    // The object's ID is separate from the arrangement number 3, which is what match() returns.
    EXPECT_EQ(zigzag.getObjectId(), 4);
    struct Row {
        std::int32_t last, actual, next, old;
        std::int32_t number;
    };
    // A direction of 1 asks for a position above the actual one. The first two rows differ only in
    // old, which the document leaves out and which therefore does not matter; then next lies
    // below, and last lies level, so neither fits.
    for (const Row row : {Row{1000, 0, 1000, 5, 3}, Row{1000, 0, 1000, 1000, 3}, Row{1000, 0, -1, 0, 0}, Row{0, 0, 1000, 0, 0}}) {
        // Starts at a value no arrangement here gives, to show that match() leaves the factor
        // alone when it returns 0.
        double factor = -1.0;
        EXPECT_EQ(zigzag.match(factor, row.last, row.actual, row.next, row.old), row.number) << row.last << " " << row.next;
        EXPECT_EQ(factor, row.number != 0 ? 0.75 : -1.0);
    }
    const CStitchArrangementConfig oldBelow(5, CStitchArrangementConfig::kAny, CStitchArrangementConfig::kAny, -1, 0.5);
    double factor = 0.0;
    // Old is compared with last and not with the actual position: 50 is above the actual 0 but
    // below the last 100, so -1 fits. At 100 it is level with last and does not.
    EXPECT_EQ(oldBelow.match(factor, 100, 0, 0, 50), 5);
    EXPECT_EQ(oldBelow.match(factor, 100, 0, 0, 100), 0);
}
