/*
 * Fixes the XML form written by SERI::CObj2XMLENVStreamer and its behaviour when the writer fails
 * or is absent. Most tests stream an object to a string, strip the surrounding root element and
 * compare the rest line by line. The expected output covers which attributes are left out, how
 * containers and created objects nest, and how text is escaped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CObj2XMLENVStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;

namespace {

class CObj2XMLENVStreamerTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

std::string lines(const std::vector<std::string>& texts)
{
    std::string out;
    // Every line ends in CR LF, the last one included, just as the streamer writes it.
    for (const auto& text : texts) out += text + "\r\n";
    return out;
}

// The text between "<root>" CR LF and "</root>" CR LF.
std::string inner(SERI::IComplexType& object)
{
    const std::string text = toXmlenv(object);
    // "<root>" with its line end has 8 characters and "</root>" with its line end has 9; both are
    // cut off.
    return text.substr(8, text.size() - 8 - 9);
}

// "Text", "Letters" and "Blobs".
class CTexts : public CTestObject {
public:
    const char* getName() const override { return "CTexts"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Text", text);
        SERI::stream(c, "Letters", letters);
        SERI::stream(c, "Blobs", blobs);
    }
    std::string text;
    std::vector<std::string> letters;
    std::vector<BTI::CByteArray> blobs;
};

}  // namespace

TEST_F(CObj2XMLENVStreamerTest, ExampleByteForByte)
{
    CCmdComposite composite;
    fillLmsExample(composite);
    // A created object does not get an element named after its class. The element carries the
    // attribute's name, or "Element" inside a collection, and the class goes into v. Only the
    // outermost object has ID and VERSION.
    EXPECT_EQ(toXmlenv(composite), lines({
                                       "<root>",
                                       "<CCmdComposite ID=\"0\" VERSION=\"0\">",
                                       "<Commands>",
                                       "<Element v=\"CCmdMsg\">",
                                       "<Message v=\"CMsgLMSActivate\">",
                                       "<LenghtMeasurementSystemIsActive>1 </LenghtMeasurementSystemIsActive>",
                                       "</Message>",
                                       "</Element>",
                                       "</Commands>",
                                       "</CCmdComposite>",
                                       "</root>",
                                   }));
}

TEST_F(CObj2XMLENVStreamerTest, HeaderNumbersWithoutBlanks)
{
    CZoo zoo;
    // The largest id that fits the 2 bytes it has in the binary form, next to a negative version,
    // shows that the id is written unsigned and the version signed.
    zoo.id = 65535;
    zoo.version = -5;
    const std::string text = inner(zoo);
    // Only the first line is compared, up to its carriage return. Numbers in XML attributes have
    // no trailing blank, unlike those in elements, such as "<Long>-2 </Long>".
    EXPECT_EQ(text.substr(0, text.find('\r')), "<CZoo ID=\"65535\" VERSION=\"-5\">");
}

TEST_F(CObj2XMLENVStreamerTest, EveryAttributeKind)
{
    CGolden golden;
    golden.items = {new CFixItem(5, "x")};
    golden.map = {{"k", new CFixItem(7, "y")}};
    // Numbers keep their trailing blank and byte arrays their quotes, but texts stand bare. Items
    // of simple values and map pairs are wrapped in "e", and the key shares a line with the
    // opening tag of its pair. Empty lines, which close objects in the plain text form, do not
    // occur.
    EXPECT_EQ(inner(golden), lines({
                                 "<CGolden ID=\"7\" VERSION=\"0\">",
                                 "<Long>-2 </Long>",
                                 "<ULong>16909060 </ULong>",
                                 "<Short>-3 </Short>",
                                 "<UShort>65534 </UShort>",
                                 "<Bool>1 </Bool>",
                                 "<Float>1.50000000e+00 </Float>",
                                 "<Double>-2.5000000000000000e-01 </Double>",
                                 "<Text>ab</Text>",
                                 "<Bytes>\"AQID\"</Bytes>",
                                 "<Values>",  // Optional at its default and the null Child: nothing
                                 "<e>1 </e>",
                                 "<e>2 </e>",
                                 "<e>3 </e>",
                                 "</Values>",
                                 "<Items>",
                                 "<Element v=\"CFixItem\">",
                                 "<A>5 </A>",
                                 "<Tag>x</Tag>",
                                 "</Element>",
                                 "</Items>",
                                 "<Map>",
                                 "<e><Key>k</Key>",
                                 "<Value v=\"CFixItem\">",
                                 "<A>7 </A>",
                                 "<Tag>y</Tag>",
                                 "</Value>",
                                 "</e>",
                                 "</Map>",
                                 "</CGolden>",
                             }));
}

// Escaped so that a standard parser and ours give the text back: markup characters and
// quotes as entities, a carriage return and leading blanks as character references.
TEST_F(CObj2XMLENVStreamerTest, TextsAreEscapedAndByteArraysStandInItems)
{
    CTexts texts;
    // Covers a quote, markup characters and a line end in one text. The blank after the quote
    // stays as it is because it is not leading, and the line feed is written raw while the
    // carriage return becomes a reference.
    texts.text = "\" a<b & c\r\n";
    // An empty text must still produce its element, or the item would be missing when the list is
    // read back.
    texts.letters = {"", " x"};
    texts.blobs.resize(1);
    // An empty array has no block, so it needs its size before bytes can be stored through
    // getData(). The two bytes "ab" become "YWI=" in Base64.
    texts.blobs[0].resize(2);
    texts.blobs[0].getData()[0] = 'a';
    texts.blobs[0].getData()[1] = 'b';
    EXPECT_EQ(inner(texts), lines({
                                "<CTexts ID=\"0\" VERSION=\"0\">",
                                "<Text>&quot; a&lt;b &amp; c&#13;\n</Text>",
                                "<Letters>",
                                "<e></e>",
                                "<e>&#32;x</e>",
                                "</Letters>",
                                "<Blobs>",
                                "<e>\"YWI=\"</e>",
                                "</Blobs>",
                                "</CTexts>",
                            }));
}

TEST_F(CObj2XMLENVStreamerTest, ContextAndWriterFailure)
{
    std::string text;
    CRefusingWriter<SERI::CStringBufferWriter> writer(text);
    SERI::CObj2XMLENVStreamer streamer(&writer);
    SERI::ISerContext& context = streamer.beginObject();
    // The context can be asked for its format before anything else is streamed. hasElement()
    // answers false even for a name that CGolden does use, since a writing streamer has no input
    // to look in.
    EXPECT_EQ(context.getFormat(), 2);
    EXPECT_FALSE(context.hasElement("Long"));
    // Opening the object already failed at the writer. Streaming a whole object afterwards must
    // leave state 2 in place.
    EXPECT_FALSE(streamer.isOK());
    CGolden golden;
    streamer.streamComplexType(golden);
    EXPECT_EQ(streamer.getState(), 2);
}

using CObj2XMLENVStreamerDeathTest = CObj2XMLENVStreamerTest;

TEST_F(CObj2XMLENVStreamerDeathTest, ValueWriteWithoutWriterIsAFailedCheck)
{
    SERI::CObj2XMLENVStreamer streamer(nullptr);
    // Without a writer the streamer can still be built and asked for its state; it is the attempt
    // to write a value that ends the process.
    EXPECT_FALSE(streamer.isOK());
    EXPECT_DEATH(streamer.writeLong(1), "");
}
