/*
 * Checks typed and raw reads from a file that is read through a window of 8192 bytes. A log of the
 * seeks and reads that reach the file shows when the window is reloaded and when a long raw read
 * bypasses it. Past the end a typed read leaves its variable alone, while raw and string reads
 * deliver the rest. Once input has ended it stays ended, even after a valid setCurrentPos, and
 * nothing is reported.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "persistence/FSAI/CMemoryReader.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CBinaryReader.h"
#include "support/TraceTestSupport.h"
#include "support/FakeTraceController.h"

using SERI::CBinaryReader;

namespace {

// A file in memory that logs every seek ("seek 8190") and read ("read 1810").
class LoggingFile : public FSAI::CMemoryReader {
public:
    LoggingFile(std::string bytes, std::vector<std::string>& log) : CMemoryReader(std::move(bytes)), m_log(log) {}
    std::int32_t read(void* buffer, std::int32_t count) override
    {
        m_log.push_back("read " + std::to_string(count));
        return CMemoryReader::read(buffer, count);
    }
    // Just seeks from the start are logged; others pass through unrecorded, so the expected logs
    // list absolute positions. The entry is made before the call and so appears for a failing seek
    // too.
    bool seek(std::int32_t offset, std::int32_t origin) override
    {
        if (origin == FSAI::kFromStart) m_log.push_back("seek " + std::to_string(offset));
        return CMemoryReader::seek(offset, origin);
    }

private:
    // Held by reference, so the log must outlive each reader that still owns the file.
    std::vector<std::string>& m_log;
};

std::string pattern(std::size_t size)
{
    std::string s(size, '\0');
    // Since 256 * 31 is a multiple of 256, i * 31 alone would repeat every 256 bytes. The added i
    // >> 8 shifts each block by one: s[0] is 0 and s[256] is 1, so data from a wrong offset shows.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 31 + (i >> 8));
    return s;
}

std::int32_t le32At(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    // The step through unsigned char keeps a byte from 0x80 up from being sign-extended over the
    // higher bytes. The caller must leave four bytes from at on.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
}

class CBinaryReaderTest : public testing::Test {
protected:
    MMU::CRcPtr<FSAI::IReader> file(const std::string& bytes)
    {
        // The counted pointer takes over the new object, and all files of one test write to the
        // same log.
        return MMU::CRcPtr<FSAI::IReader>(new LoggingFile(bytes, log));
    }

    testing_support::TraceEnvironment traces;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(CBinaryReaderTest, ALongThatCrossesTheWindowEndReloadsTheWindowThere)
{
    const std::string bytes = pattern(10000);
    CBinaryReader reader(file(bytes));
    // The constructor already loads the first window, 8192 of the 10000 bytes.
    EXPECT_EQ(log, (std::vector<std::string>{"seek 0", "seek 0", "read 8192"}));

    std::string head(8190, '\0');
    // This leaves two bytes in the window, too few for the long that follows.
    EXPECT_EQ(reader.readRaw(head.data(), 8190), 8190);
    EXPECT_EQ(head, bytes.substr(0, 8190));
    log.clear();

    std::int32_t value = 0;
    reader.readLong(value);
    EXPECT_EQ(value, le32At(bytes, 8190));
    // The new window starts at the long itself, not at the old end of 8192, so its four bytes lie
    // together. Up to the end of the file there are 10000 - 8190 = 1810 bytes.
    EXPECT_EQ(log, (std::vector<std::string>{"seek 8190", "read 1810"}));
    EXPECT_EQ(reader.getCurrentPos(), 8194);
    EXPECT_TRUE(reader.hasMore());
    EXPECT_EQ(reader.getBytesLeft(), 10000 - 8194);
}

TEST_F(CBinaryReaderTest, ARawReadLongerThanTheWindowGoesStraightToTheFile)
{
    const std::string bytes = pattern(10000);
    CBinaryReader reader(file(bytes));
    reader.setCurrentPos(100);
    log.clear();

    std::string block(9000, '\0');
    EXPECT_EQ(reader.readRaw(block.data(), 9000), 9000);
    EXPECT_EQ(block, bytes.substr(100, 9000));
    EXPECT_EQ(reader.getCurrentPos(), 9100);
    // The 9000 bytes go into the caller's buffer in one read. Then the window is loaded anew at
    // 100 + 9000 = 9100, where 900 bytes are left.
    EXPECT_EQ(log, (std::vector<std::string>{"seek 100", "read 9000", "seek 9100", "read 900"}));

    std::int32_t value = 0;
    reader.readLong(value);
    EXPECT_EQ(value, le32At(bytes, 9100)) << "the window follows the direct read";
}

TEST_F(CBinaryReaderTest, ReadsBackWhatTheBinaryBufferWriterWroteAcrossManyWindows)
{
    std::string bytes;
    {
        SERI::CBinaryBufferWriter writer(bytes);
        // A record takes 25 to 28 bytes, depending on the digits in its string, so window ends
        // fall into different fields. The longs start negative and turn positive at i = 127.
        for (std::int32_t i = 0; i < 3000; ++i) {
            writer.writeLong(i * 7919 - 1000000);
            writer.writeString("item " + std::to_string(i));
            writer.writeBool(i % 3 == 0);
            writer.writeDouble(i / 7.0);
            writer.writeShort(static_cast<std::int16_t>(-i));
            writer.writeUChar(static_cast<unsigned char>(i));
        }
        BTI::CByteArray array(5000);
        // 251 does not divide the window size, so bytes taken from the wrong window do not match
        // by chance.
        for (int i = 0; i < 5000; ++i) array.getData()[i] = static_cast<unsigned char>(i % 251);
        writer.writeByteArray(array);
        writer.writeFloat(2.5f);
    }
    // Makes sure that the data really spans more than eight windows; otherwise the test would
    // prove little.
    ASSERT_GT(bytes.size(), 8u * 8192);

    CBinaryReader reader(file(bytes));
    for (std::int32_t i = 0; i < 3000; ++i) {
        // The variables are new in each round, so a read that did nothing cannot pass with the
        // value of the round before.
        std::int32_t l = 0;
        std::string s;
        bool b = false;
        double d = 0;
        std::int16_t sh = 0;
        unsigned char c = 0;
        reader.readLong(l).readString(s).readBool(b).readDouble(d).readShort(sh).readUChar(c);
        ASSERT_EQ(l, i * 7919 - 1000000);
        ASSERT_EQ(s, "item " + std::to_string(i));
        ASSERT_EQ(b, i % 3 == 0);
        ASSERT_EQ(d, i / 7.0);
        ASSERT_EQ(sh, -i);
        ASSERT_EQ(c, static_cast<unsigned char>(i));
    }
    BTI::CByteArray array;
    reader.readByteArray(array);
    ASSERT_EQ(array.getSize(), 5000);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(array.getData()[i], i % 251);
    float f = 0;
    reader.readFloat(f);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(reader.getCurrentPos(), static_cast<int>(bytes.size()));
    EXPECT_EQ(reader.getBytesLeft(), 0);
}

TEST_F(CBinaryReaderTest, AReadPastTheEndLeavesTheVariableAndEndsInput)
{
    // The explicit size is needed because the literal holds zero bytes. It gives one long of value
    // 1 and then two bytes, too few for another.
    CBinaryReader reader(file(std::string("\x01\x00\x00\x00\x02\x00", 6)));
    std::int32_t value = 0;
    reader.readLong(value);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(reader.hasMore());

    value = 77;
    reader.readLong(value);
    EXPECT_EQ(value, 77);
    EXPECT_FALSE(reader.hasMore());
    EXPECT_EQ(reader.getBytesLeft(), 0);
    // The two bytes left would have been enough for a short, but the failed long has already ended
    // the input.
    std::int16_t after = 5;
    reader.readShort(after);
    EXPECT_EQ(after, 5) << "nothing is read once input ended";
    EXPECT_TRUE(traces.controller.takeRecords().empty()) << "silently";
}

TEST_F(CBinaryReaderTest, ARawReadPastTheEndDeliversWhatIsLeft)
{
    const std::string bytes = pattern(10);
    CBinaryReader reader(file(bytes));
    std::string block(20, '\0');
    EXPECT_EQ(reader.readRaw(block.data(), 20), 10);
    EXPECT_EQ(block.substr(0, 10), bytes);
    EXPECT_FALSE(reader.hasMore());
    EXPECT_EQ(reader.readRaw(block.data(), 1), 0);
}

// The literal is split after the length because c and d, like a and b, are hex digits and the
// escape would swallow them. E8 03 is 0x03E8, which is 1000.
TEST_F(CBinaryReaderTest, AStringLongerThanTheRestOfTheFileIsCutThere)
{
    // The length says 1000, four bytes follow.
    CBinaryReader reader(file(std::string("\xE8\x03" "abcd", 6)));
    std::string text = "old";
    reader.readString(text);
    EXPECT_EQ(text, "abcd");
    EXPECT_FALSE(reader.hasMore());
}

TEST_F(CBinaryReaderTest, NoFileABadFileAndAnEmptyFileGiveNoInput)
{
    struct Case {
        const char* what;
        MMU::CRcPtr<FSAI::IReader> file;
    };
    auto* bad = new FSAI::CMemoryReader("abc");
    // A seek before the start puts the file into its bad state. The plain pointer is kept for this
    // and is handed to a counted pointer in the table below.
    bad->seek(-1, FSAI::kFromStart);
    ASSERT_FALSE(bad->isGood());
    const Case cases[] = {{"none", {}}, {"bad", MMU::CRcPtr<FSAI::IReader>(bad)}, {"empty", file("")}};
    for (const Case& c : cases) {
        CBinaryReader reader(c.file);
        EXPECT_FALSE(reader.hasMore()) << c.what;
        EXPECT_EQ(reader.getBytesLeft(), 0) << c.what;
        char byte = 'x';
        EXPECT_EQ(reader.readRaw(&byte, 1), 0) << c.what;
        // The caller's byte must stay as it was, since the count of 0 says that nothing was
        // delivered.
        EXPECT_EQ(byte, 'x') << c.what;
    }
}

TEST_F(CBinaryReaderTest, SetCurrentPosAtTheEndEndsInput)
{
    CBinaryReader reader(file(pattern(100)));
    reader.setCurrentPos(99);
    EXPECT_TRUE(reader.hasMore());
    reader.setCurrentPos(100);
    EXPECT_FALSE(reader.hasMore());
    reader.setCurrentPos(0);
    // Here the reader differs from CBinaryBufferReader, where a valid position makes it good
    // again.
    EXPECT_FALSE(reader.hasMore()) << "input stays ended";

    CBinaryReader negative(file(pattern(100)));
    // A negative position ends the input and is no failed check, again unlike CBinaryBufferReader.
    negative.setCurrentPos(-1);
    EXPECT_FALSE(negative.hasMore());
}
