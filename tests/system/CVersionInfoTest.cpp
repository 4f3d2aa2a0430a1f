/*
 * Pins the texts of a CVersionInfo, its part-by-part comparison and the limits at which it ends
 * the program. The short text is the name with the three parts, and the long one adds the revision
 * and a fixed date and time. A name is limited only through the length of the finished text, 80
 * characters for the short and 160 for the long one.
 */
#include <gtest/gtest.h>

#include <string>

#include "system/VER/CVersionInfo.h"

using VER::CVersionInfo;

TEST(CVersionInfoTest, SystemVersionTexts)
{
    const CVersionInfo version = VER::makeSystemVersion();
    EXPECT_EQ(version.getText(), "SimulatorHalvornZorva_V34.51.41");
    EXPECT_EQ(version.getLongText(), "SimulatorHalvornZorva_V34.51.41 Rev: 16517 Mar 11 2015 15:42:16");
    EXPECT_EQ(version.getName(), "SimulatorHalvornZorva");
    EXPECT_EQ(version.getMajor(), 34);
    EXPECT_EQ(version.getMinor(), 51);
    EXPECT_EQ(version.getPatch(), 41);
    EXPECT_EQ(version.getRevision(), 16517);
}

TEST(CVersionInfoTest, TextsTable)
{
    // Parts are padded to two digits, as 1 becomes 01, while the revision is printed with its sign
    // and unpadded. The smallest int is written as -2147483647 - 1, because 2147483648 does not
    // fit an int before the minus is applied.
    const struct {
        const char* name;
        std::uint16_t major, minor, patch;
        std::int32_t revision;
        const char* text;
        const char* longText;
    } cases[] = {
        {"name", 1, 2, 3, 0, "name_V01.02.03", "name_V01.02.03 Rev: 0 Mar 11 2015 15:42:16"},
        {"x", 99, 0, 99, -42, "x_V99.00.99", "x_V99.00.99 Rev: -42 Mar 11 2015 15:42:16"},
        {"", 0, 0, 0, -2147483647 - 1, "_V00.00.00", "_V00.00.00 Rev: -2147483648 Mar 11 2015 15:42:16"},
    };
    for (const auto& c : cases) {
        const CVersionInfo version(c.name, c.major, c.minor, c.patch, c.revision);
        EXPECT_EQ(version.getText(), c.text);
        EXPECT_EQ(version.getLongText(), c.longText);
    }
}

TEST(CVersionInfoTest, ComparisonsStopAtTheFirstDifference)
{
    const CVersionInfo base("Prog", 1, 2, 3, 100);
    // A differing name or major makes all four answers false, even where the later parts match;
    // names are compared with regard to upper and lower case.
    const struct {
        CVersionInfo other;
        bool major, minor, version, revision;
    } cases[] = {
        {CVersionInfo("Prog", 1, 2, 3, 100), true, true, true, true},
        {CVersionInfo("Prog", 1, 2, 3, 101), true, true, true, false},
        {CVersionInfo("Prog", 1, 2, 4, 100), true, true, false, false},
        {CVersionInfo("Prog", 1, 3, 3, 100), true, false, false, false},
        {CVersionInfo("Prog", 2, 2, 3, 100), false, false, false, false},
        {CVersionInfo("prog", 1, 2, 3, 100), false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base.isSameMajor(c.other), c.major) << c.other.getLongText();
        EXPECT_EQ(base.isSameMinor(c.other), c.minor) << c.other.getLongText();
        EXPECT_EQ(base.isSameVersion(c.other), c.version) << c.other.getLongText();
        EXPECT_EQ(base.isSameRevision(c.other), c.revision) << c.other.getLongText();
    }
}

TEST(CVersionInfoTest, LongestNamesThatFit)
{
    // 70 letters and the 10 characters of _V34.51.41 make 80.
    const CVersionInfo shortLimit(std::string(70, 'n'), 34, 51, 41, 16517);
    EXPECT_EQ(shortLimit.getText().size(), 80u);
    // 112 + 10, then 6 for " Rev: ", 11 for the signed revision and 21 for the date and time with
    // its leading space make 160.
    const CVersionInfo longLimit(std::string(112, 'n'), 34, 51, 41, -2147483647 - 1);
    EXPECT_EQ(longLimit.getLongText().size(), 160u);
}

TEST(CVersionInfoDeathTest, PartOfHundredOrMore)
{
    EXPECT_DEATH(CVersionInfo("p", 100, 0, 0, 0), "Assertion failed!");
    EXPECT_DEATH(CVersionInfo("p", 0, 100, 0, 0), "Assertion failed!");
    EXPECT_DEATH(CVersionInfo("p", 0, 0, 65535, 0), "Assertion failed!");
}

TEST(CVersionInfoDeathTest, TextLongerThanItsLimit)
{
    // Construction accepts the long name; the check comes when the text is built, here with 71 +
    // 10 = 81 characters.
    const CVersionInfo tooLongForShort(std::string(71, 'n'), 1, 2, 3, 4);
    EXPECT_DEATH(tooLongForShort.getText(), "Assertion failed!");
    const CVersionInfo tooLongForLong(std::string(113, 'n'), 1, 2, 3, -2147483647 - 1);
    EXPECT_DEATH(tooLongForLong.getLongText(), "Assertion failed!");
}
