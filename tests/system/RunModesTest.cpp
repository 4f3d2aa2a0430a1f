/*
 * Checks the conversions between mode numbers and their names, for run modes and for sub-modes,
 * and the text made from a pair of both. Number to name and name to number are checked against
 * each other, so a shifted or misspelt table entry shows up in at least one direction. The end
 * marks count as entries, which makes each count one more than its mark's number: 10 for
 * LAST_RUNMODE at 9, 171 for LAST_SUBMODE at 170.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "system/SYMI/RunModes.h"

using namespace SYMI;

TEST(RunModesTest, RunModeTableBothWays)
{
    const char* names[] = {"Sewing",          "Embroidery", "Service", "Setup",  "ProductionTest",
                           "UICalibration",   "StitchRegulator", "Lomvara", "Serger", "LAST_RUNMODE"};
    // Must stop the test on failure: the loop indexes names up to runModeCount and would read past
    // a shorter array.
    ASSERT_EQ(std::size(names), std::size_t(runModeCount));
    for (std::int32_t number = 0; number < runModeCount; ++number) {
        EXPECT_STREQ(getRunModeText(number), names[number]);
        EXPECT_EQ(getRunModeId(names[number]), number);
    }
    // The enumerators are pinned apart from the texts, since callers pass them as plain numbers.
    EXPECT_EQ(Serger, 8);
    EXPECT_EQ(LAST_RUNMODE, 9);
}

TEST(RunModesTest, SubModeNamesAtPositionsAcrossTheTable)
{
    // Samples spread from first to last: a name added or dropped in between shifts the later ones.
    const struct {
        std::int32_t number;
        const char* name;
    } cases[] = {{0, "Default"},
                 {1, "Idle"},
                 {22, "AutomaticUpdateRestoreUserSettings"},
                 {37, "SensorVoltages"},
                 {58, "InterfacePS2"},
                 {78, "TestSteppingMotorAllPinningPosition"},
                 {91, "UserSewing"},
                 {102, "ResetToFactoryQEL"},
                 {111, "DifferenceWeightMeasurement"},
                 {130, "CalibrateEbyKaltoHoopReferencePoint"},
                 {137, "InterfaceSerial"},
                 {150, "HookIsTurnedOut"},
                 {159, "PairingWirelessFootControl"},
                 {160, "Home"},
                 {169, "RearHandlesTest"},
                 {170, "LAST_SUBMODE"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(getSubModeText(c.number), c.name) << c.number;
        EXPECT_EQ(getSubModeId(c.name), c.number) << c.name;
    }
    EXPECT_EQ(subModeCount, 171);
    EXPECT_EQ(SensorVoltages, 37);
    EXPECT_EQ(Home, 160);
}

TEST(RunModesTest, EverySubModeNameIsDistinctAndLeadsBackToItsNumber)
{
    std::set<std::string> seen;
    for (std::int32_t number = 0; number < subModeCount; ++number) {
        const char* name = getSubModeText(number);
        // A null name must stop here, because the set would build a std::string from it.
        ASSERT_NE(name, nullptr) << number;
        EXPECT_TRUE(seen.insert(name).second) << name;
        EXPECT_EQ(getSubModeId(name), number) << name;
    }
}

TEST(RunModesTest, UnknownNamesAndNumbers)
{
    // Matching is exact in case and blanks, and "Idle" fails because it is a sub-mode only.
    for (const char* name : {"sewing", "SEWING", " Sewing", "Sewing ", "", "*", "Idle"})
        EXPECT_EQ(getRunModeId(name), invalidMode) << '"' << name << '"';
    for (const char* name : {"idle", " Idle", "Sewing", ""}) EXPECT_EQ(getSubModeId(name), invalidMode) << name;
    // 10 and, below, 171 are the first numbers past the tables.
    for (std::int32_t number : {-1, 10, 1000}) EXPECT_EQ(getRunModeText(number), nullptr) << number;
    for (std::int32_t number : {-1, 171}) EXPECT_EQ(getSubModeText(number), nullptr) << number;
}

// Without the second argument the mark is accepted, as the position test shows; false refuses it
// but still finds its neighbour 169.
TEST(RunModesTest, EndMarkOfSubModesCanBeRefused)
{
    EXPECT_EQ(getSubModeId("LAST_SUBMODE", true), LAST_SUBMODE);
    EXPECT_EQ(getSubModeId("LAST_SUBMODE", false), invalidMode);
    EXPECT_EQ(getSubModeId("RearHandlesTest", false), 169);
    EXPECT_EQ(getSubModeId("Default", false), 0);
}

TEST(RunModesTest, TextOfAModePair)
{
    // Sub-mode 0 is left out of the text, even after an unknown run mode: (-1, 0) gives "-1".
    const struct {
        std::int32_t runMode;
        std::int32_t subMode;
        const char* text;
    } cases[] = {{0, 0, "Sewing"},
                 {2, 37, "Service::SensorVoltages"},
                 {1, 0, "Embroidery"},
                 {0, 1, "Sewing::Idle"},
                 {6, 5, "StitchRegulator::StitchRegulatorFreeHand"},
                 {9, 170, "LAST_RUNMODE::LAST_SUBMODE"},
                 // Numbers outside the tables are written as numbers.
                 {12, 3, "12::IdleCover"},
                 {-1, 0, "-1"},
                 {3, 171, "Setup::171"},
                 {-2147483647 - 1, -5, "-2147483648::-5"}};
    for (const auto& c : cases)
        EXPECT_EQ(getRunModeName(c.runMode, c.subMode), c.text) << c.runMode << ", " << c.subMode;
}
