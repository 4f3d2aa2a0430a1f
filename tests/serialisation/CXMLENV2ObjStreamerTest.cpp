/*
 * Checks the streamer that has the whole document parsed into an element tree and then looks
 * elements up by name below the top element. Order and extra elements therefore do not matter, and
 * a missing element is noticed only when serialize() asks for it. The read() helper returns the
 * state, 1 for success and 3 for failure, and keeps the trace output of that one read for
 * comparison with exact error lines. Further tests cover the conversion of value texts, null
 * objects, and a tree that the caller parsed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/CXMLENVParser.h"
#include "serialisation/SERI/ISimpleAttribute.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;
using testing_support::captureStdout;

namespace {

class CXMLENV2ObjStreamerTest : public testing::Test {
protected:
    // Reads the object and keeps the trace lines in `out`.
    int read(const std::string& text, SERI::IComplexType& object)
    {
        int state = 0;
        out = captureStdout([&] { state = fromXmlenv(text, object); });
        return state;
    }

    testing_support::TraceEnvironment m_trace;
    // Replaced by each read(), so it must be checked before the next one. Streaming it into an
    // assertion that calls read() works, because the message is built after the comparison has
    // failed.
    std::string out;
};

// Completes a message to the full trace line: error("x") gives "SERI/Error/Default> x" with a line
// feed. Several results are joined when a read reports more than once.
std::string error(const std::string& line)
{
    return "SERI/Error/Default> " + line + "\n";
}

// One value of every type, without defaults.
class CValues : public CTestObject {
public:
    const char* getName() const override { return "CValues"; }
    // With no member mandatory, a test text can hold a single element and still end in state 1.
    void serialize(SERI::ISerContext& c) override
    {
        SERI::streamNotMandatory(c, "L", l);
        SERI::streamNotMandatory(c, "UL", ul);
        SERI::streamNotMandatory(c, "S", s);
        SERI::streamNotMandatory(c, "US", us);
        SERI::streamNotMandatory(c, "B", b);
        SERI::streamNotMandatory(c, "F", f);
        SERI::streamNotMandatory(c, "D", d);
        SERI::streamNotMandatory(c, "T", t);
    }
    std::int32_t l = 0;
    std::uint32_t ul = 0;
    std::int16_t s = 0;
    std::uint16_t us = 0;
    bool b = false;
    float f = 0;
    double d = 0;
    // Differs from the expected results in ValueTexts, so a T element that was skipped would show
    // up. An empty T element gives an empty string, not this preset.
    std::string t = "unset";
};

}  // namespace

TEST_F(CXMLENV2ObjStreamerTest, ExampleInBothDialectsAndTheScriptForm)
{
    CCmdComposite example;
    fillLmsExample(example);
    // The second and third text wrap the other format in a top element. The wrapper is needed
    // because the object is searched for below the top, not at it.
    const std::string texts[] = {toXmlenv(example), "<Doc>" + std::string(kLmsExampleXml) + "</Doc>",
                                 "<OBJECT>" + std::string(kLmsExampleXml) + "</OBJECT>"};
    for (const std::string& text : texts) {
        CCmdComposite composite;
        composite.id = 3;
        ASSERT_EQ(read(text, composite), 1) << text << out;
        EXPECT_EQ(composite.id, 0);
        EXPECT_TRUE(isLmsExample(composite)) << text;
        EXPECT_EQ(toXmlenv(composite), toXmlenv(example));
    }

    CCmdComposite script;
    // A hand-written form with blanks around an equals sign, no line breaks and no id on the
    // nested objects. The class names in TYPE decide what is created.
    ASSERT_EQ(read("<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"1\"><Element TYPE=\"CCmdMsg\">"
                   "<Message TYPE = \"CMsgPARSaveParameterSettings\"></Message></Element></Commands>"
                   "</CCmdComposite></OBJECT>",
                   script),
              1)
        << out;
    ASSERT_EQ(script.commands.size(), 1u);
    // The cast gives null for another class, so it proves which class was created from the TYPE
    // text.
    const auto* command = dynamic_cast<const CCmdMsg*>(script.commands[0]);
    ASSERT_NE(command, nullptr);
    EXPECT_NE(dynamic_cast<const CMsgPARSaveParameterSettings*>(command->message), nullptr);
}

TEST_F(CXMLENV2ObjStreamerTest, EveryAttributeKindRoundTrips)
{
    for (bool filled : {true, false}) {
        CZoo zoo;
        if (filled) zoo.fill();
        // A quote at the start of a text has a meaning of its own when read, and leading blanks
        // are skipped. Both must be written in a form that brings them back unchanged.
        zoo.names.push_back("\"quoted\"");
        zoo.names.push_back("  <lead> & trail  ");
        const std::string text = toXmlenv(zoo);
        CZoo copy;
        ASSERT_EQ(read(text, copy), 1) << text << out;
        EXPECT_EQ(copy.version, zoo.version);
        EXPECT_EQ(copy.names, zoo.names);
        EXPECT_EQ(toBinary(copy), toBinary(zoo));
        // Writing the copy again must give the identical text, which also catches differences that
        // the binary form would not show.
        EXPECT_EQ(toXmlenv(copy), text);
    }
}

TEST_F(CXMLENV2ObjStreamerTest, OrderDoesNotMatterAndExtraElementsAreIgnored)
{
    CFixNode node;
    // Inside the outer node, the nested VALUE of 2 comes first in the text. The outer node still
    // gets 1, because direct children are taken before deeper ones.
    ASSERT_EQ(read("<root><Extra>1</Extra><CFixNode ID=\"4\"><Next v=\"CFixNode\"><Unknown/><VALUE>2 </VALUE></Next>"
                   "<Value>1 </Value><Value>9 </Value></CFixNode></root>",
                   node),
              1)
        << out;
    EXPECT_EQ(node.id, 4);
    EXPECT_EQ(node.value, 1) << "the first element of the name";
    ASSERT_NE(node.next, nullptr);
    EXPECT_EQ(node.next->value, 2);
    EXPECT_EQ(node.next->next, nullptr) << "a missing nested object with a factory is null";
}

TEST_F(CXMLENV2ObjStreamerTest, TwoObjectsBelowOneTopInEitherOrder)
{
    const std::string text = "<root><CFixItem ID=\"1\"><A>1 </A><Tag>a</Tag></CFixItem>"
                             "<CFixNode ID=\"2\"><Value>2 </Value></CFixNode></root>";
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXMLENV2ObjStreamer streamer(&reader);
    CFixNode node;
    CFixItem item;
    // The node is asked for first although the item precedes it in the text. One streamer serves
    // both calls.
    streamer.streamComplexType(node);
    streamer.streamComplexType(item);
    EXPECT_EQ(streamer.getState(), 1);
    EXPECT_EQ(node.value, 2);
    EXPECT_EQ(item.tag, "a");
}

TEST_F(CXMLENV2ObjStreamerTest, SimpleCollectionAsOneText)
{
    CGolden golden;
    ASSERT_EQ(read("<root><CGolden><Values SIZE=\"3 \">1 2 3 </Values></CGolden></root>", golden), 3) << "others missing";
    // Emptied so that the 4, 5, 6 below can only come from the next text.
    golden.values.clear();
    // The other elements that a CGolden needs to reach state 1. Child is not among them, since a
    // nested object that is created on reading may be missing and is then null.
    const std::string rest =
        "<Long>0</Long><ULong>0</ULong><Short>0</Short><UShort>0</UShort><Bool>0</Bool><Float>0</Float>"
        "<Double>0</Double><Text></Text><Bytes></Bytes><Items/><Map/>";
    ASSERT_EQ(read("<root><CGolden>" + rest + "<Values SIZE=\"3 \">4 5 6 </Values></CGolden></root>", golden), 1) << out;
    EXPECT_EQ(golden.values, (std::vector<std::int32_t>{4, 5, 6}));

    // The size promises four items and the text holds three. The vector held the same three
    // numbers before, so the check below shows that no fourth item was added, not that the items
    // were read anew.
    ASSERT_EQ(read("<root><CGolden>" + rest + "<Values SIZE=\"4 \">4 5 6 </Values></CGolden></root>", golden), 3);
    EXPECT_EQ(out, error("CXMLENV2ObjStreamer: could not parse simple collection"));
    EXPECT_EQ(golden.values, (std::vector<std::int32_t>{4, 5, 6})) << "no more items than the text holds";

    // A huge size over an empty text fails and leaves the vector empty, so the count alone does
    // not reserve items.
    ASSERT_EQ(read("<root><CGolden>" + rest + "<Values SIZE=\"2000000000\"></Values></CGolden></root>", golden), 3);
    EXPECT_TRUE(golden.values.empty());

    // A size that is missing, zero or not a number counts as zero: the vector is emptied, the text
    // 4 5 6 is ignored and the read still succeeds.
    for (const char* size : {"", " SIZE=\"0\"", " SIZE=\"x\""}) {
        golden.values = {1};
        ASSERT_EQ(read("<root><CGolden>" + rest + "<Values" + size + ">4 5 6 </Values></CGolden></root>", golden), 1);
        EXPECT_TRUE(golden.values.empty()) << size;
    }
}

// The conversions of the value texts: decimal, hexadecimal when the second character is
// an x, decimal after a leading zero (never octal); an empty text leaves the value alone.
TEST_F(CXMLENV2ObjStreamerTest, ValueTexts)
{
    struct Case {
        const char* element;
        const char* text;
        const char* expected;  // the CValues member as text
    };
    // Overflow depends on the type. L stops at its limit, so 99999999999 becomes 2147483647, while
    // US keeps the low 16 bits, so 70000 becomes 70000 - 65536 = 4464. Hexadecimal fills the bits
    // of a signed type: 0x8000 is -32768 as S. Text after a valid number is ignored, as in -12abc.
    // For T, enclosing quotes are removed with their backslash escapes, and entities are decoded
    // with or without quotes.
    const Case cases[] = {
        {"L", "0x1F", "31"},         {"L", "1x5", "1"},          {"L", "-12abc", "-12"},
        {"L", "010", "10"},           {"L", "0xFFFFFFFF", "-1"},  {"L", "99999999999", "2147483647"},
        {"UL", "0XfF", "255"},       {"UL", "4294967295 ", "4294967295"}, {"UL", "-1", "4294967295"},
        {"S", "-3", "-3"},           {"S", "0x8000", "-32768"},  {"US", "70000", "4464"},
        {"US", "0xFFFF", "65535"},   {"B", "2", "1"},            {"B", "0x0", "0"},
        {"B", "0", "0"},             {"F", "1.5e+00 ", "1.5"},   {"F", "-2", "-2"},
        {"D", "2.5e-1", "0.25"},     {"D", "  7", "7"},          {"T", "plain ", "plain "},
        {"T", "\"quoted\\\" \\\\\"", "quoted\" \\"},              {"T", "&lt;&amp;&quot;&#32;", "<&\" "},                  {"T", "\"a &lt; b\"", "a < b"},
        {"T", "", ""},
    };
    for (const Case& c : cases) {
        CValues values;
        // Starts as true, so the cases expecting 0 prove that false was really stored.
        values.b = true;
        const std::string text =
            std::string("<root><CValues><") + c.element + ">" + c.text + "</" + c.element + "></CValues></root>";
        ASSERT_EQ(read(text, values), 1) << text << out;
        const std::string name = c.element;
        std::string got = values.t;
        std::string want = c.expected;
        if (name == "L") got = std::to_string(values.l);
        if (name == "UL") got = std::to_string(values.ul);
        if (name == "S") got = std::to_string(values.s);
        if (name == "US") got = std::to_string(values.us);
        if (name == "B") got = values.b ? "1" : "0";
        if (name == "F" || name == "D") {
            // Both sides pass through to_string, which prints six decimals, so 1.5 and 1.5e+00
            // both become 1.500000 and compare as text.
            got = std::to_string(name == "F" ? double(values.f) : values.d);
            want = std::to_string(std::stod(want));
        }
        EXPECT_EQ(got, want) << text;
    }
}

TEST_F(CXMLENV2ObjStreamerTest, ValueTextThatDoesNotConvert)
{
    // None of these yields a usable number. An exponent too large for a double is a failure,
    // unlike an L that is too large, which stops at its limit.
    for (const char* element : {"<L>abc</L>", "<F>--1</F>", "<B>true</B>", "<D>1e999</D>"}) {
        CValues values;
        values.l = 6;
        ASSERT_EQ(read(std::string("<root><CValues>") + element + "</CValues></root>", values), 3) << element;
        EXPECT_EQ(values.l, 6);
        EXPECT_NE(out.find("CXMLENV2ObjStreamer: could not convert the value of "), std::string::npos) << out;
    }
    CValues empty;
    empty.l = 6;
    // Empty and self-closing elements hold nothing to convert. That is no error, and the member
    // keeps its value.
    ASSERT_EQ(read("<root><CValues><L></L><B/></CValues></root>", empty), 1);
    EXPECT_EQ(empty.l, 6);
}

TEST_F(CXMLENV2ObjStreamerTest, MissingAndNullObjects)
{
    struct Case {
        const char* fixed;  // the element of the fixed object "Fixed" of a CZoo
        const char* chain;  // the element of the creating attribute "Chain"
        int state;
        std::string lines;
    };
    // The cases hold pointers into this string, so it has to outlive them and stay unchanged.
    const std::string fixed = "<Fixed v=\"CFixItem\"><A>1 </A><Tag>f</Tag></Fixed>";
    // TYPE takes precedence over v: with TYPE="NULL" the class named in v is not created. An
    // unknown class fails only where an object has to be created; the fixed object exists already,
    // so its type may be any name. Lacking a type means null, which Chain accepts and Fixed does
    // not.
    const Case cases[] = {
        {fixed.c_str(), "<Chain><Value>1 </Value></Chain>", 1, ""},  // no type: null
        {fixed.c_str(), "<Chain v=\"null\"/>", 1, ""},
        {fixed.c_str(), "<Chain TYPE=\"NULL\" v=\"CFixNode\"/>", 1, ""},
        {fixed.c_str(), "<Chain TYPE=\"CNone\"/>", 3,
         error("SERI::CGlobalFactory: no class creator registered for class: CNone") +
             error("CXMLENV2ObjStreamer failed create CComplexAttribute: Chain")},
        {"<Fixed TYPE=\"AnyName\"><A>1 </A><Tag>f</Tag></Fixed>", "", 1, ""},  // a fixed object is not compared
        {"", "", 3, error("CXMLENV2ObjStreamer failed to parse CComplexAttribute: Fixed")},
        {"<Fixed><A>1 </A><Tag>f</Tag></Fixed>", "", 3, ""},  // a fixed object cannot be null
        {"<Fixed TYPE=\"NULL\"/>", "", 3, ""},
    };
    for (const Case& c : cases) {
        CZoo zoo;
        // Gives the written text a Chain element with a v attribute, which cut() searches for.
        zoo.chain = new CFixNode;
        std::string text = toXmlenv(zoo);
        // Removes everything from the start of the first text through the end of the next
        // occurrence of the second, and returns the position where the gap is.
        auto cut = [&text](const std::string& from, const std::string& to) {
            const std::size_t begin = text.find(from);
            const std::size_t end = text.find(to, begin) + to.size();
            text.erase(begin, end - begin);
            return begin;
        };
        cut("<Chain v=", "</Chain>\r\n");
        // cut() runs before the insertion, so the elements of the case land exactly where Fixed
        // stood. Chain has to be removed earlier, or the text would hold two of them.
        text.insert(cut("<Fixed v=", "</Fixed>\r\n"), std::string(c.fixed) + c.chain);
        CZoo copy;
        copy.chain = new CFixNode;
        EXPECT_EQ(read(text, copy), c.state) << c.fixed << c.chain;
        EXPECT_EQ(out, c.lines);
        if (std::string(c.chain).find("ull") != std::string::npos) {
            EXPECT_EQ(copy.chain, nullptr);
        }
    }
}

TEST_F(CXMLENV2ObjStreamerTest, MissingElementsAndBadDocuments)
{
    struct Case {
        std::string text;
        int state;
        std::string lines;
    };
    // The streamer's own line. It comes after the parser's lines if the parser reported something;
    // an empty text or plain text without elements makes the parser report nothing.
    const std::string parseError = error("CXMLENV2ObjStreamer: bad format error detected during xml parsing");
    // A CFixItem as the top element fails although it is well formed, because only elements below
    // the top are searched. Element names match in any letter case.
    const Case cases[] = {
        {"", 3, parseError},
        {"only text", 3, parseError},
        {"<root><CFixItem><A>1</A>", 3,
         error("CXMLENVParser::parse(). Error") + error("CXMLENVParser: the error is in line 1") + parseError},
        {"<CFixItem><A>1</A><Tag>t</Tag></CFixItem>", 3,
         error("CXMLENV2ObjStreamer failed to parse IComplexType: CFixItem")},
        {"<root><CFixItem><A>1</A></CFixItem></root>", 3,
         error("CXMLENV2ObjStreamer failed to parse ISimpleAttribute: Tag")},
        {"<root><CFixItem><a>1</a><TAG>t</TAG></CFixItem></root>", 1, ""},
    };
    for (const Case& c : cases) {
        CFixItem item;
        EXPECT_EQ(read(c.text, item), c.state) << c.text;
        EXPECT_EQ(out, c.lines) << c.text;
    }
    CZoo zoo;
    EXPECT_EQ(read("<root><CZoo></CZoo></root>", zoo), 3);
    // Many elements of the CZoo are missing, but the first failure ends the reading, so just one
    // line appears.
    EXPECT_EQ(out, error("CXMLENV2ObjStreamer failed to parse ISimpleAttribute: Long")) << "later ones are skipped";
}

TEST_F(CXMLENV2ObjStreamerTest, AliasInAnyCase)
{
    const std::string text = "<root><CFixItem><A ALIAS=\"speed\">1</A><Tag alias=\"\">t</Tag></CFixItem></root>";
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXMLENV2ObjStreamer streamer(&reader);
    CFixItem item;
    streamer.streamComplexType(item);
    ASSERT_EQ(streamer.getState(), 1);
    ASSERT_EQ(streamer.getAliasedAttributes().size(), 1u) << "an empty alias names nothing";
    EXPECT_EQ(streamer.getAliasedAttributes()[0]->getAlias(), "speed");
    EXPECT_STREQ(streamer.getAliasedAttributes()[0]->getName(), "A");
}

TEST_F(CXMLENV2ObjStreamerTest, FormatAndElementQueries)
{
    for (const char* top : {"root", "Root", "OBJECT"}) {
        const std::string text = std::string("<") + top + "><A>1</A></" + top + ">";
        SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
        SERI::CXMLENV2ObjStreamer streamer(&reader);
        SERI::ISerContext& context = streamer.beginObject();
        // Only the exact lower-case name root gives format 1. The text is compared as a string
        // because comparing the pointers would not compare the letters.
        EXPECT_EQ(context.getFormat(), std::string(top) == "root" ? 1 : 0);
        EXPECT_TRUE(context.hasElement("a"));
        EXPECT_TRUE(context.hasElement("A")) << "asking does not use the element";
        EXPECT_FALSE(context.hasElement("B"));
        EXPECT_EQ(streamer.getCurrentPos(), 0);
        EXPECT_TRUE(streamer.isOK());
    }
}

TEST_F(CXMLENV2ObjStreamerTest, ReadsATreeTheCallerParsed)
{
    // The unclosed Rest would be an error, but the parser stops once the stop element is complete
    // and does not reach it.
    const std::string text = "<MetaParams><CFixItem><A>5</A><Tag>m</Tag></CFixItem></MetaParams><Rest>";
    SERI::CXMLENVParser parser;
    parser.setStopElement("MetaParams");
    SERI::CXMLENVElement* top = parser.parse(text.data(), static_cast<std::int32_t>(text.size()));
    ASSERT_NE(top, nullptr);
    CFixItem item;
    {
        // The inner block destroys the streamer before the tree is used again, which shows that
        // the streamer does not delete a tree it was given.
        SERI::CXMLENV2ObjStreamer streamer(top);
        streamer.streamComplexType(item);
        EXPECT_EQ(streamer.getState(), 1);
    }
    EXPECT_EQ(item.a, 5);
    EXPECT_EQ(top->getName(), "MetaParams") << "the tree outlives the streamer";

    // The cast picks the constructor, since a bare nullptr would fit both pointer types. A null
    // tree gives state 3, whereas a null reader is a failed check.
    SERI::CXMLENV2ObjStreamer none(static_cast<SERI::CXMLENVElement*>(nullptr));
    EXPECT_EQ(none.getState(), 3);
}

using CXMLENV2ObjStreamerDeathTest = CXMLENV2ObjStreamerTest;

TEST_F(CXMLENV2ObjStreamerDeathTest, NoReaderAndRawReadsAreFailedChecks)
{
    EXPECT_DEATH(SERI::CXMLENV2ObjStreamer(static_cast<BTI::ITypedReader*>(nullptr)), "");
    const std::string text = "<root/>";
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    SERI::CXMLENV2ObjStreamer streamer(&reader);
    char buffer[4];
    // Raw reads are refused even though the document is well formed and the streamer was built
    // without an error.
    EXPECT_DEATH(streamer.readRaw(buffer, 4), "");
}

TEST_F(CXMLENV2ObjStreamerTest, NestingBeyondTheLimitIsRefused)
{
    for (int depth : {60, 100}) {
        // No null element closes the chain here: the innermost node simply has no Next, which
        // reads as null.
        std::string text = "<root><CFixNode><Value>0</Value>";
        for (int i = 0; i < depth; ++i) text += "<Next v=\"CFixNode\"><Value>1</Value>";
        for (int i = 0; i < depth; ++i) text += "</Next>";
        text += "</CFixNode></root>";
        CFixNode node;
        EXPECT_EQ(read(text, node), depth < SERI::IInputStreamer::kMaxNesting ? 1 : 3) << depth;
    }
}
