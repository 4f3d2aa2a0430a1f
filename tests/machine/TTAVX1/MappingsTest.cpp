// The tension-to-stepper mappings on announced calibration parameters, the unit range of the
// stepper with its correction of calibrated bounds, and the debounced curve trace.
#include <gtest/gtest.h>

#include "TensionTesting.h"
#include "machine/TTAVX1/CDeviceUnitRange.h"
#include "machine/TTAVX1/CTension2Stepper3Point.h"
#include "machine/TTAVX1/CTension2StepperFactory.h"
#include "machine/TTAVX1/CTension2StepperKZ.h"
#include "machine/TTAVX1/CTension2StepperLinearBend.h"
#include "machine/TTAVX1/CTraceTension.h"
#include "parameters/PARI/ParameterRequestMessages.h"

using namespace tension_testing;
using TTAVX1::CTension2Stepper3Point;
using TTAVX1::CTension2StepperKZ;
using TTAVX1::CTension2StepperLinearBend;
using TTAVX1::ITension2StepperPosition;

namespace {

// The change requests of some ids ("id=value") and the save requests ("save") it hears.
class RequestProbe : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                     public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver,
                     public Seen {
public:
    // The probe hears change requests only for the ids listed here, so a test has to name each id
    // whose requests it wants to see or to rule out.
    explicit RequestProbe(std::vector<std::int32_t> ids)
    {
        for (std::int32_t id : ids) PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(id, true);
    }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        // The expected texts carry a space after the value, as in "376=800 ", while "save" has
        // none.
        add(std::to_string(m.getParameterId()) + "=" + valueOf(m.getParameter().get()));
    }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { add("save"); }
};

// Parameters reach the mappings as announcements, so a test announces its values first and then
// prepares or queries the mapping. The static helpers check that the conversion succeeded and hand
// back its result, which keeps each expectation on one line.
class MappingsTest : public AnnouncingTest {
protected:
    // The six parameters of the three-point mapping.
    void calibrated(std::int32_t low, std::int32_t high, std::int32_t highest, std::int32_t offset = 0)
    {
        announceLong(427, low);
        announceLong(428, high);
        announceLong(631, highest);
        // All three offset ids get the same value, so a non-zero offset shifts the whole line and
        // leaves its slopes unchanged.
        for (std::int32_t id : {629, 630, 632}) announceLong(id, offset);
    }
    static std::int32_t steps(ITension2StepperPosition& mapping, double x)
    {
        // The start value lies far from any expected step count, so if the call fails and leaves
        // it alone, the caller's comparison fails too.
        std::int32_t s = -99999;
        EXPECT_TRUE(mapping.getSteps(x, s)) << x;
        return s;
    }
    static std::int32_t stepsWithoutOffset(ITension2StepperPosition& mapping, double x)
    {
        std::int32_t s = -99999;
        EXPECT_TRUE(mapping.getStepsWithoutOffset(x, s)) << x;
        return s;
    }
    // What "relative" means depends on the mapping: the three-point and the bent one return the
    // steps for a difference in tension, the straight one returns the position before its
    // adjustment is added. With norm set, the norm slope is used instead.
    static std::int32_t relative(ITension2StepperPosition& mapping, double x, bool norm = false)
    {
        std::int32_t s = -99999;
        EXPECT_TRUE(norm ? mapping.getRelativeStepsNorm(x, s) : mapping.getRelativeSteps(x, s)) << x;
        return s;
    }
    static double tension(ITension2StepperPosition& mapping, std::int32_t s)
    {
        double x = -99999.0;
        EXPECT_TRUE(mapping.getTension(s, x)) << s;
        return x;
    }
    // Objects with senders or receivers live on the worker.
    template <class T>
    T& onWorker(std::function<T*()> make)
    {
        T* made = nullptr;
        // The pointer is read right after this call, so the object must be complete when run
        // returns.
        tst.run([&] { made = make(); });
        // The list holds objects of different types as void pointers. The captureless lambda
        // remembers T for each of them, so the right destructor runs.
        m_kept.emplace_back(made, [](void* p) { delete static_cast<T*>(p); });
        return *made;
    }
    void TearDown() override
    {
        // The kept objects are deleted on the worker, where they were made, and before the base
        // class tears down. Left to the fixture's destructor, they would be deleted on the test's
        // own thread.
        tst.run([this] { m_kept.clear(); });
        AnnouncingTest::TearDown();
    }

private:
    std::vector<std::unique_ptr<void, void (*)(void*)>> m_kept;
};

}  // namespace

