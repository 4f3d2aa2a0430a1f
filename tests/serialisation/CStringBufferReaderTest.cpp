/*
 * Checks the reader that takes typed values out of a block of text given by pointer and length.
 * The reads advance one shared position and return the reader, so calls can be chained; a number
 * that cannot be read leaves both variable and position as they were. Further tests cover the end
 * of the block, round trips with the matching writer, and a process locale that uses a decimal
 * comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/CommaLocale.h"

using SERI::CStringBufferReader;

namespace {

// Builds a reader over the characters of text. Callers keep the string in a named variable for as
// long as they use the reader.
CStringBufferReader over(const std::string& text)
{
    return CStringBufferReader(text.data(), static_cast<std::int32_t>(text.size()));
}

}  // namespace

TEST(CStringBufferReaderTest, NumbersAreDecimalNeverOctal)
{
    // Read as octal, "010" would give 8, and "09" would stop after its 0 because 9 is no octal
    // digit.
    const std::string text = "010 010 -7 +12 09 ";
    auto r = over(text);
    std::int32_t l = 0;
    std::uint32_t ul = 0;
    std::int16_t s = 0;
    std::uint16_t us = 0;
    r.readLong(l).readULong(ul).readShort(s).readUShort(us);
    EXPECT_EQ(l, 10);
    EXPECT_EQ(ul, 10u);
    EXPECT_EQ(s, -7);
    EXPECT_EQ(us, 12);
    r.readLong(l);
    EXPECT_EQ(l, 9);
}

TEST(CStringBufferReaderTest, BoolIsTrueForAnyNonZeroValue)
{
    // 256 has a zero low byte, so cutting the number down to a byte before the test would wrongly
    // give false.
    const std::string text = "256 0 1 -1 ";
    auto r = over(text);
    // Each entry starts as the opposite of what is expected, so a read that stores nothing is
    // noticed.
    bool b[4] = {false, true, false, false};
    for (bool& v : b) r.readBool(v);
    EXPECT_TRUE(b[0]);
    EXPECT_FALSE(b[1]);
    EXPECT_TRUE(b[2]);
    EXPECT_TRUE(b[3]);
}

TEST(CStringBufferReaderTest, NoNumberOrOutOfRangeLeavesVariableAndPosition)
{
    const struct {
        const char* text;
    } cases[] = {{"abc"}, {"  "}, {"-"}, {"70000 "}, {"-32769 "}, {"99999999999999999999 "}, {"+-1 "}};
    // The short is tried first. As it leaves the position at 0, readDouble then sees the same text
    // from its start.
    for (const auto& c : cases) {
        const std::string text = c.text;
        auto r = over(text);
        std::int16_t s = 42;
        r.readShort(s);
        EXPECT_EQ(s, 42) << c.text;
        EXPECT_EQ(r.getCurrentPos(), 0) << c.text;
        double d = 4.5;
        r.readDouble(d);
        // These three are too large or too small for a short but are good doubles, so readDouble
        // may take them. The other texts hold no number at all.
        if (text != "70000 " && text != "-32769 " && text != "99999999999999999999 ") {
            EXPECT_EQ(d, 4.5) << c.text;
            EXPECT_EQ(r.getCurrentPos(), 0) << c.text;
        }
    }
}

TEST(CStringBufferReaderTest, UnsignedTakesCNegation)
{
    // A minus sign wraps as in C's strtoul: -1 becomes 4294967295, or 65535 in 16 bits. 65536 has
    // no such reading and is refused.
    const std::string text = "-1 -1 65536 ";
    auto r = over(text);
    std::uint32_t ul = 0;
    std::uint16_t us = 0;
    r.readULong(ul).readUShort(us);
    EXPECT_EQ(ul, 4294967295u);
    EXPECT_EQ(us, 65535);
    std::uint16_t tooBig = 3;
    r.readUShort(tooBig);
    EXPECT_EQ(tooBig, 3);
}

TEST(CStringBufferReaderTest, RoundTripWithTheWriter)
{
    std::string text;
    {
        // The inner block destroys the writer before the text is read, so its remaining output has
        // reached the string by then.
        SERI::CStringBufferWriter w(text);
        w.writeFloat(0.1f).writeDouble(-1e-300).writeString("q\"\\x").writeLong(INT32_MIN);
        w.writeBool(true).writeULong(4000000000u);
        BTI::CByteArray a(200);
        // The cast keeps the low eight bits, so the pattern wraps: i = 37 gives 259, stored as 3.
        // At 200 bytes the base64 text also contains line breaks, which the reader has to skip.
        for (int i = 0; i < 200; ++i) a.getData()[i] = static_cast<unsigned char>(i * 7);
        w.writeByteArray(a);
    }
    auto r = over(text);
    float f = 0;
    double d = 0;
    std::string s;
    std::int32_t l = 0;
    bool b = false;
    std::uint32_t ul = 0;
    BTI::CByteArray a;
    r.readFloat(f).readDouble(d).readString(s).readLong(l).readBool(b).readULong(ul).readByteArray(a);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, -1e-300);
    EXPECT_EQ(s, "q\"\\x");
    EXPECT_EQ(l, INT32_MIN);
    EXPECT_TRUE(b);
    EXPECT_EQ(ul, 4000000000u);
    ASSERT_EQ(a.getSize(), 200);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(a.getConstData()[i], static_cast<unsigned char>(i * 7));
    // Nothing may be left over, not even the closing quote of the byte array.
    EXPECT_FALSE(r.hasMore());
}

TEST(CStringBufferReaderTest, ReadsTheClassicFloatForms)
{
    // Covers a small and a capital exponent letter, a missing digit before the point, and a plain
    // integer.
    const std::string text = "1.500000e+00 -2.5E-3 .5 7 ";
    auto r = over(text);
    double a = 0, b = 0, c = 0;
    float d = 0;
    r.readDouble(a).readDouble(b).readDouble(c).readFloat(d);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, -0.0025);
    EXPECT_EQ(c, 0.5);
    EXPECT_EQ(d, 7.0f);
}

TEST(CStringBufferReaderTest, NeverReadsPastAnUnterminatedBlock)
{
    // The block is cut out of a larger text; digits and quotes after it must not be seen.
    const std::string backing = "12\"ab99999\"";
    CStringBufferReader r(backing.data(), 2);
    std::int32_t l = 0;
    r.readLong(l);
    EXPECT_EQ(l, 12);
    EXPECT_FALSE(r.hasMore());

    CStringBufferReader q(backing.data() + 2, 3);  // '"ab' with no closing quote
    std::string s;
    q.readString(s);
    EXPECT_EQ(s, "ab");
    // Starts as 'x' so that the NUL must really have been stored.
    char c = 'x';
    q.readChar(c);
    EXPECT_EQ(c, '\0');  // behaves as a terminating NUL
    char buf[8] = {};
    EXPECT_EQ(q.readBytes(buf, 8), 0);

    CStringBufferReader n(backing.data() + 5, 3);  // "999" of "99999"
    std::int32_t v = 0;
    // The character behind the block is a digit too, so a parser that ignored the length would
    // return 99999.
    n.readLong(v);
    EXPECT_EQ(v, 999);
}

TEST(CStringBufferReaderTest, PositionRawReadsAndEmptyReader)
{
    const std::string text = "abcdef";
    auto r = over(text);
    char buf[4] = {};
    EXPECT_EQ(r.readRaw(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    // Four bytes are asked for but two remain; the return value tells how many were copied.
    EXPECT_EQ(r.readBytes(buf, 4), 2);
    EXPECT_EQ(r.getCurrentPos(), 6);
    r.setCurrentPos(6);  // at the size: nothing
    EXPECT_EQ(r.getCurrentPos(), 6);
    r.setCurrentPos(1);
    EXPECT_EQ(r.getCurrentPos(), 1);
    EXPECT_TRUE(r.hasMore());

    CStringBufferReader unbound;
    EXPECT_FALSE(unbound.hasMore());
}

TEST(CStringBufferReaderTest, OverlongBase64LeavesTheArray)
{
    std::string text = "\"" + std::string(87384, 'A') + "\"";  // decodes to 65,538 bytes
    auto r = over(text);
    // The size of 2 must survive, which shows that the refused text did not resize the array.
    BTI::CByteArray a(2);
    r.readByteArray(a);
    EXPECT_EQ(a.getSize(), 2);
}

TEST(CStringBufferReaderDeathTest, NullBlockIsAFailedCheck)
{
    EXPECT_DEATH(CStringBufferReader(nullptr, 3), "Assertion failed!");
}

TEST(CStringBufferLocaleTest, CommaLocaleStillReadsAndWritesPointDecimals)
{
    testing_support::CommaLocale locale;
    if (!locale.available()) GTEST_SKIP() << "no comma-decimal locale can be made here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // If printf still wrote a point here, the checks below would pass without proving anything.
    ASSERT_STREQ(probe, "1,5") << "the process locale is really in force";

    std::string text;
    {
        SERI::CStringBufferWriter w(text);
        w.writeDouble(1.5).writeFloat(1.5f);
    }
    EXPECT_EQ(text, "1.5000000000000000e+00 1.50000000e+00 ");
    // Parsing that followed the locale would stop at the point and return 1 instead of 1.5.
    const std::string input = "1.5 2.25 ";
    auto r = over(input);
    double d = 0;
    float f = 0;
    r.readDouble(d).readFloat(f);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(f, 2.25f);
}
