/*
 * Holds the parameter catalogue to fixed expectations from two sides. Totals by type, flag bit,
 * flag combination and name prefix are gathered in one pass over ids 1 to 706, while a table of
 * single rows pins the ids whose exact name, type and flags matter. Between them, the lookups from
 * id to name and back, the sorted access by position and the answers for unknown ids and names are
 * checked. A deliberate change to the catalogue therefore has to be carried into several tables
 * here at once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "parameters/PARI/CParamInfo.h"

using PARI::CParamInfo;

namespace {

// Type codes 1 bool ... 8 byte array, as indices into the counts below.
using TypeCounts = std::array<int, 9>;

// The entries of types add up to count, and index 0 stays 0 because no type has that code. Flags
// 0x0B, for example, has 14 + 26 + 36 + 3 + 1 + 1 = 81 ids.
struct Combination {
    std::uint32_t flags;
    int count;
    TypeCounts types;  // by type code
};

// Every flag combination of the catalogue with its count by type.
const Combination kCombinations[] = {
    {0x00, 404, {0, 125, 102, 74, 67, 2, 25, 7, 2}},
    {0x01, 3, {0, 1, 0, 0, 2, 0, 0, 0, 0}},
    {0x03, 2, {0, 0, 2, 0, 0, 0, 0, 0, 0}},
    {0x04, 7, {0, 1, 5, 0, 1, 0, 0, 0, 0}},
    {0x05, 5, {0, 0, 1, 0, 4, 0, 0, 0, 0}},
    {0x06, 1, {0, 0, 1, 0, 0, 0, 0, 0, 0}},
    {0x07, 14, {0, 7, 7, 0, 0, 0, 0, 0, 0}},
    {0x09, 14, {0, 7, 6, 1, 0, 0, 0, 0, 0}},
    {0x0B, 81, {0, 14, 26, 36, 0, 3, 1, 1, 0}},
    {0x0C, 3, {0, 0, 3, 0, 0, 0, 0, 0, 0}},
    {0x0D, 4, {0, 0, 1, 2, 1, 0, 0, 0, 0}},
    {0x0E, 3, {0, 3, 0, 0, 0, 0, 0, 0, 0}},
    {0x0F, 43, {0, 8, 28, 3, 4, 0, 0, 0, 0}},
    {0x14, 1, {0, 0, 0, 1, 0, 0, 0, 0, 0}},
    {0x17, 2, {0, 0, 0, 2, 0, 0, 0, 0, 0}},
    {0x1B, 4, {0, 0, 1, 3, 0, 0, 0, 0, 0}},
    {0x21, 1, {0, 0, 1, 0, 0, 0, 0, 0, 0}},
    {0x41, 5, {0, 0, 2, 1, 1, 0, 0, 0, 1}},
    {0x43, 2, {0, 0, 2, 0, 0, 0, 0, 0, 0}},
    {0x49, 2, {0, 0, 1, 1, 0, 0, 0, 0, 0}},
    {0x4B, 19, {0, 6, 12, 1, 0, 0, 0, 0, 0}},
    {0x4D, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
    {0x4F, 5, {0, 2, 3, 0, 0, 0, 0, 0, 0}},
    {0x5B, 1, {0, 0, 0, 1, 0, 0, 0, 0, 0}},
    {0x61, 79, {0, 13, 34, 7, 25, 0, 0, 0, 0}},
};

}  // namespace

TEST(CParamInfoTest, CountsByTypeFlagAndPrefix)
{
    ASSERT_EQ(CParamInfo::getCount(), 706);
    TypeCounts types{};
    std::map<std::uint32_t, int> bits;
    std::map<std::uint32_t, TypeCounts> combinations;
    std::map<std::string, int> prefixes;
    for (std::int32_t id = 1; id <= 706; ++id) {
        ASSERT_TRUE(CParamInfo::exists(id)) << id;
        const std::uint32_t type = CParamInfo::getType(id);
        const std::uint32_t flags = CParamInfo::getFlags(id);
        // Must stop the test rather than just report, since type indexes the nine-element array on
        // the next line.
        ASSERT_TRUE(type >= 1 && type <= 8) << id;
        ++types[type];
        // One id counts once for each bit it has: 0x4B raises 0x01, 0x02, 0x08 and 0x40. An id
        // with 0x80 would add a key that the expected map lacks, and so fail the comparison.
        for (std::uint32_t bit = 1; bit <= 0x80; bit <<= 1) {
            if (flags & bit) ++bits[bit];
        }
        ++combinations[flags][type];
        const std::string name = CParamInfo::getName(id);
        // A name without an underscore would count under its whole text, as find() then returns
        // npos.
        ++prefixes[name.substr(0, name.find('_'))];
    }
    EXPECT_EQ(types, (TypeCounts{0, 187, 238, 133, 106, 5, 26, 8, 3}));
    EXPECT_EQ(bits, (std::map<std::uint32_t, int>{
                        {0x01, 287}, {0x02, 177}, {0x04, 89}, {0x08, 180}, {0x10, 8}, {0x20, 80}, {0x40, 114}}));
    // Has to come before the loop, where operator[] would add an empty entry for a missing
    // combination. With equal sizes and each row matching, no unlisted combination can exist.
    ASSERT_EQ(combinations.size(), std::size(kCombinations));
    for (const Combination& c : kCombinations) {
        int count = 0;
        for (int n : combinations[c.flags]) count += n;
        EXPECT_EQ(count, c.count) << std::hex << c.flags;
        EXPECT_EQ(combinations[c.flags], c.types) << std::hex << c.flags;
    }
    EXPECT_EQ(prefixes, (std::map<std::string, int>{{"QEL", 251}, {"SEW", 247}, {"SRC", 96}, {"EBY", 53}, {"KMT", 29},
                                                    {"TR", 15}, {"ORV", 12}, {"FOOT", 1}, {"LV", 1}, {"RUS", 1}}));
}

TEST(CParamInfoTest, EveryIdFindsItsNameAndBack)
{
    // Also proves the names distinct: if two ids shared one, getId() could return only one of
    // them.
    for (std::int32_t id = 1; id <= 706; ++id) EXPECT_EQ(CParamInfo::getId(CParamInfo::getName(id)), id) << id;
}

TEST(CParamInfoTest, PositionsFollowTheByteOrderOfTheNames)
{
    EXPECT_STREQ(CParamInfo::getNameByPosition(0), "EBY_AUDIO_DESIGN_FINISHED_BEEP_TYPE");
    EXPECT_STREQ(CParamInfo::getNameByPosition(705), "TR_UTO_WARNING_MIN");
    // Strictly less, so a duplicate name fails as well as a wrong order. Positions count from 0
    // and are unrelated to ids: position 0 is id 95 and position 705 is id 416.
    for (std::int32_t position = 1; position < 706; ++position) {
        EXPECT_LT(std::strcmp(CParamInfo::getNameByPosition(position - 1), CParamInfo::getNameByPosition(position)), 0);
    }
    EXPECT_STREQ(CParamInfo::getNameByPosition(706), "UNDEF");
    EXPECT_STREQ(CParamInfo::getNameByPosition(-1), "UNDEF");
}

TEST(CParamInfoTest, WhatIsNotInTheCatalogue)
{
    // 65536 + 1 would become the valid id 1 if it were cut to 16 bits.
    for (std::int32_t id : {0, 707, -1, 999, 65536 + 1}) {
        EXPECT_STREQ(CParamInfo::getName(id), "UNDEF") << id;
        EXPECT_EQ(CParamInfo::getType(id), 0u) << id;
        // 15 is also the flags value of real parameters such as 259, so flags alone cannot tell
        // that an id is unknown; type 0 or exists() can.
        EXPECT_EQ(CParamInfo::getFlags(id), 15u) << id;
        EXPECT_FALSE(CParamInfo::exists(id)) << id;
    }
    // Lookup takes the exact name only: no trailing blank, other case or mere beginning of a name.
    // "UNDEF" is what getName() gives for an unknown id, and it does not lead back to one.
    for (const char* name : {"UNDEF", "SEW_SPEED_LIMIT ", "sew_speed_limit", "Sew_Speed_Limit", "", "SEW_SPEED"}) {
        EXPECT_EQ(CParamInfo::getId(name), -1) << '"' << name << '"';
    }
}

TEST(CParamInfoTest, RowsOthersRelyOn)
{
    struct Row {
        std::int32_t id;
        const char* name;
        std::uint32_t type;
        std::uint32_t flags;
    };
    // Catches what the totals miss: if 75 and 335 swapped names, both being QEL parameters of type
    // 2 with flags 0x0F, the counts and the round trip would still hold.
    const Row rows[] = {
        {1, "SEW_MAX_SPEED", 2, 0x0B},
        {14, "SEW_THREAD_TENSION", 3, 0x1B},
        {74, "QEL_DISPLAY_CONTRAST", 2, 0x4F},
        {75, "QEL_DISPLAY_BRIGHTNESS", 2, 0x0F},
        {85, "QEL_AUDIO_SELECT_STITCH_BEEP_TYPE", 2, 0x0F},
        {95, "EBY_AUDIO_DESIGN_FINISHED_BEEP_TYPE", 2, 0x07},
        {138, "QEL_CURRENT_LANGUAGE", 4, 0x4D},
        {157, "QEL_ACTUAL_MAX_SPEED", 2, 0x00},
        {259, "QEL_WELCOME_TEXT", 4, 0x0F},
        {307, "SEW_SPEED_LIMIT", 2, 0x4B},
        {335, "QEL_GUI_STYLE", 2, 0x0F},
        {389, "QEL_WIRELESS_FOOT_CONTROL_UID", 8, 0x41},
        {416, "TR_UTO_WARNING_MIN", 6, 0x00},
        {431, "QEL_SW_VERSION", 2, 0x00},
        {454, "QEL_SW_VERSION_TEXT", 4, 0x00},
        {455, "QEL_BOOTLOADER_VERSION", 4, 0x00},
        {565, "SEW_TT_STRATEGY_DEPENDING_ON_DIRECTIONAL_SEWING_IS_ACTIV", 1, 0x09},
        {646, "KMT_SPI", 2, 0x00},
        {647, "QEL_LOWER_BOBBIN_THREAD_REMAINING", 3, 0x0F},
        {648, "QEL_LOWER_BOBBIN_THREAD_MAX", 2, 0x0F},
        {649, "SRC_DIFFERENCE_IN_WEIGHT", 3, 0x61},
        {650, "QEL_HANDLES_FRONT_ATTACHED", 1, 0x00},
        {651, "QEL_HANDLE_KEY0_FUNCTION", 2, 0x0F},
        {656, "QEL_HANDLE_KEY5_FUNCTION", 2, 0x0F},
        {663, "QEL_FOOTPEDAL_BACK_KICK_FUNCTION", 2, 0x0F},
        {706, "SEW_ACTION_FORCE_STITCH_IN_STITCH", 1, 0x00},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(CParamInfo::getName(row.id), row.name);
        EXPECT_EQ(CParamInfo::getId(row.name), row.id);
        EXPECT_EQ(CParamInfo::getType(row.id), row.type) << row.name;
        EXPECT_EQ(CParamInfo::getFlags(row.id), row.flags) << row.name;
    }
}
