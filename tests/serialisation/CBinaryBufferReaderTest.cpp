/*
 * Checks how typed values are read back from a block of bytes in memory, and what happens when the
 * block runs out. The reader carries an error state that hasMore shows: a typed read that does not
 * fit sets it, later reads then leave their variables alone, and a valid setCurrentPos clears it.
 * Raw and string reads differ, as they deliver what is left. The round trip takes its input from
 * CBinaryBufferWriter, so both sides must agree on the byte layout.
 */
#include <gtest/gtest.h>

#include <string>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using SERI::CBinaryBufferReader;

namespace {

class CBinaryBufferReaderTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;  // reports of overruns reach the console
};

// Compared with the whole captured output, so a second report or any other text would fail the
// test.
const char kOverrun[] = "SERI/Error/Default> CBinaryBufferReader::checkForRead tried to read behind end!\n";

}  // namespace

TEST_F(CBinaryBufferReaderTest, ReadPastTheEndFailsOnceWithTheReportAndStaysFailed)
{
    const unsigned char data[] = {0x01, 0x02, 0x03, 0x04};
    CBinaryBufferReader r(data, 4);
    std::int32_t l = 0;
    r.readLong(l);
    // The lowest byte comes first: 01 02 03 04 reads as 0x04030201.
    EXPECT_EQ(l, 0x04030201);
    EXPECT_TRUE(r.hasMore()) << "reading exactly up to the end keeps the reader good";
    std::int16_t s = 77;
    std::uint32_t u = 5;
    const std::string out = testing_support::captureStdout([&] {
        r.readShort(s);
        r.readULong(u);  // already failed: no second report
    });
    EXPECT_EQ(out, kOverrun);
    // Both variables keep the values they had before the call, so a caller can preset a default
    // but must ask hasMore to learn of the failure.
    EXPECT_EQ(s, 77);
    EXPECT_EQ(u, 5u);
    EXPECT_FALSE(r.hasMore());
    r.setCurrentPos(0);  // a valid position makes it good again
    EXPECT_TRUE(r.hasMore());
}

TEST_F(CBinaryBufferReaderTest, ShortReadDoesNotConsumeAndLaterReadsFindTheErrorState)
{
    const unsigned char data[] = {0x05, 0x00, 0x09};
    CBinaryBufferReader r(data, 3);
    std::int32_t l = 11;
    r.readLong(l);  // 4 bytes wanted, 3 there
    EXPECT_EQ(l, 11);
    // The position stays at 0 and does not move to 3: a typed read takes all its bytes or none.
    EXPECT_EQ(r.getCurrentPos(), 0);
    unsigned char c = 0;
    r.readUChar(c);  // would fit, but the reader is in its error state
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(r.hasMore());
}

TEST_F(CBinaryBufferReaderTest, EmptyBlockHasNoMoreFromTheStart)
{
    // The pointer is valid and just the length is 0, so this is the empty block and not the null
    // pointer that the death test covers.
    const char data[1] = {0};
    CBinaryBufferReader r(data, 0);
    EXPECT_FALSE(r.hasMore());
    CBinaryBufferReader unbound;
    EXPECT_FALSE(unbound.hasMore());
}

