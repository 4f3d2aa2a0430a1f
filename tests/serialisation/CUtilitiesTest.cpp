/*
 * Checks the static helpers of CUtilities: Base64, splitting and case, copying files below the
 * data root, and the scanning, writing and escaping of the XML dialect. Scanner tests wrap their
 * text in Input and look at both the result and the text left unread, because these helpers are
 * called one after another on the same reader and each has to stop at the right character. Copy
 * tests run on a temporary root with a recording file access, which shows block sizes and can cut
 * reads short.
 */
#include <gtest/gtest.h>

#include <string>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CUtilities.h"
#include "support/FileAccessTesting.h"
#include "support/RecordingFileAccess.h"

using SERI::CUtilities;

namespace {

std::string encode(const std::string& bytes)
{
    // The output starts out filled, so a toBase64() that appended instead of replacing would be
    // caught by each vector, the empty one included.
    std::string out = "junk";
    CUtilities::toBase64(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<int>(bytes.size()), out);
    return out;
}

std::string decode(const std::string& text)
{
    unsigned char* block = nullptr;
    // fromBase64() hands over an array that the caller has to release with delete[], hence the
    // copy into a string first. A negative count would turn into a huge size in the cast below.
    const int n = CUtilities::fromBase64(text, block);
    std::string out(reinterpret_cast<const char*>(block), static_cast<std::size_t>(n));
    delete[] block;
    return out;
}

}  // namespace

TEST(CUtilitiesTest, Base64Vectors)
{
    EXPECT_EQ(encode("abc"), "YWJj");
    EXPECT_EQ(encode("ab"), "YWI=");
    EXPECT_EQ(encode("a"), "YQ==");
    EXPECT_EQ(encode(""), "");
    // A line holds 57 bytes: 19 groups of three give 76 characters, with no line break after a
    // line that is just full. One more byte adds CR LF and a padded group, 76 + 2 + 4 = 82.
    EXPECT_EQ(encode(std::string(57, 'x')).size(), 76u);
    const std::string e58 = encode(std::string(58, 'x'));
    EXPECT_EQ(e58.size(), 82u);
    EXPECT_EQ(e58.substr(76, 2), "\r\n");
}

TEST(CUtilitiesTest, Base64DecodeSkipsForeignCharacters)
{
    EXPECT_EQ(decode("Y W\r\nJ\"j"), "abc");
    EXPECT_EQ(decode("YQ=="), "a");
    EXPECT_EQ(decode("YWI="), "ab");
    EXPECT_EQ(decode(""), "");
    EXPECT_EQ(decode("===="), "") << "more padding than bytes gives nothing, not a negative length";
    std::string all;
    // Covers every byte value, zero included. At 256 bytes the encoded text spans several lines,
    // so decoding also has to skip the line breaks made by the encoder.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(decode(encode(all)), all);
}

TEST(CUtilitiesTest, Base64IntoAByteArrayRefusesMoreThanItsLimit)
{
    // 65534 bytes is the largest content accepted; the same call with 65535 is refused below.
    const std::string fits(65534, 'x');
    BTI::CByteArray array;
    ASSERT_TRUE(CUtilities::fromBase64(encode(fits), array));
    ASSERT_EQ(array.getSize(), 65534);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(array.getConstData()), array.getSize()), fits);

    EXPECT_FALSE(CUtilities::fromBase64(encode(std::string(65535, 'y')), array));
    EXPECT_EQ(array.getSize(), 65534) << "a refused text leaves the array as it was";
    EXPECT_EQ(array.getConstData()[0], 'x');

    // Empty text is valid input and empties the array, unlike a refused text, which leaves it
    // alone.
    EXPECT_TRUE(CUtilities::fromBase64("", array));
    EXPECT_EQ(array.getSize(), 0);
}

