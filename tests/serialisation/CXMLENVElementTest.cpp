/*
 * Checks how a parsed element tree is searched and shown: by name in any letter case, through
 * direct children before deeper ones, and with a mark that keeps a taken element from being found
 * again. The same rules are tested on small trees and on one with forty children. The remaining
 * tests cover attributes, counting children, splitting a text into child elements and the trace
 * dump.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "serialisation/SERI/CXMLENVElement.h"
#include "serialisation/SERI/CXMLENVParser.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using SERI::CXMLENVElement;
using SERI::CXMLENVParser;

namespace {

// Returns the top of the tree, or null if the parse failed. The tests keep the parser alive while
// they use the tree and leave the old tree alone after the next parse.
CXMLENVElement* parse(CXMLENVParser& parser, const std::string& text)
{
    return parser.parse(text.data(), static_cast<std::int32_t>(text.size()));
}

}  // namespace

TEST(CXMLENVElementTest, FindChildTakesDirectChildrenFirstThenDepthFirst)
{
    CXMLENVParser parser;
    CXMLENVElement* a = parse(parser, "<a><x><b>inner</b></x><b>direct</b></a>");
    ASSERT_NE(a, nullptr);
    // With false the element is only looked at; with true it is marked as used, and later searches
    // pass over it.
    CXMLENVElement* b = a->findChild("B", false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getText(), "direct");
    EXPECT_FALSE(b->isUsed()) << "looking without taking";
    EXPECT_EQ(a->findChild("b", true), b);
    EXPECT_TRUE(b->isUsed());
    CXMLENVElement* inner = a->findChild("b", true);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getText(), "inner");
    EXPECT_EQ(a->findChild("b", true), nullptr);
    // The name has to match as a whole, so bb does not find b.
    EXPECT_EQ(a->findChild("bb", true), nullptr);
}

TEST(CXMLENVElementTest, UsedElementsHideTheirSubtree)
{
    CXMLENVParser parser;
    CXMLENVElement* a = parse(parser, "<a><x><y><v>1</v></y></x><z><v>2</v></z></a>");
    ASSERT_NE(a, nullptr);
    // Taking x hides everything below it, so the next search skips the v holding 1 and finds the
    // one in z.
    a->findChild("x", true);
    CXMLENVElement* v = a->findChild("v", true);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getText(), "2");
}

TEST(CXMLENVElementTest, AttributesCountsAndSplitText)
{
    CXMLENVParser parser;
    CXMLENVElement* a = parse(parser, "<a TYPE=\"CMsg\" alias='speed'><Key/><Value/><Key/><Value/><e/></a>");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->findAttribute("type"), nullptr);
    EXPECT_EQ(a->findAttribute("type")->getValue(), "CMsg");
    EXPECT_EQ(a->findAttribute("ALIAS")->getValue(), "speed");
    EXPECT_EQ(a->findAttribute("v"), nullptr);
    // Counting adds to what the map already holds: Key starts at 1 and the two children bring it
    // to 3.
    std::map<std::string, std::int32_t> counts{{"Key", 1}};
    a->countChildrenByName(counts);
    EXPECT_EQ(counts, (std::map<std::string, std::int32_t>{{"Key", 3}, {"Value", 2}, {"e", 1}}));
    EXPECT_EQ(a->childCount(), 5);
    EXPECT_EQ(a->splitText(), 0) << "an element with children keeps them";

    CXMLENVElement* values = parse(parser, "<Values SIZE=\"3 \">1 2  3\r\n</Values>");
    ASSERT_NE(values, nullptr);
    // Runs of blanks and line breaks separate the pieces, so the double blank makes no empty
    // element. Each piece becomes a child named e.
    EXPECT_EQ(values->splitText(), 3);
    ASSERT_EQ(values->childCount(), 3);
    int i = 0;
    for (const CXMLENVElement* e = values->firstChild(); e != nullptr; e = e->nextSibling()) {
        EXPECT_EQ(e->getName(), "e");
        EXPECT_EQ(e->getText(), std::to_string(++i));
    }
    EXPECT_EQ(i, 3);
    CXMLENVElement* empty = parse(parser, "<Values></Values>");
    EXPECT_EQ(empty->splitText(), 0);
}

TEST(CXMLENVElementTest, DumpTreeWritesOneWarningLinePerElement)
{
    testing_support::TraceEnvironment env;
    CXMLENVParser parser;
    CXMLENVElement* top = parse(parser, "<r a=\"1\"><e>x</e><n/><m><k/></m></r>");
    ASSERT_NE(top, nullptr);
    const std::string out = testing_support::captureStdout([&] { top->dumpTree(); });
    // An element with neither text nor children is written as one closed tag. Text stays on the
    // line of its tags, while children get lines of their own, followed by the end tag.
    EXPECT_EQ(out,
              "SERI/Warning/Default> <r a=\"1\" >\n"
              "SERI/Warning/Default> <e >x</e>\n"
              "SERI/Warning/Default> <n />\n"
              "SERI/Warning/Default> <m >\n"
              "SERI/Warning/Default> <k />\n"
              "SERI/Warning/Default> </m>\n"
              "SERI/Warning/Default> </r>\n");
}

// Large elements look their children up through a name index; the answers stay those of
// the plain walk: document order, any letter case, direct children before deeper ones.
TEST(CXMLENVElementTest, LargeElementsAnswerInDocumentOrder)
{
    std::string text = "<top>";
    for (int i = 0; i < 40; ++i) {
        // Even numbers give a direct a, odd ones an a inside an X, so there are twenty of each.
        text += i % 2 == 0 ? "<a>" + std::to_string(i) + "</a>" : "<X><a>inner" + std::to_string(i) + "</a><B/></X>";
    }
    text += "</top>";
    CXMLENVParser parser;
    CXMLENVElement* top = parse(parser, text);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->childCount(), 40);
    EXPECT_EQ(top->findChild("A", false)->getText(), "0");
    std::vector<std::string> order;
    while (CXMLENVElement* a = top->findChild("A", true)) order.push_back(a->getText());
    ASSERT_EQ(order.size(), 40u);
    EXPECT_EQ(order[0], "0");
    // The direct ones come first: index 19 is the twentieth even number, 38. Index 20 then starts
    // the inner ones at inner1.
    EXPECT_EQ(order[19], "38");
    EXPECT_EQ(order[20], "inner1");
    EXPECT_EQ(order[39], "inner39");
    int bs = 0;
    while (top->findChild("b", true) != nullptr) ++bs;
    EXPECT_EQ(bs, 20);
    // Taking all children of an X does not mark the X itself, and firstChild() still returns a
    // used child.
    EXPECT_EQ(top->findChild("x", true)->firstChild()->getText(), "inner1");
}