TEST_F(CBinaryBufferReaderTest, RoundTripOfEveryType)
{
    std::string bytes;
    {
        // The writer stages bytes and hands over the rest in its destructor, so it must be gone
        // before the size of bytes is taken below.
        SERI::CBinaryBufferWriter w(bytes);
        BTI::CByteArray a(3);
        a.getData()[0] = 9; a.getData()[1] = 8; a.getData()[2] = 7;
        // The closing long is a marker: if an earlier field were read with the wrong width, it
        // would not come back as 1.
        w.writeUChar(200).writeChar('c').writeShort(-5).writeUShort(60000).writeLong(-100000)
            .writeULong(3000000000u).writeFloat(0.1f).writeDouble(2.0 / 3.0).writeBool(true)
            .writeString("hello").writeCString("c").writeByteArray(a).writeLong(1);
    }
    CBinaryBufferReader r(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    unsigned char uc = 0; char c = 0; std::int16_t s = 0; std::uint16_t us = 0; std::int32_t l = 0;
    std::uint32_t ul = 0; float f = 0; double d = 0; bool b = false; std::string str, cstr;
    BTI::CByteArray a;
    std::int32_t last = 0;
    // The bytes carry no type marks, so the reads must follow the order of the writes. Text from
    // writeCString is read with readString, since both writers put the same two-byte length in
    // front.
    r.readUChar(uc).readChar(c).readShort(s).readUShort(us).readLong(l).readULong(ul).readFloat(f)
        .readDouble(d).readBool(b).readString(str).readString(cstr).readByteArray(a).readLong(last);
    EXPECT_EQ(uc, 200);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(s, -5);
    EXPECT_EQ(us, 60000);
    EXPECT_EQ(l, -100000);
    EXPECT_EQ(ul, 3000000000u);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, 2.0 / 3.0);
    EXPECT_TRUE(b);
    EXPECT_EQ(str, "hello");
    EXPECT_EQ(cstr, "c");
    ASSERT_EQ(a.getSize(), 3);
    EXPECT_EQ(a.getConstData()[2], 7);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(r.getCurrentPos(), static_cast<int>(bytes.size()));
}

TEST_F(CBinaryBufferReaderTest, BoolIsTrueForAnyNonZeroPair)
{
    // A bool takes two bytes. The first pair has its 1 in the high byte, giving 256, so a reader
    // that looked at the low byte alone would get false.
    const unsigned char data[] = {0x00, 0x01, 0x00, 0x00};
    CBinaryBufferReader r(data, 4);
    // Each variable starts with the opposite of the expected result, so a read that did nothing
    // would show.
    bool a = false, b = true;
    r.readBool(a).readBool(b);
    EXPECT_TRUE(a);  // 256
    EXPECT_FALSE(b);
}

TEST_F(CBinaryBufferReaderTest, StringLongerThanTheRestGivesWhatIsThere)
{
    // The length says 5, but two characters follow. The old text is replaced by those two.
    const unsigned char data[] = {0x05, 0x00, 'a', 'b'};
    CBinaryBufferReader r(data, 4);
    std::string s = "old";
    r.readString(s);
    EXPECT_EQ(s, "ab");
    EXPECT_FALSE(r.hasMore()) << "a raw read that reaches the end clears the flag";
}

TEST_F(CBinaryBufferReaderTest, ByteArrayOfLengthZeroLeavesTheArray)
{
    // The length 0 ends the read before the array is touched, so it keeps its size of 4 and is not
    // emptied.
    const unsigned char data[] = {0x00, 0x00, 0x01};
    CBinaryBufferReader r(data, 3);
    BTI::CByteArray a(4);
    r.readByteArray(a);
    EXPECT_EQ(a.getSize(), 4);
}

TEST_F(CBinaryBufferReaderTest, SetCurrentPosAndRawReads)
{
    const unsigned char data[] = {1, 2, 3, 4, 5};
    CBinaryBufferReader r(data, 5);
    r.setCurrentPos(3);
    unsigned char buf[8] = {};
    EXPECT_EQ(r.readRaw(buf, 0), 0);
    // From position 3 two of the eight bytes asked for are left. The count returned is the sole
    // sign of a short raw read, and the rest of buf is not filled.
    EXPECT_EQ(r.readRaw(buf, 8), 2);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(buf[1], 5);
    EXPECT_EQ(r.readRaw(buf, 8), 0);
    // The end is accepted as a position but gives no input, unlike a typed read that stops exactly
    // there.
    r.setCurrentPos(5);
    EXPECT_FALSE(r.hasMore());
}

TEST(CBinaryBufferReaderDeathTest, MisuseIsAFailedCheck)
{
    const unsigned char data[] = {1};
    // EXPECT_DEATH runs each statement in a child process and matches its error output, so the
    // failed check does not end the test run.
    EXPECT_DEATH(CBinaryBufferReader(nullptr, 1), "Assertion failed!");
    EXPECT_DEATH(CBinaryBufferReader(data, -1), "Assertion failed!");
    EXPECT_DEATH(
        {
            CBinaryBufferReader r(data, 1);
            r.setCurrentPos(-1);
        },
        "Assertion failed!");
}
