/*
 * Pins the exact XML text that objects are written as: the header with ID and VERSION,
 * indentation, CR LF line ends, quoting and entities. Most tests fill a fixture object, turn it
 * into a string with toObjectXml and compare the whole document or search it for one element. The
 * others drive the streamer directly over a string writer, a refusing writer or no writer. Blanks
 * and line ends are part of what is checked, so an expected text must not be tidied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CSimpleCollection.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;

namespace {

class CObj2XMLStreamerTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this member is set up before the
    // test body runs and torn down after it.
    testing_support::TraceEnvironment m_trace;
};

// Lines with CR LF after each one.
std::string lines(const std::vector<std::string>& texts)
{
    std::string out;
    for (const auto& text : texts) out += text + "\r\n";
    return out;
}

// One string attribute "Text" and an optional long "Speed" (default 5).
class CNote : public CTestObject {
public:
    const char* getName() const override { return "CNote"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Text", text);
        // The default 5 equals the initial value of the member below, so an untouched note writes
        // no Speed element. The two numbers must be changed together.
        SERI::streamOptional(c, "Speed", speed, 5);
    }
    std::string text;
    std::int32_t speed = 5;
};

}  // namespace

TEST_F(CObj2XMLStreamerTest, ExampleByteForByte)
{
    CCmdComposite composite;
    fillLmsExample(composite);
    // Numbers are followed by a blank even inside quotes. The opening Element tag is indented by
    // eight blanks but its closing tag by four, and an empty line follows it; all of this belongs
    // to the expected bytes.
    EXPECT_EQ(toObjectXml(composite), lines({
                                          "<CCmdComposite ID=\"0 \"  VERSION=\"0 \">",
                                          "  <Commands SIZE=\"1 \">",
                                          "        <Element TYPE=\"CCmdMsg\">",
                                          "      <Message TYPE=\"CMsgLMSActivate\">",
                                          "        <LenghtMeasurementSystemIsActive>1 </LenghtMeasurementSystemIsActive>",
                                          "      </Message>",
                                          "    </Element>",
                                          "",
                                          "  </Commands>",
                                          "</CCmdComposite>",
                                      }));
}

TEST_F(CObj2XMLStreamerTest, IdAndVersionCarryABlankInsideTheirQuotes)
{
    CCmdComposite composite;
    composite.id = 7;
    composite.version = 2;
    const std::string text = toObjectXml(composite);
    // Cutting at the first CR leaves only the header line, so the test does not depend on the
    // contents of the composite.
    EXPECT_EQ(text.substr(0, text.find('\r')), "<CCmdComposite ID=\"7 \"  VERSION=\"2 \">");
}

TEST_F(CObj2XMLStreamerTest, NullObjectEndsWithoutLineEnd)
{
    CFixNode node;
    node.value = 4;
    // No CR LF follows the null Next element, so the closing CFixNode tag stands on the same line.
    // That is why both are one string in the list.
    EXPECT_EQ(toObjectXml(node), lines({"<CFixNode ID=\"0 \"  VERSION=\"0 \">", "  <Value>4 </Value>",
                                        "  <Next TYPE=\"NULL\"/></CFixNode>"}));
}

TEST_F(CObj2XMLStreamerTest, OptionalAttributeAtItsDefaultIsLeftOut)
{
    CNote note;
    // Text is not optional, so an empty value is still written, as a bare pair of quotes.
    note.text = "";
    EXPECT_EQ(toObjectXml(note), lines({"<CNote ID=\"0 \"  VERSION=\"0 \">", "  <Text>\"\"</Text>", "</CNote>"}));
    // 6 differs from the default 5, so now the element must appear, with its indentation and line
    // end.
    note.speed = 6;
    EXPECT_NE(toObjectXml(note).find("  <Speed>6 </Speed>\r\n"), std::string::npos);
}

TEST_F(CObj2XMLStreamerTest, SimpleCollectionsOnOneIndentedLine)
{
    struct Case {
        std::vector<std::int32_t> values;
        std::string text;
    };
    // An empty collection keeps its middle line, which then holds the two blanks of indentation
    // and nothing else.
    const Case cases[] = {
        {{}, lines({"<Values SIZE=\"0 \">", "  ", "</Values>"})},
        {{1, 2, 3}, lines({"<Values SIZE=\"3 \">", "  1 2 3 ", "</Values>"})},
    };
    for (const Case& c : cases) {
        // The cases are const while the collection is bound to a plain vector pointer, hence the
        // copy.
        std::vector<std::int32_t> values = c.values;
        std::string text;
        SERI::CStringBufferWriter writer(text);
        SERI::CObj2XMLStreamer streamer(&writer);
        SERI::CSimpleCollection<std::vector<std::int32_t>> collection("Values", &values);
        streamer.streamCollection(collection);
        // The writer is still alive at the comparison, so the text has to be flushed into the
        // string first.
        writer.flush();
        EXPECT_EQ(text, c.text);
    }
}

// Quotes and backslashes get a backslash; "<" and "&" become entities, so the document
// stays well-formed; everything else stands as it is.
TEST_F(CObj2XMLStreamerTest, StringTexts)
{
    struct Case {
        const char* value;
        const char* element;
    };
    // A lone ">" as in "c>d" stands, but "]]>" becomes "]]&gt;" because XML does not allow that
    // sequence in character data.
    const Case cases[] = {
        {"plain text", "<Text>\"plain text\"</Text>"},
        {"say \"hi\" \\o/", "<Text>\"say \\\"hi\\\" \\\\o/\"</Text>"},
        {"a<b && c>d", "<Text>\"a&lt;b &amp;&amp; c>d\"</Text>"},
        {"]]>", "<Text>\"]]&gt;\"</Text>"},
        {" lead\r\n", "<Text>\" lead\r\n\"</Text>"},
    };
    for (const Case& c : cases) {
        CNote note;
        note.text = c.value;
        // Searching with the indentation in front and the CR LF behind makes sure that the element
        // fills its whole line.
        EXPECT_NE(toObjectXml(note).find(std::string("  ") + c.element + "\r\n"), std::string::npos) << c.value;
    }
}

TEST_F(CObj2XMLStreamerTest, EveryValueType)
{
    CGolden golden;
    const std::string text = toObjectXml(golden);
    // Float has 9 significant digits and double 17, which is enough to read the same value back.
    // Only the presence of each element is checked, not the order.
    for (const char* element : {"<Long>-2 </Long>", "<ULong>16909060 </ULong>", "<Short>-3 </Short>",
                                "<UShort>65534 </UShort>", "<Bool>1 </Bool>", "<Float>1.50000000e+00 </Float>",
                                "<Double>-2.5000000000000000e-01 </Double>", "<Text>\"ab\"</Text>",
                                "<Bytes>\"AQID\"</Bytes>", "<Child TYPE=\"NULL\"/>"}) {
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    }
    // The bare name is searched, without brackets, so neither an opening nor a closing tag may be
    // there.
    EXPECT_EQ(text.find("Optional"), std::string::npos);
}

TEST_F(CObj2XMLStreamerTest, ContextAndWriterFailure)
{
    std::string text;
    CRefusingWriter<SERI::CStringBufferWriter> writer(text);
    SERI::CObj2XMLStreamer streamer(&writer);
    EXPECT_EQ(streamer.beginObject().getFormat(), 0);
    EXPECT_FALSE(streamer.isOK());
    CNote note;
    // Streaming on a refusing writer must return normally and leave state 2, the number the text
    // reader also ends with when its input runs out.
    streamer.streamComplexType(note);
    EXPECT_EQ(streamer.getState(), 2);
}

using CObj2XMLStreamerDeathTest = CObj2XMLStreamerTest;

// GoogleTest runs suites whose name ends in DeathTest before the others; the alias gives this one
// the same fixture.
TEST_F(CObj2XMLStreamerDeathTest, ValueWriteWithoutWriterIsAFailedCheck)
{
    SERI::CObj2XMLStreamer streamer(nullptr);
    EXPECT_FALSE(streamer.isOK());
    // The empty pattern accepts whatever is printed on the way out. Creating the streamer without
    // a writer and asking isOK work; the write is what ends the process.
    EXPECT_DEATH(streamer.writeLong(1), "");
}
