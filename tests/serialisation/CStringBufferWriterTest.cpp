/*
 * Checks the writer that appends typed values as text to a string. Numbers are followed by one
 * blank, strings are quoted and escaped, and byte arrays become quoted base64. Output is staged
 * before it reaches the target, so the tests either call flush or let the writer go out of scope
 * before they compare. The floating-point form is held against both fixed text and printf.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/IStringBufferCB.h"

using SERI::CStringBufferWriter;

TEST(CStringBufferWriterTest, NumbersCarryOneBlankStringsAreQuotedWithEscapes)
{
    std::string target;
    CStringBufferWriter w(target);
    w.writeLong(7).writeShort(-3).writeString("a\"b");
    w.flush();
    EXPECT_EQ(target, "7 -3 \"a\\\"b\"");
}

TEST(CStringBufferWriterTest, EachValueType)
{
    // Lambdas without captures convert to the plain function pointer, so each row carries its own
    // call. Characters get no blank behind them, unlike numbers, and a null C string is written
    // like an empty one.
    const struct {
        const char* name;
        void (*write)(CStringBufferWriter&);
        const char* text;
    } cases[] = {
        {"ushort", [](CStringBufferWriter& w) { w.writeUShort(65535); }, "65535 "},
        {"ulong", [](CStringBufferWriter& w) { w.writeULong(4294967295u); }, "4294967295 "},
        {"long min", [](CStringBufferWriter& w) { w.writeLong(INT32_MIN); }, "-2147483648 "},
        {"bool", [](CStringBufferWriter& w) { w.writeBool(true).writeBool(false); }, "1 0 "},
        {"chars", [](CStringBufferWriter& w) { w.writeChar('x').writeUChar('y'); }, "xy"},
        {"float", [](CStringBufferWriter& w) { w.writeFloat(1.5f); }, "1.50000000e+00 "},
        {"double", [](CStringBufferWriter& w) { w.writeDouble(-0.25); }, "-2.5000000000000000e-01 "},
        {"backslash", [](CStringBufferWriter& w) { w.writeString("a\\b"); }, "\"a\\\\b\""},
        {"c string", [](CStringBufferWriter& w) { w.writeCString("q"); }, "\"q\""},
        {"null c string", [](CStringBufferWriter& w) { w.writeCString(nullptr); }, "\"\""},
        {"byte array", [](CStringBufferWriter& w) {
             // Three bytes fill one base64 group of four characters exactly, so no padding
             // appears.
             BTI::CByteArray a(3);
             a.getData()[0] = 'a'; a.getData()[1] = 'b'; a.getData()[2] = 'c';
             w.writeByteArray(a);
         }, "\"YWJj\""},
        {"empty byte array", [](CStringBufferWriter& w) { w.writeByteArray(BTI::CByteArray()); }, "\"\""},
    };
    for (const auto& c : cases) {
        std::string target;
        {
            // There is no flush in this block; the end of the writer's life has to deliver the
            // text before the comparison.
            CStringBufferWriter w(target);
            c.write(w);
        }
        EXPECT_EQ(target, c.text) << c.name;
    }
}

TEST(CStringBufferWriterTest, FloatingPointIsScientificWithEnoughDigitsToReadBackExactly)
{
    // The printf forms "%.8e" and "%.16e": every reader of "%e" text still reads them, and
    // nothing is lost in a text round trip.
    std::string target;
    {
        CStringBufferWriter w(target);
        // 16777217 is 2^24 + 1, which a float cannot hold; it is rounded to 16777216 before it is
        // written. The 17 digits of 0.1 show the double that is really stored.
        w.writeDouble(0.1).writeDouble(1.0 / 3.0).writeFloat(16777217.0f).writeDouble(1e300);
        // Negative zero must keep its sign, and 5e-324 is the smallest positive double.
        w.writeFloat(0.1f).writeDouble(-0.0).writeDouble(5e-324);
    }
    EXPECT_EQ(target,
              "1.0000000000000001e-01 3.3333333333333331e-01 1.67772160e+07 1.0000000000000001e+300 "
              "1.00000001e-01 -0.0000000000000000e+00 4.9406564584124654e-324 ");
    char printed[256];
    // The floats are widened to double without a change in value, as printf would do itself, and
    // only the format cuts them to nine digits.
    std::snprintf(printed, sizeof printed, "%.16e %.16e %.8e %.16e %.8e %.16e %.16e ", 0.1, 1.0 / 3.0,
                  double(16777217.0f), 1e300, double(0.1f), -0.0, 5e-324);
    EXPECT_EQ(target, printed) << "the same text as printf in the C locale";
}

TEST(CStringBufferWriterTest, ByteArrayOf58BytesBreaksTheBase64Line)
{
    BTI::CByteArray a(58);
    for (int i = 0; i < 58; ++i) a.getData()[i] = static_cast<unsigned char>(i);
    std::string target;
    {
        CStringBufferWriter w(target);
        w.writeByteArray(a);
    }
    // 58 bytes make 20 groups of four, 80 characters. The other four are one CR LF and the two
    // quotes.
    ASSERT_EQ(target.size(), 2u + 80u + 2u);
    EXPECT_EQ(target.front(), '"');
    EXPECT_EQ(target.back(), '"');
    // The first 57 bytes fill a line of 76 characters, and the opening quote moves the break to
    // index 77. The last byte goes on the second line, after which no further break may follow.
    EXPECT_EQ(target.substr(1 + 76, 2), "\r\n");
    EXPECT_EQ(target.find("\r\n", 1 + 78), std::string::npos);
}

TEST(CStringBufferWriterTest, LongOutputKeepsOrderAcrossStageOuts)
{
    std::string target;
    std::string expected;
    {
        CStringBufferWriter w(target);
        // Makes 3901 characters in small pieces, so text lost or swapped between two stage-outs
        // would show up. The raw bars carry no blank and mix a second kind of write into the
        // sequence.
        for (int i = 0; i < 1000; ++i) {
            w.writeLong(i);
            expected += std::to_string(i) + " ";
            if (i % 97 == 0) {
                w.writeRaw("|", 1);
                expected += "|";
            }
        }
        // Asked while the writer is still alive: the position counts everything written so far,
        // whether or not it has reached the target.
        EXPECT_EQ(w.getCurrentPos(), static_cast<int>(expected.size()));
    }
    EXPECT_EQ(target, expected);
}

TEST(CStringBufferWriterTest, SetCurrentPosHasNoEffect)
{
    std::string target;
    CStringBufferWriter w(target);
    w.writeLong(12);
    // If the position were honoured, the next number would overwrite the "12 " instead of
    // following it.
    w.setCurrentPos(0);
    w.writeLong(3);
    w.flush();
    EXPECT_EQ(target, "12 3 ");
}