TEST_F(MappingsTest, TheThreePointMappingIsABrokenLineThroughTheCalibratedSteps)
{
    calibrated(100, 300, 700);
    CTension2Stepper3Point mapping({20, 40, 60, 40, 2, 0});
    ASSERT_TRUE(mapping.prepare());
    // The points are (20, 100), (40, 300) and (60, 700), which gives 10 steps per unit below the
    // break at 40 and 20 above it. So 30 gives 100 + 10 x 10 = 200, and 50 gives 300 + 10 x 20 =
    // 500.
    EXPECT_EQ(steps(mapping, 30), 200);
    EXPECT_EQ(steps(mapping, 50), 500);
    EXPECT_EQ(tension(mapping, 500), 50.0);
    EXPECT_EQ(tension(mapping, 200), 30.0);
    EXPECT_EQ(relative(mapping, 5), 100) << "the slope above the break point";
    // The service offsets move the points; the factory curve stays.
    calibrated(100, 300, 700, 20);
    ASSERT_TRUE(mapping.prepare());
    EXPECT_EQ(steps(mapping, 30), 220);
    EXPECT_EQ(stepsWithoutOffset(mapping, 30), 200);
    EXPECT_EQ(stepsWithoutOffset(mapping, 50), 500);
}

TEST_F(MappingsTest, WithoutAHighestPointTheLineAboveTheBreakFollowsFromTheFactor)
{
    calibrated(100, 300, 0);
    // A highest value of 0 counts as no calibrated point, and the fifth setting, the factor 2,
    // then takes its place.
    CTension2Stepper3Point mapping({20, 40, 60, 40, 2, 0});
    ASSERT_TRUE(mapping.prepare());
    // Below: 10 steps a tenth; above: 10 x 2.
    EXPECT_EQ(steps(mapping, 40), 300);
    EXPECT_EQ(steps(mapping, 50), 500);
    EXPECT_EQ(relative(mapping, 1), 20);
    // Break below the high point: the line through H and X sets the one below.
    calibrated(100, 300, 700);
    CTension2Stepper3Point low({20, 40, 60, 30, 2, 0});
    ASSERT_TRUE(low.prepare());
    EXPECT_EQ(steps(low, 50), 500);
    // The slope from H to X is 400 / 20 = 20, so going back from 40 to the break at 30 gives 300 -
    // 10 x 20 = 100. That equals the steps at L, so the piece between 20 and 30 is flat.
    EXPECT_EQ(steps(low, 30), 100);
    EXPECT_EQ(steps(low, 25), 100) << "the line from L to the break point";
}

TEST_F(MappingsTest, TheNormSlopeBecomesTheSteeperOfTheConfiguredAndTheCalibratedOne)
{
    calibrated(100, 300, 700);
    struct Row {
        double configured;
        std::int32_t norm;
        bool warned;
    };
    // The calibrated slope above the break is (700 - 300) / (60 - 40) = 20. A configured 15 is
    // raised to it with a warning, 0 counts as not configured and is replaced silently, and 30 is
    // steeper and stays.
    for (const Row row : {Row{15, 20, true}, Row{0, 20, false}, Row{30, 30, false}}) {
        // Cleared for each row, since the warning traced for the first row would otherwise still
        // be found when the second one expects none.
        lines.clear();
        CTension2Stepper3Point mapping({20, 40, 60, 40, 2, row.configured});
        ASSERT_TRUE(mapping.prepare());
        EXPECT_EQ(relative(mapping, 1, true), row.norm) << row.configured;
        EXPECT_EQ(wasTraced("TTAVX1", "TTA Slope (20.000000) from Calibration is higher than norm slope (15.000000)"),
                  row.warned)
            << row.configured;
    }
}

TEST_F(MappingsTest, AThreePointMappingWithoutEveryParameterOrWithPointsThatMakeNoLineIsNotPrepared)
{
    calibrated(100, 300, 700);
    // H and X both lie at 40 with different steps, 300 and 700, so no slope can be formed between
    // them.
    CTension2Stepper3Point noLine({20, 40, 40, 30, 2, 0});
    EXPECT_FALSE(noLine.prepare()) << "X equals H";
    EXPECT_NE(noLine.getConfigurationError(), nullptr);
    // The last announced values outlive a mapping. Without the reset, the second one would still
    // find the highest point and the offsets from calibrated() and could be prepared.
    tst.run([] { PARI::CMsgPARParameterChanged::resetLastParameters(); });
    announceLong(427, 100);
    announceLong(428, 300);
    CTension2Stepper3Point mapping({20, 40, 60, 40, 2, 0});
    EXPECT_FALSE(mapping.prepare());
}

