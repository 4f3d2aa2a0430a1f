// The thread-tension objects that qel ships: the handler, its set "TTA" and the dynamic tension
// read and work together on the emulated stepper; the mapping runs from 0 steps at the tension
// 0.0 to the end of the stepper at 10.0; the handler's ramps are those of ThreadTensionRamps.xml.
#include <gtest/gtest.h>

#include "TensionTesting.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "machine/TTAVX1/CCalibrationPoint.h"
#include "machine/TTAVX1/CRegulation.h"
#include "machine/TTAVX1/CTensionCalibration.h"
#include "machine/TTAVX1/CTensionCalibrationApp.h"
#include "machine/TTAVX1/Parameters.h"
#include "machine/TTAVX1/Registrations.h"
#include "support/XmlenvTesting.h"

using namespace tension_testing;

namespace {

// These tests run the objects the product ships instead of a configuration written for the test:
// the flag is set before the base SetUp, which brings up the stepper, the parameters and the
// threads. A request for parameter 300 then travels through the handler and its mapping to the
// emulated stepper. The other two tests compare loaded data: the handler's ramp strategies with
// the ramp file, and the calibration points with their parameter ids.
class ShippedThreadTensionDataTest : public TensionTest {
protected:
    void SetUp() override
    {
        shippedObjects = true;
        TensionTest::SetUp();
    }
};

}  // namespace

TEST_F(ShippedThreadTensionDataTest, TheHandlerAndTheDynamicTensionReadAndTheMappingSpansTheStepper)
{
    ASSERT_TRUE(makeHandler(true));
    ASSERT_TRUE(calibrate());
    EXPECT_EQ(TTAVX1::lastNumber(300), 4.0);
    EXPECT_EQ(TTAVX1::lastBool(670), false) << "dynamic tension off until the user switches it on";
    EXPECT_TRUE(dynamic->settings().enable);
    EXPECT_EQ(dynamic->settings().maxOffset, 1.0);
    EXPECT_EQ(dynamic->settings().minOffset, -1.0);
    struct Row {
        float tension;
        std::int32_t steps;
    };
    // The slope changes at 4.0: 200 steps a unit below it, 400 above. So 5.0 gives 800 + 1 × 400 =
    // 1200 and 10.0 gives 800 + 6 × 400 = 3200. The rows build on each other, and the last one
    // brings the stepper back down from the far end.
    for (const Row r : {Row{2.0F, 400}, Row{4.0F, 800}, Row{5.0F, 1200}, Row{10.0F, 3200}, Row{0.0F, 0}}) {
        request(300, new PARI::CVariant(r.tension));
        EXPECT_TRUE(eventually([&] { return stepperSteps() == r.steps; })) << r.tension << ": " << stepperSteps();
    }
}

TEST_F(ShippedThreadTensionDataTest, TheHandlersRampStrategiesAreThoseOfTheRampFile)
{
    ASSERT_TRUE(makeHandler());
    IOPI::CStepperRampStrategyRef file(new IOPI::CStepperRampStrategyRoot);
    ASSERT_TRUE(static_cast<IOPI::CStepperRampStrategyRoot*>(file.get())->loadFromFile("ThreadTensionRamps.xml"));
    std::string embedded;
    // Read on the handler's own thread. Both sides are compared as serialised documents, so a
    // changed value and a changed order of the ramps show up alike.
    tta.run([&] { embedded = testing_support::toXmlenvDocument(handler->getStrategies()); });
    EXPECT_EQ(embedded, testing_support::toXmlenvDocument(*file.get()));
}

TEST_F(ShippedThreadTensionDataTest, TheTensionCalibrationLoadsItsThreePointsOnTheMappingsParameters)
{
    TTAVX1::registerTTAVX1Classes();
    tta.run([&] {
        // Built, read and destroyed inside the lambda, hence on the thread it is given. A failing
        // ASSERT leaves just the lambda, which is enough because the checks that depend on it
        // stand in here too.
        TTAVX1::CTensionCalibration calibration(tta.thread);
        calibration.create();
        ASSERT_TRUE(calibration.readConfiguration());
        TTAVX1::CCalibrationPointCollection& points = *calibration.getConfiguration()->getCalibrationPoints();
        ASSERT_EQ(points.size(), 3);
        const std::int32_t steps[] = {427, 428, 631};
        for (std::int32_t i = 0; i < points.size(); ++i) EXPECT_EQ(points.at(i)->getParamStepsId(), steps[i]);
        EXPECT_EQ(calibration.getConfiguration()->getRegulation()->settings().stableTimeoutCounter, 60);
    });
}
