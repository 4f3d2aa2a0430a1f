/*
 * Feeds XML text to the streamer that reads elements in the order in which an object's serialize()
 * asks for them, and checks the resulting object and the final state. State 1 is a complete read,
 * 2 an empty input and 3 a text that was refused. Most tests go through fromObjectXml, which hands
 * back just the state; those that need the streamer itself build a reader and a streamer by hand.
 * Reads expected to fail run inside captureStdout, so their trace lines stay off the console.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"
#include "serialisation/SERI/ISimpleAttribute.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;
using testing_support::captureStdout;

namespace {

class CXML2ObjStreamerTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

// "First" and "Last" mandatory longs around the optional "Middle" (default 5).
class CTriple : public CTestObject {
public:
    const char* getName() const override { return "CTriple"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "First", first);
        // The 5 is not stored when an element is missing on reading: OptionalElementMayBeAbsent
        // presets 9 and still finds 9 afterwards.
        SERI::streamOptional(c, "Middle", middle, 5);
        SERI::stream(c, "Last", last);
    }
    std::int32_t first = 0;
    std::int32_t middle = 0;
    std::int32_t last = 0;
};

}  // namespace

TEST_F(CXML2ObjStreamerTest, ExampleReadsBackAndWritesTheSameText)
{
    CCmdComposite composite;
    // Preset to something other than the example's id, so the 0 checked below must have come from
    // the text.
    composite.id = 9;
    ASSERT_EQ(fromObjectXml(kLmsExampleXml, composite), 1);
    EXPECT_EQ(composite.id, 0);
    EXPECT_TRUE(isLmsExample(composite));
    EXPECT_EQ(toObjectXml(composite), kLmsExampleXml);
}

TEST_F(CXML2ObjStreamerTest, EveryAttributeKindRoundTrips)
{
    for (bool filled : {true, false}) {
        CZoo zoo;
        if (filled) zoo.fill();
        // The value holds markup, a ready-made entity and a CDATA end. The "&amp;" must come back
        // as five characters, so its ampersand has to be escaped again on writing.
        zoo.text += " <tag> & &amp; ]]>";
        const std::string text = toObjectXml(zoo);
        CZoo copy;
        ASSERT_EQ(fromObjectXml(text, copy), 1) << text;
        EXPECT_EQ(copy.version, zoo.version);
        EXPECT_EQ(copy.text, zoo.text);
        // The binary form covers the members that are not compared by name above.
        EXPECT_EQ(toBinary(copy), toBinary(zoo));
    }
}

TEST_F(CXML2ObjStreamerTest, NullObjectFollowedOnTheSameLine)
{
    CGolden golden;
    golden.values = {4};
    const std::string text = toObjectXml(golden);
    // Guards the premise of the test: the null element closes itself and the next element follows
    // on the same line, with no line break between them.
    ASSERT_NE(text.find("<Child TYPE=\"NULL\"/>  <Values SIZE=\"1 \">"), std::string::npos) << text;
    CGolden copy;
    // Starts as a real object, so the null found after reading is the work of the reader and not
    // the initial value.
    copy.child = new CFixItem(1, "gone");
    ASSERT_EQ(fromObjectXml(text, copy), 1);
    EXPECT_EQ(copy.child, nullptr);
    EXPECT_EQ(copy.values, std::vector<std::int32_t>{4});
}

TEST_F(CXML2ObjStreamerTest, NamesInAnyCaseOfTheSameLength)
{
    CTriple triple;
    // Letter case differs between the text and the names in serialize(), and even between a begin
    // tag and its own end tag, as in FIRST and first.
    ASSERT_EQ(fromObjectXml("<ctriple id=\"7\" version=\"3\"><FIRST>1 </first><Last>2 </LAST></CTRIPLE>", triple), 1);
    EXPECT_EQ(triple.id, 7);
    EXPECT_EQ(triple.first, 1);
    EXPECT_EQ(triple.last, 2);
    CTriple longer;
    // One extra letter at the end is enough for a refusal; a name that merely starts with the
    // expected one does not match.
    captureStdout([&] { EXPECT_EQ(fromObjectXml("<CTriples ID=\"0\"><First>1 </First><Last>2 </Last></CTriples>", longer), 3); });
}

TEST_F(CXML2ObjStreamerTest, OptionalElementMayBeAbsent)
{
    CTriple triple;
    triple.middle = 9;
    ASSERT_EQ(fromObjectXml("<CTriple ID=\"0\"><First>1 </First><Last>3 </Last></CTriple>", triple), 1);
    EXPECT_EQ(triple.middle, 9) << "an absent element leaves the attribute alone";
    EXPECT_EQ(triple.last, 3);
    ASSERT_EQ(fromObjectXml("<CTriple ID=\"0\"><First>1 </First><Middle>7 </Middle><Last>3 </Last></CTriple>", triple), 1);
    EXPECT_EQ(triple.middle, 7);
}

TEST_F(CXML2ObjStreamerTest, AliasMakesAnAliasedCopy)
{
    const std::string text = "<CTriple ID=\"0\"><First alias=\"speed\">1 </First><Last>3 </Last></CTriple>";
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXML2ObjStreamer streamer(&reader);
    CTriple triple;
    // Called directly because the aliased attributes are asked of the streamer after the read.
    streamer.streamComplexType(triple);
    ASSERT_EQ(streamer.getState(), 1);
    ASSERT_EQ(streamer.getAliasedAttributes().size(), 1u);
    EXPECT_EQ(streamer.getAliasedAttributes()[0]->getAlias(), "speed");
    EXPECT_STREQ(streamer.getAliasedAttributes()[0]->getName(), "First");
}

TEST_F(CXML2ObjStreamerTest, UnknownXmlAttributeIsTracedAndTheValueStillRead)
{
    CTriple triple;
    int state = 0;
    const std::string out = captureStdout([&] {
        state = fromObjectXml("<CTriple ID=\"0\"><First UNIT=\"mm\">4 </First><Last>3 </Last></CTriple>", triple);
    });
    EXPECT_EQ(state, 1);
    EXPECT_EQ(triple.first, 4);
    // The unknown attribute is reported as name::value, here UNIT::mm, and does not change the
    // state.
    EXPECT_EQ(out, "SERI/Error/Default> Unknown XML-Attribute: UNIT::mm found for ISimpleAttribute: First\n");
}

TEST_F(CXML2ObjStreamerTest, CommentsOnlyBeforeBeginTags)
{
    CTriple triple;
    EXPECT_EQ(fromObjectXml("<!-- a --><CTriple ID=\"0\"><!-- b --><First>1 </First><Last>3 </Last></CTriple>", triple), 1);
    EXPECT_EQ(triple.last, 3);
    // Here the comment stands between a value and its end tag, where the end tag is expected, so
    // the read fails.
    captureStdout([&] { EXPECT_EQ(fromObjectXml("<CTriple ID=\"0\"><First>1 <!-- b --></First><Last>3 </Last></CTriple>", triple), 3); });
}

// Each case reads a CGolden (or a CTriple) out of a damaged text and ends in a state.
TEST_F(CXML2ObjStreamerTest, DamagedTextEndsInAState)
{
    const std::string golden = [] {
        CGolden g;
        return toObjectXml(g);
    }();
    // Damages a fresh copy of the golden text at the first match. If the pattern is not found,
    // replace() throws for the position npos, so a changed golden text cannot leave a case
    // silently undamaged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = golden;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        int state;
    };
    const Case cases[] = {
        {"", 2},
        {"   ", 3},
        {golden.substr(0, golden.size() / 2), 3},
        {replaced("ID=\"7 \"", "ID2=\"7 \""), 3},                       // no id
        {replaced("<Long>-2 </Long>", ""), 3},                          // mandatory element missing
        {replaced("</Long>", "</Lung>"), 3},                            // wrong end tag
        {replaced("<Child TYPE=\"NULL\"/>", "<Child TYPE=\"CNone\"/>"), 3},  // unknown class
        {replaced("<Child TYPE=\"NULL\"/>", "<Child/>"), 3},             // no type
        {replaced("<Values SIZE=\"3 \">", "<Values>"), 3},              // no size
        {replaced("<Values SIZE=\"3 \">", "<Values SIZE=\"-1 \">"), 3},
        {replaced("<Values SIZE=\"3 \">", "<Values SIZE=\"2000000000 \">"), 3},
        {replaced("<Values SIZE=\"3 \">", "<Values SIZE=\"3 \" SIZE=\"4 \">"), 3},  // attribute named twice
        {replaced("<Values SIZE=\"3 \">", "<Value SIZE=\"3 \">"), 3},
    };
    for (const Case& c : cases) {
        CGolden object;
        int state = 0;
        captureStdout([&] { state = fromObjectXml(c.text, object); });
        EXPECT_EQ(state, c.state) << c.text;
        // A new CGolden already holds 1, 2, 3. Sizes of -1 or 2000000000 must be refused before
        // the vector is resized, otherwise this comparison would fail.
        EXPECT_EQ(object.values, (std::vector<std::int32_t>{1, 2, 3})) << "nothing sized from a bad count";
    }
}

TEST_F(CXML2ObjStreamerTest, FixedObjectCannotBeNull)
{
    CZoo zoo;
    std::string text = toObjectXml(zoo);
    const std::size_t at = text.find("<Fixed TYPE=\"CFixItem\">");
    ASSERT_NE(at, std::string::npos);
    // The null element goes in front of the regular one, so the reader meets it first when it asks
    // for Fixed.
    text.insert(at, "<Fixed TYPE=\"NULL\"/>");
    CZoo copy;
    captureStdout([&] { EXPECT_EQ(fromObjectXml(text, copy), 3); });
}

TEST_F(CXML2ObjStreamerTest, NotOkOnceTheInputIsConsumed)
{
    const std::string text = "<CTriple ID=\"0\"><First>1 </First><Last>3 </Last></CTriple>";
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXML2ObjStreamer streamer(&reader);
    EXPECT_TRUE(streamer.isOK());
    CTriple triple;
    streamer.streamComplexType(triple);
    EXPECT_EQ(streamer.getState(), 1);
    // State 1 and isOK() answer different questions: the read succeeded, but nothing is left to
    // read.
    EXPECT_FALSE(streamer.isOK());
    // beginObject() still returns a usable context after the end. Each of the two calls here is
    // paired with an endObject() below.
    EXPECT_EQ(streamer.beginObject().getFormat(), 0);
    EXPECT_FALSE(streamer.beginObject().hasElement("First"));
    streamer.endObject();
    streamer.endObject();
}

TEST_F(CXML2ObjStreamerTest, NestingBeyondTheLimitIsRefused)
{
    for (int depth : {60, 100}) {
        // Builds a chain of depth nested Next elements, ends it with a null Next in the innermost
        // one, then closes them all.
        std::string text = "<CFixNode ID=\"0\"><Value>0</Value>";
        for (int i = 0; i < depth; ++i) text += "<Next TYPE=\"CFixNode\"><Value>1</Value>";
        text += "<Next TYPE=\"NULL\"/>";
        for (int i = 0; i < depth; ++i) text += "</Next>";
        text += "</CFixNode>";
        CFixNode node;
        int state = 0;
        captureStdout([&] { state = fromObjectXml(text, node); });
        // The two depths show both outcomes only while the limit lies between 61 and 100; with a
        // limit outside that range both would expect the same state.
        EXPECT_EQ(state, depth < SERI::IInputStreamer::kMaxNesting ? 1 : 3) << depth;
    }
}

using CXML2ObjStreamerDeathTest = CXML2ObjStreamerTest;

TEST_F(CXML2ObjStreamerDeathTest, NoReaderIsAFailedCheck)
{
    // The statement runs in a child process, and the empty pattern accepts whatever the check
    // prints.
    EXPECT_DEATH(SERI::CXML2ObjStreamer(nullptr), "");
}
