// The speed calculations of stitch-regulated sewing, configured from their stored form: the
// single filters fed a row of samples each, the chain, the switch, the sets and the factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/ASL/SpeedFilters/CSpeedFiltersFactory.h"
#include "machine/ASL/SpeedFilters/SpeedFilterComposites.h"
#include "machine/ASL/SpeedFilters/SpeedFilters.h"
#include "support/XmlenvTesting.h"

namespace {

using ASL::CSpeedCalculationData;
using ASL::IKMTSpeedCalculation;

// A calculation of the class read from its attributes (XMLENV text), reset with resolution 1.
std::unique_ptr<IKMTSpeedCalculation> configured(const std::string& className, const std::string& attributes = "")
{
    // The factory creates by class name; the cast gives null both for an unknown name and for a
    // class that is no speed calculation.
    auto* made = dynamic_cast<IKMTSpeedCalculation*>(ASL::CSpeedFiltersFactory::instance().create(className));
    EXPECT_NE(made, nullptr) << className;
    std::unique_ptr<IKMTSpeedCalculation> calculation(made);
    // The attributes are placed between the tags of the class, so each has to bring its own line
    // end, as in "<Size>3 </Size>\n".
    const std::string text =
        "<root>\n<" + className + " ID=\"1\" VERSION=\"0\">\n" + attributes + "</" + className + ">\n</root>\n";
    EXPECT_EQ(testing_support::fromXmlenvDocument(text, *calculation), 1) << text;
    calculation->reset(1.0F, 1.0F);
    return calculation;
}

// The defaults let a row name only what its filter uses: {300} is a speed, {0, 3, 4} a movement
// without speed.
struct Sample {
    std::int32_t rpm;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t stitchCount = 0;
};

// One filter with its samples in order; expected holds one speed for each sample.
struct FilterCase {
    const char* name;
    const char* className;
    const char* attributes;
    std::vector<Sample> samples;
    std::vector<std::int32_t> expected;
};

TEST(SpeedFiltersTest, EachFilterTurnsItsSamplesIntoTheSpeedsItIsKnownFor)
{
    // Histories start with zeros. Average of 3: 300 / 3 = 100, then 200 and 300, and (300 + 300 +
    // 0) / 3 = 200. Median of 4: after 10 and 40 the sorted values are 0, 0, 10, 40, and the
    // third, 10, is taken. FIR: 101 x 0.5 = 50.5 becomes 50. Hysteresis: 1100 is exactly 10
    // percent above 1000 and changes nothing, 1101 passes, and 1000 is then within 10 percent of
    // 1101.
    const std::vector<FilterCase> cases = {
        {"average", "CKMTRPMAverage", "<Size>3 </Size>\n", {{300}, {300}, {300}, {0}}, {100, 200, 300, 200}},
        {"median of four takes the upper middle", "CKMTRPMMedian", "<Size>4 </Size>\n", {{10}, {40}, {20}, {30}}, {0, 10, 20, 30}},
        {"FIR truncates", "CKMTRPMFIR", "<Coeffs SIZE=\"2 \">0.5 0.5 </Coeffs>\n",
         {{101}, {200}}, {50, 150}},
        {"hysteresis of 10 percent", "CKMTSpeedHysteresisPercentage", "<Percentage>10 </Percentage>\n",
         {{1000}, {950}, {1100}, {1101}, {1000}}, {1000, 1000, 1000, 1101, 1101}},
        {"hysteresis of 0 passes everything", "CKMTSpeedHysteresisPercentage", "<Percentage>0 </Percentage>\n",
         {{1000}, {990}}, {1000, 990}},
        // 5 counts at 1 mm over a 2500 um stitch: 5 x 6000 x 1000 / 2500.
        {"speed from the movement", "CKMTCalculateRPM", "", {{0, 3, 4}, {0, 0, 0}}, {12000, 0}},
        {"single shot below the switch", "CKMTSingleShot",
         "<ShotRPM>100 </ShotRPM>\n<RPMSwitchToContinuousSpeed>500 </RPMSwitchToContinuousSpeed>\n",
         {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {600, 5, 0}, {0, 2, 0}, {0, 1, 0}}, {0, 0, 100, 600, 0, 100}},
        // BoostRPM 100, minRpm 50 (set below): 30 arms, the next stitch is raised, a new stitch ends it.
        {"boost of the first stitch", "CKMTSpeedBoostFirstStitch",
         "<BoostRPM>100 </BoostRPM>\n<BoostSpeedCalculation v=\"NULL\">\n</BoostSpeedCalculation>\n",
         {{30, 0, 0, 1}, {60, 0, 0, 1}, {70, 0, 0, 1}, {80, 0, 0, 2}, {80, 0, 0, 2}}, {30, 100, 100, 80, 80}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IKMTSpeedCalculation> filter = configured(c.className, c.attributes);
        std::vector<std::int32_t> seen;
        for (const Sample& s : c.samples) {
            // Each sample gets new data, so anything carried from one sample to the next comes
            // from the history inside the filter.
            CSpeedCalculationData data;
            data.rpm = s.rpm;
            data.dx = s.dx;
            data.dy = s.dy;
            data.stitchCount = s.stitchCount;
            // With 3000 um, three movements of 1 mm make up a stitch: the single shot answers 0,
            // 0, 100. The sample at 600 passes as it is, and its 5 mm are not carried over: the 2
            // mm after it give 0, and one more completes the next shot.
            data.stitchLengthUm = std::string(c.className) == "CKMTSingleShot" ? 3000 : 2500;
            // For the boost, 30 lies below this minimum and arms it. Then 60 and 70 are raised to
            // 100 within stitch 1, and stitch 2 lets 80 through.
            data.minRpm = 50;
            filter->calculate(data);
            seen.push_back(data.rpm);
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(SpeedFiltersTest, FiltersNameThemselvesAndSetTheFlagsTheyOwn)
{
    CSpeedCalculationData data;
    data.rpm = 300;
    auto average = configured("CKMTRPMAverage", "<Size>3 </Size>\n");
    // The name contains the configured size, so it also proves that the attribute was read.
    EXPECT_EQ(average->getFilterName(), "AVG-3");
    average->calculate(data);
    EXPECT_EQ(data.calculation, average.get());

    // The median leaves the calculation that decided before it.
    auto median = configured("CKMTRPMMedian", "<Size>1 </Size>\n");
    median->calculate(data);
    EXPECT_EQ(data.calculation, average.get());

    // Without a stitch length the speed is 0 and the filter does not name itself.
    auto rpm = configured("CKMTCalculateRPM");
    CSpeedCalculationData still;
    still.dx = 10;
    // Set beforehand, so that the check below shows the filter clearing the flag even when it
    // can't work out a speed.
    still.singleShot = true;
    rpm->calculate(still);
    EXPECT_EQ(still.rpm, 0);
    EXPECT_EQ(still.calculation, nullptr);
    EXPECT_FALSE(still.singleShot);

    // Fabric moved: decided every fifth sample, moved until the first decision.
    auto detect = configured("CKMTDetectFabricMoved", "<NrOfSamples>5 </NrOfSamples>\n<MinDistanceMM>2 </MinDistanceMM>\n");
    std::string moved;
    // The first four samples report moved. The fifth closes a group with 1 mm, less than 2, and
    // turns the report to 0, which holds until the tenth closes a group with 3 mm. The eleventh
    // keeps that result.
    for (std::int32_t dx : {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}) {
        CSpeedCalculationData sample;
        sample.dx = dx;
        detect->calculate(sample);
        moved += sample.fabricMoved ? '1' : '0';
    }
    EXPECT_EQ(moved, "11110000011");
    EXPECT_EQ(detect->getFilterName(), "CKMTDetectFabricMoved");

    for (const auto& [name, attributes] : std::vector<std::pair<std::string, std::string>>{
             {"CKMTRPMFIR", "<Coeffs SIZE=\"0 \"></Coeffs>\n"},
             {"CKMTRPMMedian", "<Size>0 </Size>\n"},
             {"CKMTRPMAverage", "<Size>0 </Size>\n"}}) {
        // With a size of 0 there is nothing to average or sort, and the speed has to pass
        // unchanged instead of being divided by zero.
        auto empty = configured(name, attributes);  // no history at all
        CSpeedCalculationData untouched;
        untouched.rpm = 77;
        empty->calculate(untouched);
        EXPECT_EQ(untouched.rpm, 77) << name;
    }
}

TEST(SpeedFiltersTest, ASwitchTakesOneCalculationOrTheMeanAndPassesNothingElseOn)
{
    // The upper calculation doubles the speed with a single coefficient and so keeps no earlier
    // samples; the rows below don't influence each other. The lower one only judges the movement
    // and leaves the speed alone.
    const std::string inner = "<SpeedCalculationAbove v=\"CKMTRPMFIR\">\n<Coeffs SIZE=\"1 \">2 </Coeffs>\n"
                              "</SpeedCalculationAbove>\n<SpeedCalculationBelow v=\"CKMTDetectFabricMoved\">\n"
                              "<NrOfSamples>1 </NrOfSamples>\n<MinDistanceMM>100 </MinDistanceMM>\n</SpeedCalculationBelow>\n";
    auto filterSwitch = configured("CKMTSpeedFilterSwitch", "<RPMSwitch>500 </RPMSwitch>\n" + inner);
    EXPECT_EQ(filterSwitch->getFilterName(), "FilterSwitch");
    // At a switch of 500, a speed of 600 gives 1200 and 600, both above, and the upper result is
    // taken. 400 gives 800 and 400, one on each side, hence the mean of 600. 200 gives 400 and
    // 200, both below, and the lower result stays. Only for the mean does the switch name itself
    // as the deciding calculation.
    struct Row {
        std::int32_t rpm;
        std::int32_t expected;
        bool switchDecides;
    };
    // Above: 2 x rpm; below: rpm unchanged.
    for (const Row& row : {Row{600, 1200, false}, Row{400, 600, true}, Row{200, 200, false}}) {
        CSpeedCalculationData data;
        data.rpm = row.rpm;
        // Both flags go in as true: the first must survive although the inner detector finds no
        // movement, the second must be cleared.
        data.fabricMoved = true;
        data.singleShot = true;
        filterSwitch->calculate(data);
        EXPECT_EQ(data.rpm, row.expected) << row.rpm;
        EXPECT_EQ(data.calculation == filterSwitch.get(), row.switchDecides) << row.rpm;
        EXPECT_TRUE(data.fabricMoved) << "the detector's verdict stays inside";
        EXPECT_FALSE(data.singleShot);
    }
    // With the switch at 50, both 200 and 100 lie above it, so the upper result is taken without a
    // mean.
    auto both = configured("CKMTSpeedFilterSwitch", "<RPMSwitch>50 </RPMSwitch>\n" + inner);
    CSpeedCalculationData data;
    data.rpm = 100;
    both->calculate(data);
    EXPECT_EQ(data.rpm, 200);
    EXPECT_NE(data.calculation, both.get());
}

TEST(SpeedFiltersTest, AChainWorksInOrderAndAnEmptyOneChangesNothing)
{
    auto empty = configured("CKMTFilterList", "<Filters>\n</Filters>\n");
    CSpeedCalculationData data;
    data.rpm = 321;
    data.dx = 5;
    empty->calculate(data);
    EXPECT_EQ(data.rpm, 321);
    EXPECT_EQ(data.calculation, nullptr);

    auto chain = configured("CKMTFilterList", "<Filters>\n<Element v=\"CKMTCalculateRPM\">\n</Element>\n"
                                              "<Element v=\"CKMTRPMAverage\">\n<Size>2 </Size>\n</Element>\n</Filters>\n");
    std::vector<std::int32_t> seen;
    // 5 mm over 2500 um give 12000. The average of two then makes (0 + 12000) / 2 = 6000, next
    // 12000, and after standstill (12000 + 0) / 2 = 6000. In the reverse order the average would
    // see only the incoming speed of 0.
    for (std::int32_t dx : {5, 5, 0}) {
        CSpeedCalculationData sample;
        sample.dx = dx;
        sample.stitchLengthUm = 2500;
        chain->calculate(sample);
        seen.push_back(sample.rpm);
        // The last filter of the chain that names itself is the one that remains in the data.
        EXPECT_EQ(sample.calculation->getFilterName(), "AVG-2");
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{6000, 12000, 6000}));
}

TEST(SpeedFiltersTest, TheFactoryKnowsExactNamesOnlyAndASetClonesIntoFreshState)
{
    ASL::CSpeedFiltersFactory& factory = ASL::CSpeedFiltersFactory::instance();
    // Wrong case, a mere beginning of a name and an empty name all give null, not a default
    // filter.
    for (const char* name : {"ckmtrpmfir", "CKMTRPMfir", "CKMTFilter", ""}) EXPECT_EQ(factory.create(name), nullptr) << name;

    ASL::CKMTFilterSet set;
    const std::string text = "<root>\n<CKMTFilterSet ID=\"1\" VERSION=\"0\">\n"
                             "<KMT1SpeedCalculation v=\"CKMTRPMAverage\">\n<Size>2 </Size>\n</KMT1SpeedCalculation>\n"
                             "<KMT2SpeedCalculation v=\"CKMTCalculateRPM\">\n</KMT2SpeedCalculation>\n"
                             "<KMT3SpeedCalculation v=\"NULL\">\n</KMT3SpeedCalculation>\n"
                             "</CKMTFilterSet>\n</root>\n";
    ASSERT_EQ(testing_support::fromXmlenvDocument(text, set), 1);
    set.getSpeedCalculation1()->reset(1, 1);
    CSpeedCalculationData data;
    data.rpm = 400;
    // Puts 400 into the history of the original, so that a clone which took the history along
    // would be noticed.
    set.getSpeedCalculation1()->calculate(data);

    // The caller owns the clone, therefore it goes straight into a unique_ptr.
    std::unique_ptr<ASL::CKMTFilterSet> copy(set.clone());
    ASSERT_NE(copy->getSpeedCalculation1(), nullptr);
    EXPECT_NE(copy->getSpeedCalculation1(), set.getSpeedCalculation1());
    EXPECT_EQ(copy->getSpeedCalculation1()->getFilterName(), "AVG-2");
    EXPECT_EQ(copy->getSpeedCalculation2()->getName(), std::string("CKMTCalculateRPM"));
    EXPECT_EQ(copy->getSpeedCalculation3(), nullptr);
    copy->getSpeedCalculation1()->reset(1, 1);
    CSpeedCalculationData fresh;
    fresh.rpm = 400;
    copy->getSpeedCalculation1()->calculate(fresh);
    // (0 + 400) / 2 = 200; with the history of the original it would be 400.
    EXPECT_EQ(fresh.rpm, 200) << "the copy's history starts empty";
    // calculate has overwritten the speed with its result, so 400 is set again. The original then
    // averages (400 + 400) / 2 = 400, which shows that working with the copy left its history
    // alone.
    data.rpm = 400;
    set.getSpeedCalculation1()->calculate(data);
    EXPECT_EQ(data.rpm, 400) << "the original keeps its own";
}

}  // namespace
