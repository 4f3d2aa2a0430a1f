/*
 * Checks the default bodies of writeBool, writeCString and readBool in the typed stream
 * interfaces. Two small test classes fill in the abstract methods with stubs, except for those the
 * defaults forward to: the writer logs shorts and strings, and the reader hands out shorts from a
 * list. What lands in the log, or in the bool passed in, then shows what the defaults did.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace {

// Keeps the interface defaults of writeBool and writeCString and records what reaches it.
class RecordingWriter : public BTI::ITypedWriter {
public:
    void flush() override {}
    int getCurrentPos() override { return 0; }
    bool isOK() override { return true; }
    ITypedWriter& writeUChar(unsigned char) override { return *this; }
    ITypedWriter& writeByteArray(const BTI::CByteArray&) override { return *this; }
    ITypedWriter& writeUShort(std::uint16_t) override { return *this; }
    ITypedWriter& writeULong(std::uint32_t) override { return *this; }
    // The prefix records which method was reached, so a default that forwards to a different one
    // changes the log.
    ITypedWriter& writeString(const std::string& v) override
    {
        log.push_back("string:" + v);
        return *this;
    }
    ITypedWriter& writeShort(std::int16_t v) override
    {
        log.push_back("short:" + std::to_string(v));
        return *this;
    }
    ITypedWriter& writeLong(std::int32_t) override { return *this; }
    ITypedWriter& writeFloat(float) override { return *this; }
    ITypedWriter& writeDouble(double) override { return *this; }
    ITypedWriter& writeChar(char) override { return *this; }
    void setCurrentPos(int) override {}
    int writeBytes(const void*, int n) override { return n; }
    int writeRaw(const void*, int n) override { return n; }
    std::vector<std::string> log;
};

// Keeps the interface default of readBool; serves a scripted list of shorts.
class ScriptedReader : public BTI::ITypedReader {
public:
    explicit ScriptedReader(std::vector<std::int16_t> shorts) : m_shorts(std::move(shorts)) {}
    int getCurrentPos() override { return 0; }
    bool hasMore() override { return !m_shorts.empty(); }
    ITypedReader& readUChar(unsigned char&) override { return *this; }
    ITypedReader& readByteArray(BTI::CByteArray&) override { return *this; }
    ITypedReader& readUShort(std::uint16_t&) override { return *this; }
    ITypedReader& readULong(std::uint32_t&) override { return *this; }
    ITypedReader& readString(std::string&) override { return *this; }
    // With the list used up, v stays untouched and no error is raised. readBool has to cope with a
    // short that never arrives.
    ITypedReader& readShort(std::int16_t& v) override
    {
        // Calling front or erase on an empty vector is undefined, hence the check.
        if (!m_shorts.empty()) {
            v = m_shorts.front();
            m_shorts.erase(m_shorts.begin());
        }
        return *this;
    }
    ITypedReader& readLong(std::int32_t&) override { return *this; }
    ITypedReader& readFloat(float&) override { return *this; }
    ITypedReader& readDouble(double&) override { return *this; }
    ITypedReader& readChar(char&) override { return *this; }
    int readBytes(void*, int) override { return 0; }
    int readRaw(void*, int) override { return 0; }
    void setCurrentPos(int) override {}

private:
    std::vector<std::int16_t> m_shorts;
};

}  // namespace

TEST(ITypedStreamDefaultsTest, WriteBoolGoesThroughWriteShortAndCStringThroughWriteString)
{
    RecordingWriter w;
    // The calls chain because each returns the writer. A null C string must arrive as an empty
    // string, not be skipped, so four calls give four log entries.
    w.writeBool(true).writeBool(false).writeCString("hi").writeCString(nullptr);
    EXPECT_EQ(w.log, (std::vector<std::string>{"short:1", "short:0", "string:hi", "string:"}));
}

TEST(ITypedStreamDefaultsTest, ReadBoolIsTrueForAnyNonZeroShortAndKeepsValueWhenNothingCame)
{
    // The low byte of 256 is zero, so a default that narrowed the short to eight bits would
    // wrongly read false.
    ScriptedReader r({256, 0});
    // a and b start as the opposite of what they should become. The two shorts are used up by
    // them, so c and d get nothing and must keep their start values.
    bool a = false, b = true, c = true, d = false;
    r.readBool(a).readBool(b).readBool(c);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c) << "no value delivered: unchanged";
    // Repeats the missing value with a false start, which catches a default that turns "nothing
    // came" into true.
    r.readBool(d);
    EXPECT_FALSE(d);
}