TEST_F(MappingsTest, TheStraightMappingRunsFromItsMinimumToItsMaximumAndAddsTheAdjustment)
{
    CTension2StepperKZ mapping({0.0, 10.0, 100, 1100});
    std::int32_t s = 0;
    EXPECT_FALSE(mapping.getSteps(50, s)) << "without the adjustment";
    announceLong(257, 5);
    ASSERT_TRUE(mapping.prepare());
    // The argument counts tenths, so 50 is a tension of 5.0, half of the range 0.0 to 10.0: 100 +
    // 1000 / 2 = 600. The announced adjustment of 5 is added by getSteps only.
    EXPECT_EQ(relative(mapping, 50), 600);
    EXPECT_EQ(steps(mapping, 50), 605);
    // The way back takes the adjustment off first, 605 - 5 = 600, and answers in the unit of the
    // configured limits: 5.0, not the 50 that went into getSteps.
    EXPECT_EQ(tension(mapping, 605), 5.0);
    EXPECT_EQ(relative(mapping, 200), 1100) << "limited to TensionMax";
    EXPECT_EQ(tension(mapping, 5000), 10.0);
    // With equal limits there is no range to divide by, so both directions report failure.
    CTension2StepperKZ flat({5.0, 5.0, 100, 1100});
    EXPECT_FALSE(flat.getSteps(50, s));
    double x = 0.0;
    EXPECT_FALSE(flat.getTension(600, x));
}

TEST_F(MappingsTest, TheBentMappingRisesByItsFactorAboveTheTurningPoint)
{
    announceBool(429, true);
    announceLong(427, 100);
    announceLong(428, 400);
    auto& mapping = onWorker<CTension2StepperLinearBend>([] { return new CTension2StepperLinearBend({20, 40, 30, 2}); });
    ASSERT_TRUE(mapping.prepare());
    // With slope s below the turning point at 30 and 2s above it, the 300 steps between 20 and 40
    // are 10s + 20s, so s is 10. Hence 25 gives 100 + 5 x 10 = 150.
    EXPECT_EQ(steps(mapping, 25), 150);
    EXPECT_EQ(mapping.getSlope(), 10.0);
    EXPECT_EQ(steps(mapping, 40), 400);
    EXPECT_EQ(tension(mapping, 400), 40.0);
    EXPECT_EQ(tension(mapping, 150), 25.0);
    // A relative step uses the slope above the turning point, 2 x 10, whereas getSlope returns the
    // one below it.
    EXPECT_EQ(relative(mapping, 1), 20);
}

TEST_F(MappingsTest, EqualCalibratedStepsFallBackToTheFactoryStepsAndUndoTheCalibration)
{
    auto& probe = onWorker<RequestProbe>([] { return new RequestProbe({427, 428, 429}); });
    auto& mapping = onWorker<CTension2StepperLinearBend>([] { return new CTension2StepperLinearBend({20, 40, 30, 2}); });
    // The same mapping goes through both rounds without a call to prepare(). The steps come from
    // the factory values each time, but the requests to undo the calibration are sent only when
    // 429 says that it was done.
    for (const bool done : {false, true}) {
        announceBool(429, done);
        // Calibrated to the same 500: the factory values are 100 and 400.
        announce(427, new PARI::CVariant(100), new PARI::CVariant(500));
        announce(428, new PARI::CVariant(400), new PARI::CVariant(500));
        tst.run([&] { EXPECT_EQ(steps(mapping, 25), 150) << done; });
        // The requests travel as messages, so they have to be delivered before the probe is read.
        // In the round that expects none, an early look would prove nothing.
        tst.flush();
        if (done) {
            EXPECT_EQ(probe.take(), (std::vector<std::string>{"429=0 ", "427=100 ", "428=400 ", "save"}));
        } else {
            EXPECT_EQ(probe.take(), std::vector<std::string>{});
        }
    }
}