TEST(CUtilitiesTest, Base64Value)
{
    // The values follow the standard alphabet: capitals from 0, small letters from 26, digits from
    // 52, so '9' is 52 + 9 = 61. The '-' of the URL variant is not part of it and gives -1.
    EXPECT_EQ(CUtilities::base64Value('-'), -1);
    EXPECT_EQ(CUtilities::base64Value('/'), 63);
    EXPECT_EQ(CUtilities::base64Value('+'), 62);
    EXPECT_EQ(CUtilities::base64Value('A'), 0);
    EXPECT_EQ(CUtilities::base64Value('a'), 26);
    EXPECT_EQ(CUtilities::base64Value('9'), 61);
}

// ---- strings and files

#include <filesystem>
#include <fstream>
#include <vector>

#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

namespace {

// A reader over its own copy of the text.
struct Input {
    // The reader points into the member text, so text has to be declared, and thus constructed,
    // before reader. For the same reason an Input should not be copied or moved: the new reader
    // would still point into the old object.
    explicit Input(std::string s) : text(std::move(s)), reader(text.data(), static_cast<std::int32_t>(text.size())) {}
    // The position is capped at the length of the text, because substr() throws when its start
    // lies beyond the end.
    std::string rest() { return text.substr(static_cast<std::size_t>(std::min<int>(reader.getCurrentPos(), int(text.size())))); }
    std::string text;
    SERI::CStringBufferReader reader;
};

// The list is taken by value, so each call begins with the entries it names and the caller gets
// the outcome back without sharing state between checks.
std::vector<std::string> splitInto(std::vector<std::string> list, const std::string& text, bool& result)
{
    result = CUtilities::split(text, ",", list);
    return list;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(CUtilitiesTest, Split)
{
    bool result = false;
    // An empty piece between two separators is kept, while the one after a trailing separator is
    // dropped: "a," yields just "a".
    EXPECT_EQ(splitInto({}, "a,b,,c", result), (Strings{"a", "b", "", "c"}));
    EXPECT_TRUE(result);
    EXPECT_EQ(splitInto({"x"}, "abc", result), (Strings{"x"}));
    EXPECT_FALSE(result) << "no separator: the list stays as it was";
    // The result tells whether the list holds more than one entry afterwards, not whether a
    // separator was found. "a," gives false for an empty list, but true for one that already holds
    // "x".
    EXPECT_EQ(splitInto({}, "a,", result), (Strings{"a"}));
    EXPECT_FALSE(result);
    EXPECT_EQ(splitInto({"x"}, "a,", result), (Strings{"x", "a"}));
    EXPECT_TRUE(result) << "entries held before count";
}

TEST(CUtilitiesTest, EndsWithIgnoresCase)
{
    EXPECT_TRUE(CUtilities::endsWith("data.XML", "xml"));
    EXPECT_FALSE(CUtilities::endsWith("xmldata.txt", "xml"));
    EXPECT_TRUE(CUtilities::endsWith("v:\\xml\\a.xml", "xml"));
    // A text shorter than the suffix, and a null pointer, answer false instead of being read out
    // of bounds.
    EXPECT_FALSE(CUtilities::endsWith("ml", "xml"));
    EXPECT_FALSE(CUtilities::endsWith(nullptr, "xml"));
    std::string text = "MiXeD";
    CUtilities::toLower(text);
    EXPECT_EQ(text, "mixed");
    CUtilities::toUpper(text);
    EXPECT_EQ(text, "MIXED");
}

class CUtilitiesCopyTest : public testing_support::FileAccessTest {
protected:
    CUtilitiesCopyTest() : FileAccessTest(&testing_support::RecordingFileAccess::make) {}
};

TEST_F(CUtilitiesCopyTest, CopiesEveryBlockBelowTheDataRoot)
{
    using testing_support::readFile;
    std::string content;
    // 3 * 4096 + 17 = 12305 bytes make three full blocks and a short one, so the loop is tested
    // both on full blocks and on its remainder.
    for (int i = 0; i < 3 * 4096 + 17; ++i) content += static_cast<char>(i * 7);
    testing_support::writeFile(root / "source.bin", content);
    testing_support::writeFile(root / "PC_CARD" / "target.bin", "old contents that are longer than nothing");

    EXPECT_TRUE(CUtilities::copyFile("V:\\source.bin", "PC_CARD\\target.bin"));
    EXPECT_EQ(readFile(root / "PC_CARD" / "target.bin"), content);
    // The last block has to carry the 17 bytes that were read, not a full buffer with leftovers
    // from the block before.
    EXPECT_EQ(testing_support::RecordingFileAccess::installed().blocks,
              (std::vector<std::int32_t>{4096, 4096, 4096, 17}));

    // Source and target are the same file here. Emptying the target before the source was read
    // would destroy the content.
    EXPECT_TRUE(CUtilities::copyFile("source.bin", "source.bin"));
    EXPECT_EQ(readFile(root / "source.bin"), content) << "copying onto itself keeps the file";

    testing_support::writeFile(root / "empty.bin", "");
    // A source without bytes is a success, not a read error, and the older content of the target
    // has to disappear.
    EXPECT_TRUE(CUtilities::copyFile("empty.bin", "PC_CARD\\target.bin"));
    EXPECT_EQ(readFile(root / "PC_CARD" / "target.bin"), "");
}

TEST_F(CUtilitiesCopyTest, RefusesMissingFilesAndPathsOutsideTheRoot)
{
    testing_support::writeFile(root / "source.bin", "bytes");
    // This file really exists, so the refusals below are due to its place outside the root and not
    // to a missing source.
    testing_support::writeFile(base / "secret", "outside");
    EXPECT_FALSE(CUtilities::copyFile("missing.bin", "target.bin"));
    EXPECT_FALSE(CUtilities::copyFile("source.bin", "no\\such\\folder\\target.bin"));
    // Leaving the root is refused for the target as well as the source, with either kind of slash,
    // and also when an absolute path of the host is given.
    EXPECT_FALSE(CUtilities::copyFile("source.bin", "..\\stolen.bin"));
    EXPECT_FALSE(CUtilities::copyFile("../secret", "copy.bin"));
    EXPECT_FALSE(CUtilities::copyFile((base / "secret").string(), "copy.bin"));
    // A refused copy must not leave an empty or partial target behind either.
    EXPECT_FALSE(std::filesystem::exists(root / "target.bin"));
    EXPECT_FALSE(std::filesystem::exists(base / "stolen.bin"));
    EXPECT_FALSE(std::filesystem::exists(root / "copy.bin"));
}

TEST_F(CUtilitiesCopyTest, AShortReadLeavesTheTargetAsItWas)
{
    testing_support::writeFile(root / "source.bin", std::string(10000, 's'));
    testing_support::writeFile(root / "target.bin", "the good copy");
    // With a limit of 5000 on a source of 10000 bytes, reading stops within the second block of
    // 4096. By then part of the data has been copied, which is the moment when a target written
    // directly would already be damaged.
    testing_support::RecordingFileAccess::installed().readLimit = 5000;
    EXPECT_FALSE(CUtilities::copyFile("source.bin", "target.bin"));
    EXPECT_EQ(testing_support::readFile(root / "target.bin"), "the good copy");
    EXPECT_EQ(testing_support::namesOf(files().enumerate("*").get()),
              (std::vector<std::string>{"source.bin", "target.bin"}))
        << "no temporary file is left";
}

TEST(CUtilitiesTest, CopyFileWithoutFileAccessAnswersFalse)
{
    // The file access is global, so this relies on other tests having removed theirs. The
    // assertion makes such a leftover visible instead of letting the copy fail for another reason.
    ASSERT_EQ(FSAI::IAbstractFactory::getInstance(), nullptr);
    EXPECT_FALSE(CUtilities::copyFile("a", "b"));
}

// ---- scanning

TEST(CUtilitiesTest, SkipBlanksAndExpect)
{
    Input in(" \t\r\nx y");
    // skipBlanks() returns the first character that is not blank and also consumes it, which is
    // why the next expected text begins behind the 'x'. At the end of the input it returns a zero
    // character.
    EXPECT_EQ(CUtilities::skipBlanks(in.reader), 'x');
    EXPECT_TRUE(CUtilities::expectString(" y", in.reader));
    EXPECT_FALSE(CUtilities::expectChar('z', in.reader)) << "input exhausted";
    EXPECT_EQ(CUtilities::skipBlanks(in.reader), '\0');

    Input mismatch("abd");
    EXPECT_FALSE(CUtilities::expectString("abc", mismatch.reader));
}

TEST(CUtilitiesTest, ReadTokenSplitsAtDelimitersAndBlanks)
{
    Input in("  <Name  ATTR=\"v\"/>-?!x");
    std::vector<std::string> tokens;
    std::string token;
    while (CUtilities::readToken(token, in.reader)) tokens.push_back(token);
    // A blank ends a token and is dropped, while a delimiter ends it and becomes a token of one
    // character. Thus ATTR="v" falls into ATTR, =, ", v and ", and quotes get no special treatment
    // at this level.
    EXPECT_EQ(tokens, (Strings{"<", "Name", "ATTR", "=", "\"", "v", "\"", "/", ">", "-", "?", "!", "x"}))
        << "the last token, ending the input, counts";

    Input blanks("   ");
    EXPECT_FALSE(CUtilities::readToken(token, blanks.reader));
    Input last(">");
    EXPECT_TRUE(CUtilities::readToken(token, last.reader));
    EXPECT_EQ(token, ">");
}

TEST(CUtilitiesTest, ReadTagNameStopsBeforeBlankSlashOrClose)
{
    struct Case {
        const char* input;
        bool result;
        const char* name;
        const char* rest;
    };
    // The character that ends the name stays unread, so the caller can still tell a blank from "/"
    // or ">". If the input ends first the result is false, though the name read so far is kept.
    const Case cases[] = {
        {" Name attr", true, "Name", " attr"},
        {"Name/>", true, "Name", "/>"},
        {"Name>", true, "Name", ">"},
        {"Name", false, "Name", ""},
        {"N", false, "N", ""},
    };
    for (const Case& c : cases) {
        Input in(c.input);
        std::string name;
        EXPECT_EQ(CUtilities::readTagName(name, in.reader), c.result) << c.input;
        EXPECT_EQ(name, c.name) << c.input;
        EXPECT_EQ(in.rest(), c.rest) << c.input;
    }
}

TEST(CUtilitiesTest, QuotedStringsAndAttributeValues)
{
    Input quoted("  \"say \\\"hi\\\" \\\\ ok\" rest");
    std::string s;
    EXPECT_TRUE(CUtilities::readQuotedString(s, quoted.reader));
    EXPECT_EQ(s, "say \"hi\" \\ ok");

    Input open("\"unterminated");
    s.clear();
    EXPECT_FALSE(CUtilities::readQuotedString(s, open.reader));
    // A missing closing quote gives false, but the characters read up to the end remain in the
    // string.
    EXPECT_EQ(s, "unterminated");

    // Either kind of quote may enclose the value, and the other kind is then an ordinary
    // character. The equals sign in front is consumed by the same call.
    Input single(" = 'it\"s' x");
    s.clear();
    EXPECT_TRUE(CUtilities::readAttributeValue(s, single.reader));
    EXPECT_EQ(s, "it\"s");
    // The backslash does not protect the quote behind it, so the value ends there and is a single
    // 'a' with a backslash.
    Input noEscape("\"a\\\"b");
    s.clear();
    CUtilities::readAttributeValue(s, noEscape.reader);
    EXPECT_EQ(s, "a\\") << "no escapes in XML attribute values";
}

TEST(CUtilitiesTest, SkipComment)
{
    // Sets up tracing so that the warnings reach standard output, where captureStdout() picks them
    // up for the comparison.
    testing_support::TraceEnvironment env;
    struct Case {
        const char* input;
        bool skipped;
        const char* rest;
        bool warned;
    };
    // Text that does not start a comment is left unread, so it can be parsed as a tag next. A "--"
    // inside the comment stops the scan: for "<!-- a -- b -->x" the rest is "b -->x", with two
    // warnings. "<!x" also fails, but quietly and with its input used up.
    const Case cases[] = {
        {"  <!-- a <b> c --> <x/>", true, " <x/>", false},
        {"<x/>", false, "<x/>", false},
        {"<!-- end -->", false, "", true},  // nothing follows the comment: broken
        {"<!-- a -- b -->x", false, "b -->x", true},
        {"<!x", false, "", false},
    };
    for (const Case& c : cases) {
        Input in(c.input);
        bool skipped = false;
        const std::string out = testing_support::captureStdout([&] { skipped = CUtilities::skipComment(in.reader); });
        EXPECT_EQ(skipped, c.skipped) << c.input;
        EXPECT_EQ(in.rest(), c.rest) << c.input;
        EXPECT_EQ(out, c.warned ? "SERI/Warning/Default> -- not followed by >\n"
                                  "SERI/Warning/Default> not a valid xml comment!!\n"
                                : "")
            << c.input;
    }
}

TEST(CUtilitiesTest, ReadBeginTag)
{
    using List = CUtilities::CAttributeList;
    struct Case {
        const char* input;
        const char* name;
        bool result;
        List attributes;
        bool empty;
    };
    // Names match regardless of case, but as a whole: "Names" is not "Name". Attribute names are
    // put in capitals, so x and X in one tag are duplicates and the tag is refused, while values
    // such as "7 " keep their blanks. A tag counts as empty if ">" directly follows the slash, not
    // with junk in between.
    const Case cases[] = {
        {"<Name>", "Name", true, {}, false},
        {"<!-- c --> <NAME id=\"7 \"  Version = '2'>", "Name", true, {{"ID", "7 "}, {"VERSION", "2"}}, false},
        {"<Names>", "Name", false, {}, false},
        {"<Other>", "Name", false, {}, false},
        {"<Name x=\"1\"/>", "Name", true, {{"X", "1"}}, true},
        {"<Name x=\"1\" / junk>", "Name", true, {{"X", "1"}}, false},
        {"<Name x \"1\">", "Name", false, {}, false},
        {"<Name x=\"1\" X=\"2\">", "Name", false, {{"X", "1"}}, false},
        {"<Name x=\"1\"", "Name", false, {}, false},
        {"<Name", "Name", false, {}, false},
        {"x<Name>", "Name", true, {}, false},
    };
    for (const Case& c : cases) {
        Input in(c.input);
        // Both outputs start with wrong contents, an old entry and true, so a call that failed to
        // reset them would be noticed.
        List attributes{{"OLD", "entry"}};
        bool empty = true;
        EXPECT_EQ(CUtilities::readBeginTag(c.name, attributes, empty, in.reader), c.result) << c.input;
        // When the call answers false, the two outputs carry no promise and are not compared.
        if (c.result) {
            EXPECT_EQ(attributes, c.attributes) << c.input;
            EXPECT_EQ(empty, c.empty) << c.input;
        }
    }
}

TEST(CUtilitiesTest, ObjectHeaderAndTrailer)
{
    Input script("<?xml version=\"1.0\"?>\r\n<OBJECT><CCmdComposite ID=\"0\"></CCmdComposite></OBJECT>");
    // The result 1 means that prolog and "<OBJECT>" were consumed, 2 that the text begins directly
    // with an element, and 0 that it is neither. In the first two cases reading goes on at the "<"
    // of the element, so the caller can read its begin tag next.
    EXPECT_EQ(CUtilities::readObjectHeader(script.reader), 1);
    EXPECT_EQ(script.rest(), "<CCmdComposite ID=\"0\"></CCmdComposite></OBJECT>");

    Input plain("  <CCmdComposite ID=\"0\">");
    EXPECT_EQ(CUtilities::readObjectHeader(plain.reader), 2);
    EXPECT_EQ(plain.rest(), "<CCmdComposite ID=\"0\">");

    Input badProlog("<?xml ?x");
    EXPECT_EQ(CUtilities::readObjectHeader(badProlog.reader), 0);
    Input noTag("text");
    EXPECT_EQ(CUtilities::readObjectHeader(noTag.reader), 0);

    // Blanks are allowed before the trailer and before its ">", but the name has to be in
    // capitals, and the ">" must be present.
    Input trailer(" \r\n</OBJECT >");
    EXPECT_TRUE(CUtilities::readObjectTrailer(trailer.reader)) << "the final > is the last byte";
    Input lower("</object>");
    EXPECT_FALSE(CUtilities::readObjectTrailer(lower.reader));
    Input cut("</OBJECT");
    EXPECT_FALSE(CUtilities::readObjectTrailer(cut.reader));
}

// ---- writing

TEST(CUtilitiesTest, WritersGiveTheDialectText)
{
    std::string out;
    {
        // The writer is flushed and gone before the string is compared, so nothing can still be
        // pending in it.
        SERI::CStringBufferWriter w(out);
        CUtilities::writeText("<Name", w);
        CUtilities::writeAttribute("ID", 7, w);
        CUtilities::writeText(" ", w);
        CUtilities::writeAttribute("VERSION", -2, w);
        CUtilities::writeStringAttribute("TYPE", "a\"b", w);
        CUtilities::writeText(">", w);
        CUtilities::writeNewLine(w);
        EXPECT_TRUE(CUtilities::writeQuotedString("q\\", w));
        CUtilities::writeEndTag("Name", w);
        w.flush();
    }
    // writeAttribute() brings its own leading blank and puts one behind the number: 7 becomes
    // ID="7 ". The extra blank written in between therefore shows up as two before VERSION.
    // Strings get no such blank, but quotes and backslashes in them are escaped with a backslash.
    EXPECT_EQ(out, "<Name ID=\"7 \"  VERSION=\"-2 \" TYPE=\"a\\\"b\">\r\n\"q\\\\\"</Name>\r\n");
}

// ---- escaped element text

TEST(CUtilitiesTest, EscapedTextRoundTrips)
{
    struct Case {
        std::string value;
        std::string escaped;
    };
    // Leading blanks and tabs become character references, while later ones stay as they are: "\tx
    // y " changes in its first character alone. A carriage return is always escaped and a line
    // feed is not. ">" is escaped just behind "]]", and "&" has to be, or a value such as "&amp;"
    // would come back as "&".
    const Case cases[] = {
        {"plain", "plain"},
        {"a<b&c\"d>", "a&lt;b&amp;c&quot;d>"},
        {"\"quoted\"", "&quot;quoted&quot;"},
        {"  two blanks", "&#32;&#32;two blanks"},
        {"\tx y ", "&#9;x y "},
        {"line\r\nnext", "line&#13;\nnext"},
        {"]]>", "]]&gt;"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CUtilities::escapeText(c.value), c.escaped) << c.value;
        EXPECT_EQ(CUtilities::unescapeText(c.escaped), c.value) << c.value;
    }
}

TEST(CUtilitiesTest, UnescapeKeepsWhatIsNoReference)
{
    EXPECT_EQ(CUtilities::unescapeText("&lt;&gt;&amp;&quot;&apos;"), "<>&\"'");
    // A character reference is turned into UTF-8: 0xE9 needs two bytes, C3 A9. Decimal and
    // hexadecimal forms are both accepted.
    EXPECT_EQ(CUtilities::unescapeText("&#x41;&#66;&#xe9;"), "AB\xC3\xA9");
    // Whatever can't be resolved stays in the text unchanged: unknown names, a missing or
    // malformed number, zero, and 0x110000, which is one above the last Unicode code point.
    EXPECT_EQ(CUtilities::unescapeText("a & b &unknown; &#; &#0; &#x110000; &#12a; &"),
              "a & b &unknown; &#; &#0; &#x110000; &#12a; &");
    EXPECT_EQ(CUtilities::unescapeText("&averyveryverylongname;"), "&averyveryverylongname;");
}
