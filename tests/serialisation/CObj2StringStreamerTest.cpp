/*
 * Fixes the readable text form that SERI::CObj2StringStreamer writes, down to blanks and line
 * ends. Each test streams an object through a string writer and compares the whole result, so the
 * uneven indentation in the expected lines is part of the format.
 */
#include <gtest/gtest.h>

#include <string>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FakeTraceController.h"

using namespace fixtures;

namespace {

class CObj2StringStreamerTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

class CStringFoo : public CTestObject {
public:
    const char* getName() const override { return "CFoo"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Speed", speed);
        SERI::stream(c, "Name", name);
    }
    std::int32_t speed = 5;
    std::string name = "ab";
};

}  // namespace

TEST_F(CObj2StringStreamerTest, ObjectLines)
{
    CStringFoo foo;
    foo.id = 7;
    // Numbers are followed by a blank, quoted texts are not. The first line shows name and id but
    // no version, and an empty line closes the object.
    EXPECT_EQ(toText(foo), "CFoo 7 \r\n  Speed=5 \r\n  Name=\"ab\"\r\n\r\n");
}

TEST_F(CObj2StringStreamerTest, GoldenLinesOfEveryAttributeKind)
{
    CGolden golden;
    golden.items = {new CFixItem(5, "x"), new CFixItem(6, "")};
    golden.map = {{"k", new CFixItem(7, "y")}};
    // The first element of a collection or map continues the line with the count, while later
    // elements, values and a null child start without indentation. "AQID" is Base64 for the bytes
    // 1, 2, 3, and 16909060 is 0x01020304. The three empty strings at the ends close Items, Map
    // and the object itself.
    const char* const lines[] = {
        "CGolden 7 ",
        "  Long=-2 ",
        "  ULong=16909060 ",
        "  Short=-3 ",
        "  UShort=65534 ",
        "  Bool=1 ",
        "  Float=1.50000000e+00 ",
        "  Double=-2.5000000000000000e-01 ",
        "  Text=\"ab\"",
        "  Bytes=\"AQID\" ",
        "  Optional=9 ",
        "Child=NULL",
        "  Values 3 =1 2 3 ",
        "  Items 2 =Element=CFixItem",
        "    A=5 ",
        "    Tag=\"x\"",
        "Element=CFixItem",
        "    A=6 ",
        "    Tag=\"\"",
        "",
        "  Map 1 =  Key=\"k\"",
        "Value=CFixItem",
        "    A=7 ",
        "    Tag=\"y\"",
        "",
        "",
    };
    std::string expected;
    for (const char* line : lines) expected += std::string(line) + "\r\n";
    EXPECT_EQ(toText(golden), expected);
}

TEST_F(CObj2StringStreamerTest, CollectionAndNullObjectOneLevelDown)
{
    std::string text;
    SERI::CStringBufferWriter writer(text);
    SERI::CObj2StringStreamer streamer(&writer);
    class CTwo : public CTestObject {
    public:
        const char* getName() const override { return "CTwo"; }
        void serialize(SERI::ISerContext& c) override
        {
            SERI::stream(c, "Values", values);
            // The factory is what a reader would use to create the child; when writing a null
            // pointer only the NULL line results.
            SERI::stream(c, "Child", child, SERI::CGlobalFactory::getInstance());
        }
        std::vector<std::int32_t> values{1, 2, 3};
        CFixItem* child = nullptr;
    } two;
    streamer.streamComplexType(two);
    // The writer buffers, so text is complete only after the flush.
    writer.flush();
    EXPECT_EQ(text, "CTwo 0 \r\n  Values 3 =1 2 3 \r\nChild=NULL\r\n\r\n");
}
