/*
 * Pins down the UTIL string helpers: comparison, splitting, trimming, case conversion, padding and
 * escaping. Where the edge cases matter most, a table of inputs and expected answers runs through
 * one loop, and each failure message names the input. The helpers that change their argument are
 * given a named variable, which is then compared; the padding and escaping ones return a new
 * string.
 */
#include <gtest/gtest.h>

#include "framework/UTIL/StringUtil.h"

using Parts = std::vector<std::string>;

namespace {

TEST(StringUtilTest, EqualsIgnoreCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Null equals only null, not an empty string. '[' and '{', like the bytes C4 and E4, differ by
    // 0x20 just as 'A' and 'a' do, so folding by that bit alone would wrongly match them.
    for (const Case& c : {Case{"ABC", "abc", true}, Case{"abc", "abcd", false},
                          Case{nullptr, "", false}, Case{"", nullptr, false},
                          Case{nullptr, nullptr, true}, Case{"", "", true},
                          Case{"Pc_Card", "PC_CARD", true}, Case{"a[", "A{", false},
                          Case{"\xC4", "\xE4", false}}) {
        // Streaming a null char pointer is not allowed, so null is spelled out.
        EXPECT_EQ(UTIL::equalsIgnoreCase(c.a, c.b), c.equal)
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
}

TEST(StringUtilTest, Split)
{
    struct Case {
        std::string text;
        std::string delimiter;
        Parts parts;
        bool many;
    };
    // A delimiter at the end adds no empty part: "a,,b," gives three parts, and "," gives one
    // empty part and false.
    for (const Case& c : {Case{"a,,b,", ",", {"a", "", "b"}, true},
                          Case{"abc", ",", {"abc"}, false},
                          Case{"", ",", {""}, false},
                          Case{",", ",", {""}, false},
                          Case{",a", ",", {"", "a"}, true},
                          Case{"Sewing, Service", ", ", {"Sewing", "Service"}, true},
                          Case{"x--y--", "--", {"x", "y"}, true}}) {
        // Declared inside the loop because split appends; a shared list would carry over earlier
        // cases.
        Parts parts;
        EXPECT_EQ(UTIL::split(c.text, c.delimiter, parts), c.many) << c.text;
        EXPECT_EQ(parts, c.parts) << c.text;
    }
}

TEST(StringUtilTest, SplitAppendsAndCountsWhatTheListHeldBefore)
{
    Parts parts{"old"};
    EXPECT_TRUE(UTIL::split("abc,", ",", parts));  // one part of its own, two in the list
    EXPECT_EQ(parts, (Parts{"old", "abc"}));
    EXPECT_FALSE(UTIL::split("def", ",", parts));  // without a delimiter: always false
    EXPECT_EQ(parts, (Parts{"old", "abc", "def"}));
}

TEST(StringUtilDeathTest, SplitAtAnEmptyDelimiterIsAFailedCheck)
{
    Parts parts;
    EXPECT_DEATH(UTIL::split("abc", "", parts), "Assertion failed! \\(");
}

TEST(StringUtilTest, TrimRemovesOnlySpaces)
{
    struct Case {
        std::string text;
        std::string trimmed;
    };
    // A tab stops the trimming, so the space before the last tab in "\tab \t" stays.
    for (const Case& c : {Case{"  a b  ", "a b"}, Case{"   ", ""}, Case{"ab", "ab"},
                          Case{"", ""}, Case{"\tab \t", "\tab \t"}, Case{" x", "x"}}) {
        std::string text = c.text;
        UTIL::trim(text);
        EXPECT_EQ(text, c.trimmed) << '"' << c.text << '"';
    }
}

TEST(StringUtilTest, CaseConversionInPlace)
{
    std::string text = "Ui_Language_ENGLISH.zip 12";
    UTIL::toLower(text);
    EXPECT_EQ(text, "ui_language_english.zip 12");
    UTIL::toUpper(text);
    EXPECT_EQ(text, "UI_LANGUAGE_ENGLISH.ZIP 12");
}

TEST(StringUtilTest, PaddingAtTheFrontOrTheBack)
{
    EXPECT_EQ(UTIL::padFront("42", 5, '0'), "00042");
    EXPECT_EQ(UTIL::padBack("42", 5, '.'), "42...");
    // The width is a minimum: longer text comes back uncut.
    EXPECT_EQ(UTIL::padFront("123456", 5, '0'), "123456");
    EXPECT_EQ(UTIL::padBack("", 2, ' '), "  ");
}

}  // namespace

TEST(StringUtilTest, PrintableEscapesEveryByteOutsidePrintableAscii)
{
    EXPECT_EQ(UTIL::printable("Bad\x02\x1b[31m>\r\n\tend~\x7f\xC4"), "Bad\\x02\\x1B[31m>\\r\\n\\tend~\\x7F\\xC4");
    // The length is passed explicitly, since a plain literal would end at the zero byte.
    EXPECT_EQ(UTIL::printable(std::string("a\0b", 3)), "a\\x00b");
}
