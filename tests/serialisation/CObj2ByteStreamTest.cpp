/*
 * Fixes the exact bytes SERI::CObj2ByteStream writes. Objects are streamed into a string through a
 * buffering writer and compared as hex text with vectors built by hand, so a change of layout
 * shows up here before stored data becomes unreadable. Further tests cover a writer that refuses
 * and a streamer wrapped around another.
 */
#include <gtest/gtest.h>

#include <string>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;
using testing_support::hex;

namespace {

class CObj2ByteStreamTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

// One long attribute "Speed", id 7, version 2.
class CFoo : public CTestObject {
public:
    const char* getName() const override { return "CFoo"; }
    std::int32_t getVersion() const override { return 2; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Speed", speed); }
    std::int32_t speed = 5;
};

std::string itemBytes(const char* className, std::int32_t a, const std::string& tag)
{
    // The id and version of an object stand only in the outermost header, so a nested item is just
    // its class name and attributes.
    return binString(className) + le32(a) + binString(tag);
}

}  // namespace

TEST_F(CObj2ByteStreamTest, ObjectWithHeader)
{
    CFoo foo;
    foo.id = 7;
    // 16 bytes: name length 2, name 4, id 2, version 4 and the long 4, all numbers with the low
    // byte first.
    EXPECT_EQ(hex(toBinary(foo)), hex(bytesOf({4, 0, 'C', 'F', 'o', 'o', 7, 0, 2, 0, 0, 0, 5, 0, 0, 0})));
}

TEST_F(CObj2ByteStreamTest, GoldenVectorOfEveryAttributeKind)
{
    CGolden golden;
    golden.items = {new CFixItem(5, "x"), new CFixItem(6, "")};
    golden.map = {{"k", new CFixItem(7, "y")}};
    // Texts and byte arrays have a 2-byte length in front, containers a 4-byte count. An optional
    // attribute is written even at its default here, because the binary form has no names by which
    // a reader could notice that it is absent.
    const std::string expected =
        binString("CGolden") + bytesOf({7, 0}) + le32(0) +  // header: id 7, version 0
        bytesOf({0xFE, 0xFF, 0xFF, 0xFF}) +                   // Long -2
        bytesOf({0x04, 0x03, 0x02, 0x01}) +                   // ULong 0x01020304
        bytesOf({0xFD, 0xFF}) +                               // Short -3
        bytesOf({0xFE, 0xFF}) +                               // UShort 65534
        bytesOf({1, 0}) +                                     // Bool: 2 bytes
        bytesOf({0x00, 0x00, 0xC0, 0x3F}) +                   // Float 1.5
        bytesOf({0, 0, 0, 0, 0, 0, 0xD0, 0xBF}) +             // Double -0.25
        binString("ab") +                                     // Text
        bytesOf({3, 0, 1, 2, 3}) +                            // Bytes
        le32(9) +                                             // Optional, at its default
        binString("NULL") +                                   // Child
        le32(3) + le32(1) + le32(2) + le32(3) +               // Values
        le32(2) + itemBytes("CFixItem", 5, "x") + itemBytes("CFixItem", 6, "") +  // Items
        le32(1) + binString("k") + itemBytes("CFixItem", 7, "y");                 // Map
    EXPECT_EQ(hex(toBinary(golden)), hex(expected));
}

TEST_F(CObj2ByteStreamTest, EmptyContainersWriteACountOfZero)
{
    CGolden golden;
    golden.values.clear();
    const std::string bytes = toBinary(golden);
    // The last three attributes are Values, Items and Map. With each of them empty the stream ends
    // in three 4-byte zero counts, 12 bytes.
    EXPECT_EQ(hex(bytes.substr(bytes.size() - 12)), hex(le32(0) + le32(0) + le32(0)));
}

TEST_F(CObj2ByteStreamTest, WriterThatRefusesFromTheStartWritesNothingAndEndsInState2)
{
    std::string target;
    CRefusingWriter<SERI::CBinaryBufferWriter> writer(target);
    SERI::CObj2ByteStream streamer(&writer);
    CFoo foo;
    const std::string out = testing_support::captureStdout([&] { streamer.streamComplexType(foo); });
    // Flushed before the check, so that bytes still waiting in the writer's buffer would show up
    // in target.
    writer.flush();
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(streamer.getState(), 2);
    EXPECT_FALSE(streamer.isOK());
    EXPECT_EQ(out, "SERI/Warning/Default> ReadWrite Error during streaming at position 0\n")
        << "reported once, by the first structural write that ends";
}

TEST_F(CObj2ByteStreamTest, OuterStreamerReceivesTheAttributes)
{
    // A wrapping streamer that counts the attributes passing through it.
    class CCounting : public SERI::CObj2ByteStream {
    public:
        using CObj2ByteStream::CObj2ByteStream;
        void streamSimpleAttribute(SERI::ISimpleAttribute& a) override
        {
            ++passed;
            // Goes back to the inner streamer for the actual writing; without this call the
            // attribute would be counted but missing from the output.
            inner->writeSimpleAttribute(a);
        }
        SERI::CObj2ByteStream* inner = nullptr;
        int passed = 0;
    };
    std::string target;
    SERI::CBinaryBufferWriter writer(target);
    CCounting outer(&writer);
    // The inner streamer needs the address of the outer one, so the outer one is built first and
    // gets its own pointer back in the next statement. That has to happen before streaming, as the
    // override dereferences it. Both share one writer.
    SERI::CObj2ByteStream inner(&writer, &outer, nullptr);
    outer.inner = &inner;
    CFoo foo;
    inner.streamComplexType(foo);
    writer.flush();
    // Only "Speed" passes through the outer streamer; the object's header does not. The 16 bytes
    // below match the plain output of this object, so the detour neither loses nor repeats
    // anything.
    EXPECT_EQ(outer.passed, 1);
    EXPECT_EQ(target.size(), 16u);
}
