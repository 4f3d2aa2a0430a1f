/*
 * Writes fixture objects with toBinary or toText, reads the result into a fresh object and
 * compares the copy with its source. The broad check writes the copy again and expects the same
 * output, so a lost value can show up even where no expectation names its field. expectFilledZoo
 * adds checks on single values; these repeat what CZoo::fill() sets, so the two must change
 * together.
 */
#include <gtest/gtest.h>

#include <string>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CString2ObjStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;

namespace {

class RoundTripTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

int fromBinary(const std::string& bytes, SERI::IComplexType& object)
{
    // The streamer works through the reader's address, so the reader is declared first and
    // destroyed last.
    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    SERI::CByteStream2Obj streamer(&reader);
    streamer.streamComplexType(object);
    return streamer.getState();
}

int fromText(const std::string& text, SERI::IComplexType& object)
{
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CString2ObjStreamer streamer(&reader);
    streamer.streamComplexType(object);
    return streamer.getState();
}

// An ASSERT in here ends only this helper, not the calling test; the null checks protect just the
// dereferences that follow them.
void expectFilledZoo(const CZoo& zoo)
{
    EXPECT_EQ(zoo.id, 65535);
    EXPECT_EQ(zoo.l, INT32_MIN);
    EXPECT_EQ(zoo.f, 0.1f);
    EXPECT_EQ(zoo.d, 1.0 / 3.0);
    EXPECT_EQ(zoo.tiny, 4.9406564584124654e-324);
    EXPECT_EQ(zoo.text, "quote \" backslash \\ equals = newline\r\nend");
    EXPECT_EQ(zoo.bytes.getSize(), 100);
    // A fresh CZoo starts with newLine true and label "none", so an optional attribute skipped on
    // reading would fail here.
    EXPECT_FALSE(zoo.newLine);
    EXPECT_EQ(zoo.label, "");
    EXPECT_EQ(zoo.fixed.tag, "fixed");
    ASSERT_NE(zoo.chain, nullptr);
    ASSERT_NE(zoo.chain->next, nullptr);
    ASSERT_NE(zoo.chain->next->next, nullptr);
    EXPECT_EQ(zoo.chain->next->next->value, 3);
    EXPECT_EQ(zoo.missing, nullptr);
    EXPECT_EQ(zoo.names.size(), 4u);
    EXPECT_EQ(zoo.names[2], "\"q\"");
    ASSERT_EQ(zoo.items.size(), 3u);
    const auto* special = dynamic_cast<const CFixSpecial*>(zoo.items[1]);
    ASSERT_NE(special, nullptr) << "items keep their own class";
    EXPECT_EQ(special->extra, 0.7);
    EXPECT_EQ(zoo.byName.at("b")->tag, "bee");
    EXPECT_EQ(zoo.byId.at(65535)->tag, "nine");
}

}  // namespace

TEST_F(RoundTripTest, BinaryIsExact)
{
    // The second pass sends an untouched zoo: null pointers, empty containers and optional
    // attributes at their defaults.
    for (bool filled : {true, false}) {
        CZoo zoo;
        if (filled) zoo.fill();
        const std::string bytes = toBinary(zoo);
        CZoo copy;
        ASSERT_EQ(fromBinary(bytes, copy), 1);
        EXPECT_EQ(toBinary(copy), bytes);
        if (filled) {
            EXPECT_EQ(copy.version, -5);
            expectFilledZoo(copy);
        }
    }
}

TEST_F(RoundTripTest, TextKeepsEveryValueExceptTheVersion)
{
    for (bool filled : {true, false}) {
        CZoo zoo;
        if (filled) zoo.fill();
        const std::string text = toText(zoo);
        CZoo copy;
        // The text form does not bring the version back but the binary form holds it: without this
        // line the filled copy would keep 0 instead of -5 and the toBinary comparison would fail.
        copy.version = zoo.version;
        ASSERT_EQ(fromText(text, copy), 1) << text;
        EXPECT_EQ(toText(copy), text);
        EXPECT_EQ(toBinary(copy), toBinary(zoo)) << "floats and doubles keep full precision";
        if (filled) expectFilledZoo(copy);
    }
}

TEST_F(RoundTripTest, GoldenObjectThroughBothStreams)
{
    CGolden golden;
    // golden owns these items; ~CGolden() frees them.
    golden.child = new CFixItem(4, "child");
    golden.items = {new CFixItem(5, "x")};
    golden.map = {{"k", new CFixItem(7, "y")}, {"j", new CFixItem(8, "z")}};
    CGolden fromBytes;
    ASSERT_EQ(fromBinary(toBinary(golden), fromBytes), 1);
    CGolden fromLines;
    ASSERT_EQ(fromText(toText(golden), fromLines), 1);
    for (CGolden* copy : {&fromBytes, &fromLines}) {
        EXPECT_EQ(toBinary(*copy), toBinary(golden));
        ASSERT_NE(copy->child, nullptr);
        EXPECT_EQ(copy->child->tag, "child");
        EXPECT_EQ(copy->map.size(), 2u);
    }
}
