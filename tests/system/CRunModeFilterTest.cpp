/*
 * Checks how a filter is filled from comma-separated mode names and which mode numbers it then
 * contains. Run modes and sub modes are set apart from each other with the same list rules. The
 * helpers probe a range of numbers, including one beyond each end of the table, and return those
 * contained, so a test can compare whole sets. Error text is captured from standard output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"
#include "system/SYMI/CRunModeFilter.h"
#include "system/SYMI/RunModes.h"

using SYMI::CRunModeFilter;
using namespace testing_support;

namespace {

// The numbers from -1 to one past the end of a table that the filter contains.
std::vector<std::int32_t> modesIn(const CRunModeFilter& filter,
                                  bool (CRunModeFilter::*contains)(std::int32_t) const, std::int32_t count)
{
    std::vector<std::int32_t> found;
    // The contains method is passed as a member pointer, so one loop serves both kinds of mode.
    for (std::int32_t mode = -1; mode <= count; ++mode)
        if ((filter.*contains)(mode)) found.push_back(mode);
    return found;
}

std::vector<std::int32_t> runModesIn(const CRunModeFilter& filter)
{
    return modesIn(filter, &CRunModeFilter::containsRunMode, SYMI::runModeCount);
}

std::vector<std::int32_t> subModesIn(const CRunModeFilter& filter)
{
    return modesIn(filter, &CRunModeFilter::containsSubMode, SYMI::subModeCount);
}

// What a filter set to all must yield: the table's numbers and also -1 and the count itself,
// because such a filter does not check the range.
std::vector<std::int32_t> everyNumber(std::int32_t count)
{
    std::vector<std::int32_t> all;
    for (std::int32_t mode = -1; mode <= count; ++mode) all.push_back(mode);
    return all;
}

}  // namespace

TEST(CRunModeFilterTest, NewFilterContainsNothing)
{
    CRunModeFilter filter;
    EXPECT_TRUE(runModesIn(filter).empty());
    EXPECT_TRUE(subModesIn(filter).empty());
}

// The result is true when at least one name was valid, and each invalid piece gets its own error:
// "Setup,Bogus" keeps 3 and still reports Bogus. Spaces around a name are removed, a tab is not. A
// trailing comma makes an empty piece, which is invalid. " * " is not the wildcard, since the text
// is compared before trimming.
TEST(CRunModeFilterTest, RunModeListsTable)
{
    const struct {
        const char* text;
        bool result;
        std::vector<std::int32_t> contained;
        const char* errors;
    } cases[] = {
        {"  Sewing ,  Service  ", true, {0, 2}, ""},
        {"Serger,LAST_RUNMODE", true, {8, 9}, ""},
        {"sewing", false, {}, "SYMI/Error/Default> RunMode: sewing is not a valid RunMode!\n"},
        {"Setup,Bogus", true, {3}, "SYMI/Error/Default> RunMode: Bogus is not a valid RunMode!\n"},
        {"\tSewing", false, {}, "SYMI/Error/Default> RunMode: \tSewing is not a valid RunMode!\n"},
        {" * ", false, {}, "SYMI/Error/Default> RunMode: * is not a valid RunMode!\n"},
        {"Embroidery,", true, {1}, "SYMI/Error/Default> RunMode:  is not a valid RunMode!\n"},
    };
    TraceEnvironment env;
    for (const auto& c : cases) {
        CRunModeFilter filter;
        bool result = false;
        const std::string out = captureStdout([&] { result = filter.setRunModes(c.text); });
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(runModesIn(filter), c.contained) << c.text;
        EXPECT_EQ(out, c.errors) << c.text;
        EXPECT_TRUE(subModesIn(filter).empty()) << c.text;
    }
}

// Only the bare text "" or "*" means all; an empty piece within a longer list is an error instead.
TEST(CRunModeFilterTest, EmptyOrStarMeansEveryMode)
{
    TraceEnvironment env;
    for (const char* text : {"", "*"}) {
        CRunModeFilter filter;
        const std::string out = captureStdout([&] {
            EXPECT_TRUE(filter.setRunModes(text));
            EXPECT_TRUE(filter.setSubModes(text));
        });
        EXPECT_EQ(out, "");
        EXPECT_EQ(runModesIn(filter), everyNumber(SYMI::runModeCount)) << '"' << text << '"';
        EXPECT_EQ(subModesIn(filter), everyNumber(SYMI::subModeCount)) << '"' << text << '"';
    }
}

// The empty piece between the commas costs one error but does not stop the parsing, so the name
// after it is still taken.
TEST(CRunModeFilterTest, SubModeListKeepsValidNamesAroundAnEmptyPiece)
{
    TraceEnvironment env;
    CRunModeFilter filter;
    bool result = false;
    const std::string out = captureStdout([&] { result = filter.setSubModes("Idle,,Home"); });
    EXPECT_TRUE(result);
    EXPECT_EQ(subModesIn(filter), (std::vector<std::int32_t>{1, 160}));
    EXPECT_EQ(out, "SYMI/Error/Default> SubMode:  is not a valid SubMode!\n");
}

// The end mark counts as a valid name, and the order in the text does not matter.
TEST(CRunModeFilterTest, SubModeEndMarkIsAccepted)
{
    CRunModeFilter filter;
    EXPECT_TRUE(filter.setSubModes("LAST_SUBMODE , Default"));
    EXPECT_EQ(subModesIn(filter), (std::vector<std::int32_t>{0, 170}));
}

TEST(CRunModeFilterTest, SettingAgainReplacesTheListAndTheAllFlag)
{
    TraceEnvironment env;
    CRunModeFilter filter;
    filter.setRunModes("*");
    EXPECT_TRUE(filter.setRunModes("Setup"));
    EXPECT_EQ(runModesIn(filter), (std::vector<std::int32_t>{3}));
    // A failed call also replaces: the earlier 3 is gone and the filter is empty, not left as it
    // was.
    captureStdout([&] { EXPECT_FALSE(filter.setRunModes("nothing")); });
    EXPECT_TRUE(runModesIn(filter).empty());
    EXPECT_TRUE(filter.setRunModes(""));
    EXPECT_EQ(runModesIn(filter), everyNumber(SYMI::runModeCount));
}