TEST_F(MappingsTest, TheFactoryMakesTheThreeMappingsByNameAndNothingElse)
{
    TTAVX1::CTension2StepperFactory& factory = TTAVX1::CTension2StepperFactory::getInstance();
    for (const char* name : {"Tension2StepperLinearBend", "Tension2StepperKZ", "Tension2Stepper3Point"}) {
        // The caller owns what create returns.
        std::unique_ptr<SERI::IComplexType> made(factory.create(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->getName(), name);
    }
    // Names are matched with their case. An unknown one yields a null pointer and a trace line.
    EXPECT_EQ(factory.create("tension2stepperkz"), nullptr);
    EXPECT_TRUE(wasTraced("TTAVX1", "Unknown tension mapping class: tension2stepperkz"));
}

TEST_F(MappingsTest, ACalibratedRangeOnlyNarrowsTheConfiguredOneAndAWrongBoundIsCorrectedOnce)
{
    auto& probe = onWorker<RequestProbe>([] { return new RequestProbe({375, 376}); });
    auto& range = onWorker<TTAVX1::CDeviceUnitRange>([] { return new TTAVX1::CDeviceUnitRange(0, 800); });
    // Both bounds lie outside the configured 0 to 800, the maximum above it and the minimum below
    // it. They matter only once 377 is true.
    announceLong(376, 900);
    announceLong(375, -5);
    announceBool(377, false);
    tst.run([&] {
        EXPECT_EQ(range.getMax(), 800);
        EXPECT_EQ(range.getMin(), 0);
    });
    tst.flush();
    EXPECT_EQ(probe.take(), std::vector<std::string>{}) << "not calibrated: the parameters do not count";
    announceBool(377, true);
    tst.run([&] {
        EXPECT_EQ(range.getMax(), 800);
        // The second query returns the same limit but must not add another request: the list below
        // holds a single "376=800 " with its save.
        EXPECT_EQ(range.getMax(), 800);
        EXPECT_EQ(range.getMin(), 0);
    });
    tst.flush();
    EXPECT_EQ(probe.take(), (std::vector<std::string>{"376=800 ", "save", "375=0 ", "save"}));
    announceLong(376, 700);
    announceLong(375, 50);
    tst.run([&] {
        EXPECT_EQ(range.getMax(), 700);
        EXPECT_EQ(range.getMin(), 50);
        // The width stays 800 - 0 although the usable range is now only 700 - 50 = 650.
        EXPECT_EQ(range.getWidth(), 800) << "of the configured range";
        struct Row {
            std::int32_t steps;
            std::int32_t clamped;
            bool kept;
        };
        // clamp changes its argument in place and returns whether the value was already within the
        // range. The bounds belong to it, so 700 is kept, while 900 becomes 700 and -5 becomes 50.
        for (const Row row : {Row{-5, 50, false}, Row{400, 400, true}, Row{900, 700, false}, Row{700, 700, true}}) {
            std::int32_t s = row.steps;
            EXPECT_EQ(range.clamp(s), row.kept) << row.steps;
            EXPECT_EQ(s, row.clamped) << row.steps;
        }
    });
    tst.flush();
    EXPECT_EQ(probe.take(), std::vector<std::string>{});
}

TEST_F(MappingsTest, ChangesOfTheCalibrationWithinHalfASecondMakeOneRecomputationOfBothCurves)
{
    auto& curves = onWorker<ChangedProbe>([] { return new ChangedProbe({627, 628}); });
    calibrated(400, 800, 2400, 40);
    auto& mapping = onWorker<CTension2Stepper3Point>([] { return new CTension2Stepper3Point({20, 40, 80, 40, 2, 0}); });
    auto& range = onWorker<TTAVX1::CDeviceUnitRange>([] { return new TTAVX1::CDeviceUnitRange(0, 3200); });
    auto& trace = onWorker<TTAVX1::CTraceTension>([&] { return new TTAVX1::CTraceTension(&mapping, range); });
    // The value is the 40 already announced, so a repeated announcement is enough to arm the
    // trace.
    for (int i = 0; i < 8; ++i) announceLong(629, 40);
    tst.flush();
    EXPECT_TRUE(trace.isArmed());
    // One step short of the delay, nothing may have been published. The single step after it
    // completes the 50 and brings out both curves.
    step(49);
    tst.flush();
    EXPECT_TRUE(curves.seen().empty());
    step(1);
    ASSERT_TRUE(curves.waitFor(2));
    tst.flush();
    // Counted again after the flush, so that a further recomputation caused by one of the eight
    // announcements would show.
    EXPECT_EQ(curves.seen().size(), 2u);
    EXPECT_FALSE(trace.isArmed());
    const auto service = PARI::CMsgPARParameterChanged::getLastParameter(628)->getValue(PARI::CParameter::Default, false)->getDoubleVector();
    const auto factory = PARI::CMsgPARParameterChanged::getLastParameter(627)->getValue(PARI::CParameter::Default, false)->getDoubleVector();
    ASSERT_EQ(service.size(), 41u);
    ASSERT_EQ(factory.size(), 41u);
    // The tensions 0.0 to 10.0 in quarters as the mapping's values: 20 steps a tenth.
    for (std::size_t i = 0; i < 41; ++i) {
        // The values from 0 to 10 all lie below the low point at 20, so the lower line is extended
        // downwards: 400 - 20 x 20 = 0 steps at 0, and 200 at 10, the last entry. The service
        // curve adds the offset, giving 40 and 240.
        EXPECT_EQ(factory[i], 5.0 * double(i)) << i;
        EXPECT_EQ(service[i], 5.0 * double(i) + 40.0) << i;
    }
}
