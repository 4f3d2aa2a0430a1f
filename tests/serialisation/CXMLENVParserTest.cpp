/*
 * Checks the parser that turns text into an element tree, mostly by comparing a compact picture of
 * the tree and the exact trace lines. Input comes as memory with a length, through a typed reader
 * or through a file reader, and is handled in blocks, so many cases place names, errors and line
 * numbers beyond a block's end. A parse ends with a tree or with null. A stop element ends it
 * early, leaving the rest of the input unread.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/FSAI/CMemoryReader.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/CXMLENVElement.h"
#include "serialisation/SERI/CXMLENVParser.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using SERI::CXMLENVElement;
using SERI::CXMLENVParser;
using testing_support::captureStdout;

namespace {

// A compact picture of a tree: name[attr=value ...]'text'(children).
std::string describe(const CXMLENVElement* e)
{
    // Stands for a failed parse as well as for an input without elements; the trace lines tell the
    // two apart.
    if (e == nullptr) return "none";
    std::string out = e->getName();
    if (!e->getAttributes().empty()) {
        out += '[';
        // The last attribute is recognised by its address, not its value, so that equal attributes
        // would still be separated. This needs getAttributes() to return the same container on
        // each call.
        for (const auto& a : e->getAttributes()) out += a.getName() + "=" + a.getValue() + (&a == &e->getAttributes().back() ? "" : " ");
        out += ']';
    }
    if (!e->getText().empty()) out += "'" + e->getText() + "'";
    if (e->firstChild() != nullptr) {
        out += '(';
        for (const CXMLENVElement* c = e->firstChild(); c != nullptr; c = c->nextSibling()) {
            out += describe(c) + (c->nextSibling() == nullptr ? "" : ",");
        }
        out += ')';
    }
    return out;
}

std::string errorLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines) out += "SERI/Error/Default> " + line + "\n";
    return out;
}

// Expects the failing character, then the context up to and including it. The line number is fixed
// at 1, so this suits one-line inputs and others need their own text.
std::string failedAt(char c, const std::string& context)
{
    return errorLines({std::string("CXMLENVParser::parseChar(): Error at char: ") + c + " in following traceback:", context,
                       "CXMLENVParser: the error is in line 1"});
}

const std::string kParseError = errorLines({"CXMLENVParser::parse(). Error"});
// The input ended inside an element.
const std::string kParseErrorAtTheEnd = errorLines({"CXMLENVParser::parse(). Error", "CXMLENVParser: the error is in line 1"});

class CXMLENVParserTest : public testing::Test {
protected:
    // Parses the text and answers the tree's picture; the trace lines land in lines.
    std::string parse(const std::string& text, const std::string& stop = "")
    {
        // A new parser for each call, so no stop element or source name carries over between
        // cases.
        CXMLENVParser parser;
        if (!stop.empty()) parser.setStopElement(stop);
        std::string tree;
        lines = captureStdout([&] { tree = describe(parser.parse(text.data(), static_cast<std::int32_t>(text.size()))); });
        return tree;
    }

    testing_support::TraceEnvironment env;
    std::string lines;
};

}  // namespace

TEST_F(CXMLENVParserTest, EdgeCases)
{
    // The general parse error line follows only when the fault leaves an element open. A wrong end
    // tag on the top element still completes it, so `<a></b>` gives the tree a and no such line,
    // whereas the same fault inside r gives none.
    struct Case {
        const char* input;
        const char* stop;
        const char* tree;
        std::string lines;
    };
    // Blanks at the start of a text are skipped and those at its end are kept, for each piece
    // between child elements. In the case with b and c the pieces "x", "y " and "w" join to "xy
    // w". With a stop element the tree is returned although r was not closed, and the broken tag
    // behind it is not reached.
    const Case cases[] = {
        {"<a x=\"1\" y='2'>t t</a>", "", "a[x=1 y=2]'t t'", ""},
        {"<a>  12 </a>", "", "a'12 '", ""},
        {"<a>\"x<y\"</a>", "", "a'\"x<y\"'", ""},
        {"<a>x<y</a>", "", "none", failedAt('a', "<a>x<y</a") + kParseError},
        {"<a x = \"1\"/>", "", "a[x=1]", ""},
        {"<a x=\"1\"y=\"2\">", "", "none", failedAt('y', "<a x=\"1\"y") + kParseError},
        {"<a x=1>", "", "none", failedAt('1', "<a x=1") + kParseError},
        {"<?xml version=\"1.0\"?>\r\n<!-- c <b> -->\r\n<a/>", "", "a", ""},
        {"<a></b>", "", "a",
         errorLines({"CXMLENVParser: Begin-End-Tag mismatch. Begin: a End: b"}) + failedAt('>', "<a></b>")},
        {"<r><a></b></r>", "", "none",
         errorLines({"CXMLENVParser: Begin-End-Tag mismatch. Begin: a End: b"}) + failedAt('>', "<r><a></b>") + kParseError},
        {"<a/>\r\n text after", "", "a", ""},
        {"<a/> \"<\"", "", "a", ""},
        {"<a>x \"<\"</a>", "", "none", failedAt('"', "<a>x \"<\"") + kParseError},  // quotes count only at a text's start
        {"<a/><b/>", "", "none",
         errorLines({"CXMLENVParser:: More than one Top-Element"}) + failedAt('b', "<a/><b") + kParseError},
        {"<a/></b>", "", "a", errorLines({"CXMLENVParser: Unbalanced Elements"}) + failedAt('>', "<a/></b>")},
        {"<r><x>1</x><MetaParams><p v='1'/></MetaParams><rest/><bad", "MetaParams", "r(x'1',MetaParams(p[v=1]))", ""},
        {"<r><MetaParams></MetaParams></r>", "Meta", "r(MetaParams)", ""},
        {"<a><b>text", "", "none", kParseErrorAtTheEnd},
        {"", "", "none", ""},
        {"only text", "", "none", ""},
        {"<a>x<b/>y <c>z</c> w</a   >", "", "a'xy w'(b,c'z')", ""},
        {"<a>x <b/> y</a>", "", "a'x y'(b)", ""},
        {"<1>", "", "none", failedAt('1', "<1")},
        {"<a><!---->t</a>", "", "a't'", ""},
        {"<a>\xE9\xFF</a>", "", "a'\xE9\xFF'", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.input, c.stop), c.tree) << c.input;
        EXPECT_EQ(lines, c.lines) << c.input;
    }
}

TEST_F(CXMLENVParserTest, ErrorContextIsAtMost200CharactersOfTheCurrentBlock)
{
    struct Case {
        std::size_t errorAt;  // index of the failing ">" in the input
        std::size_t contextStart;
    };
    // The failing character is the ">" of a mismatching end tag.
    const Case cases[] = {{300, 100}, {50, 0}, {200, 0}, {512 + 300, 512 + 100}, {512 + 50, 512}};
    for (const Case& c : cases) {
        // Three characters open the element and three more precede the final ">", so 6 fewer
        // letters put it exactly at errorAt.
        const std::string input = "<a>" + std::string(c.errorAt - 6, 'x') + "</b>";
        ASSERT_EQ(input[c.errorAt], '>');
        EXPECT_EQ(parse(input), "a'" + std::string(c.errorAt - 6, 'x') + "'");
        EXPECT_EQ(lines, errorLines({"CXMLENVParser: Begin-End-Tag mismatch. Begin: a End: b"}) +
                             failedAt('>', input.substr(c.contextStart, c.errorAt - c.contextStart + 1)))
            << c.errorAt;
    }
}

TEST_F(CXMLENVParserTest, ErrorsNameTheSourceAndLineAndShowOtherBytesEscaped)
{
    // Line 700 lies in the second block; its bad tag holds a control byte and an escape
    // sequence, which must not reach the console as they are.
    std::string input = "<root>\r\n";
    for (int line = 2; line < 700; ++line) input += "\r\n";
    input += "<Bad\x02\x1b[31m>x</Good>\r\n</root>\r\n";
    CXMLENVParser parser;
    parser.setSourceName("ThreadOwnerData.xml");
    lines = captureStdout([&] { EXPECT_EQ(parser.parse(input.data(), static_cast<std::int32_t>(input.size())), nullptr); });
    // The escape byte must be absent as such; the checks below look for its written form \x1B, and
    // for line breaks shown as \r\n.
    EXPECT_EQ(lines.find('\x1b'), std::string::npos) << lines;
    EXPECT_NE(lines.find("Begin-End-Tag mismatch. Begin: Bad\\x02\\x1B[31m End: Good\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\\r\\n<Bad\\x02\\x1B[31m>x</Good>\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("CXMLENVParser: the error is in ThreadOwnerData.xml, line 700\n"), std::string::npos) << lines;

    // Cut short on line 3 of a file that ends there.
    const std::string cut = "<root>\n<a>\n<b>";
    lines = captureStdout([&] { parser.parse(cut.data(), static_cast<std::int32_t>(cut.size())); });
    EXPECT_NE(lines.find("CXMLENVParser::parse(). Error\nSERI/Error/Default> CXMLENVParser: the error is in "
                         "ThreadOwnerData.xml, line 3\n"),
              std::string::npos)
        << lines;
}

TEST_F(CXMLENVParserTest, FinalCloseAsLastByteAndTextsLongerThanABlock)
{
    // Text, name and value are each longer than a block, so each has to be put together from
    // several. The input ends with the final ">", and nothing behind it is needed to complete the
    // element.
    const std::string text(5000, 'q');
    const std::string name(700, 'n');
    const std::string value(1300, 'v');
    const std::string input = "<" + name + " k=\"" + value + "\">" + text + "</" + name + ">";
    CXMLENVParser parser;
    const CXMLENVElement* top = parser.parse(input.data(), static_cast<std::int32_t>(input.size()));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getName(), name);
    EXPECT_EQ(top->getText(), text);
    ASSERT_EQ(top->getAttributes().size(), 1u);
    EXPECT_EQ(top->getAttributes()[0].getValue(), value);
}

TEST_F(CXMLENVParserTest, TypedReaderFormAndReuseOfTheParser)
{
    const std::string first = "<root>\r\n<CCmdComposite ID=\"0\" VERSION=\"0\">\r\n<Commands>\r\n"
                              "<Element v=\"CCmdMsg\">\r\n</Element>\r\n</Commands>\r\n</CCmdComposite>\r\n</root>";
    SERI::CStringBufferReader reader(first.data(), static_cast<std::int32_t>(first.size()));
    CXMLENVParser parser;
    EXPECT_EQ(describe(parser.parse(reader)),
              "root(CCmdComposite[ID=0 VERSION=0](Commands(Element[v=CCmdMsg])))");
    const std::string second = "<OBJECT><x>1</x></OBJECT>";
    EXPECT_EQ(describe(parser.parse(second.data(), static_cast<std::int32_t>(second.size()))), "OBJECT(x'1')");
    lines = captureStdout([&] { EXPECT_EQ(parser.parse("<a>", 3), nullptr); });
    EXPECT_EQ(lines, kParseErrorAtTheEnd);
    // The length decides, not the characters: with 0 nothing is read although the text holds a
    // complete element.
    EXPECT_EQ(parser.parse("<a/>", 0), nullptr);
}

TEST_F(CXMLENVParserTest, FileReaderFormReadsBlocksUntilTheFileEnds)
{
    // A head of a catalogue file longer than several blocks, up to its stop element.
    std::string text = "<?xml version=\"1.0\"?>\r\n<Catalog>\r\n<MetaParams>";
    for (int i = 0; i < 300; ++i) text += "<P" + std::to_string(i) + ">" + std::to_string(i) + "</P" + std::to_string(i) + ">";
    // Objects stays open on purpose. A tree can result only if reading ends at MetaParams.
    text += "</MetaParams>\r\n<Objects>never complete";
    // Keeps the test meaningful if the block size grows: the input must really span several
    // blocks.
    ASSERT_GT(text.size(), 4u * CXMLENVParser::kBlockSize);
    CXMLENVParser parser;
    parser.setStopElement("MetaParams");
    const CXMLENVElement* top = parser.parse(MMU::CRcPtr<FSAI::IReader>(new FSAI::CMemoryReader(text)));
    ASSERT_NE(top, nullptr);
    const CXMLENVElement* meta = top->firstChild();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->childCount(), 300u);
    EXPECT_EQ(parser.parse(MMU::CRcPtr<FSAI::IReader>()), nullptr) << "no file";
}

TEST_F(CXMLENVParserTest, DeepNestingFailsCleanly)
{
    // Begin and end tags balance, so the depth is the only reason for the failure.
    constexpr int kLevels = 100000;
    std::string deep;
    for (int i = 0; i < kLevels; ++i) deep += "<a>";
    for (int i = 0; i < kLevels; ++i) deep += "</a>";
    EXPECT_EQ(parse(deep), "none");
    EXPECT_NE(lines.find("CXMLENVParser: Elements nested deeper than 1000 levels"), std::string::npos) << lines;
    EXPECT_NE(lines.find("CXMLENVParser::parse(). Error"), std::string::npos);

    std::string allowed;
    // Fills the limit exactly, so the b inside is level 1001 and is refused.
    for (std::size_t i = 0; i < CXMLENVParser::kMaxDepth; ++i) allowed += "<a>";
    allowed += "<b/>";
    for (std::size_t i = 0; i < CXMLENVParser::kMaxDepth; ++i) allowed += "</a>";
    EXPECT_EQ(parse(allowed), "none") << "the b inside the deepest a is one level too many";
    // Without the b the deepest element lies exactly at the limit, which is still accepted.
    allowed.replace(allowed.find("<b/>"), 4, "");
    CXMLENVParser parser;
    CXMLENVElement* top = parser.parse(allowed.data(), static_cast<std::int32_t>(allowed.size()));
    ASSERT_NE(top, nullptr);
    // Walks down through all levels of the deepest permitted tree before answering null.
    EXPECT_EQ(top->findChild("missing", false), nullptr);
}

TEST_F(CXMLENVParserTest, EscapedTextSurvivesTheParser)
{
    // Values that the parser would otherwise change or misread: markup, a quote at the start and
    // leading blanks or line breaks. Escaping must hide them from the parser, and unescaping is
    // applied to the text it returns.
    for (const std::string value : {"a<b&c\"d", "\"quoted\"", "  lead and trail  ", "\r\nx", "]]>"}) {
        const std::string input = "<root><s>" + SERI::CUtilities::escapeText(value) + "</s></root>";
        CXMLENVParser parser;
        CXMLENVElement* top = parser.parse(input.data(), static_cast<std::int32_t>(input.size()));
        ASSERT_NE(top, nullptr) << value;
        EXPECT_EQ(SERI::CUtilities::unescapeText(top->findChild("s", true)->getText()), value);
    }
}

TEST_F(CXMLENVParserTest, ElementsKnowTheLineOfTheirBeginTagAlsoAcrossBlocks)
{
    // The third element begins after the first input block.
    const std::string text = "<root>\r\n  <a>1</a>\n" + std::string(CXMLENVParser::kBlockSize, ' ') + "\n\n<b\nx=\"1\"/></root>";
    CXMLENVParser parser;
    const CXMLENVElement* top = parser.parse(text.data(), static_cast<std::int32_t>(text.size()));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getLine(), 1);
    EXPECT_EQ(top->firstChild()->getLine(), 2);
    EXPECT_EQ(top->firstChild()->nextSibling()->getLine(), 5);
    EXPECT_EQ(parser.getLine(), 6);
}

TEST_F(CXMLENVParserTest, AFailedParseTellsTheLineOfTheError)
{
    const std::string text = "<root>\n<a>\n</b>\n</root>\n";
    CXMLENVParser parser;
    lines = captureStdout([&] { EXPECT_EQ(parser.parse(text.data(), static_cast<std::int32_t>(text.size())), nullptr); });
    EXPECT_EQ(parser.getLine(), 3);
}
