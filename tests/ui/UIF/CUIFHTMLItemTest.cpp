// The HTML item base (attributes, numbers, the width rule, hit tests, the dispatcher) and the
// page parser: the trees of fixture pages, entities, images and image maps, and pages from
// outside that are deep, unclosed or large.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "ui/UIF/CUIFHTMLItem.h"
#include "platform/peg/PegScreen.h"
#include "ui/UIF/CUIFHTMLPanelItems.h"
#include "ui/UIF/IUIFFontProvider.h"

namespace {

using UIF::CUIFHTMLItem;
using Items = UIF::CUIFHTMLPanelItems;

// An item with attributes and a fixed size of its own that records the width it was given.
class Box : public CUIFHTMLItem {
public:
    // A size of 0 by 0 means the box has no size of its own and takes what the base layout works
    // out from its children. If either number is nonzero, both are applied.
    explicit Box(std::string attributes = {}, std::int32_t w = 0, std::int32_t h = 0)
        : m_attributes(std::move(attributes)), m_w(w), m_h(h)
    {
    }
    CUIFHTMLItem* clone() const override { return new Box; }
    // Zero means the text is refused, so a Box never takes part in parsing; the tests build its
    // trees by hand.
    std::int32_t parse(const char*, std::int32_t) override { return 0; }
    const char* getAttributes() const override { return m_attributes.c_str(); }
    PegPoint layout(PegPoint position, std::int32_t maxWidth) override
    {
        // This is the width the parent passed down, noted before the box's own width attribute can
        // narrow it. The width tests therefore read it from a child, not from the item that
        // carries the attribute.
        given = maxWidth;
        if (m_w != 0 || m_h != 0) {
            setWidth(m_w);
            setHeight(m_h);
        }
        // The base layout runs for sized boxes too, after their size is set, because it also
        // places the item and its children.
        const PegPoint next = CUIFHTMLItem::layout(position, maxWidth);
        // A sized box moves the flow right by its own width and stays on the line: placed at x 0
        // with width 30, it makes the next sibling start at x 30. The cast is needed because
        // braces do not allow narrowing to the 16-bit coordinates.
        return m_w != 0 ? PegPoint{std::int16_t(position.x + m_w), position.y} : next;
    }
    // Stays -1 until the first layout, which tells a box that was never laid out from one that was
    // given width 0.
    std::int32_t given = -1;

private:
    std::string m_attributes;
    std::int32_t m_w;
    std::int32_t m_h;
};

// Accepts text starting with its letter, taking `take` characters.
class Letter : public CUIFHTMLItem {
public:
    Letter(char letter, std::int32_t take) : m_letter(letter), m_take(take) {}
    // The copy keeps both letter and count, so it accepts the same text as its prototype.
    CUIFHTMLItem* clone() const override { return new Letter(m_letter, m_take); }
    // The result is the number of characters taken, and 0 refuses the text. The first character is
    // read without a check, so the text must not be null; an empty one is refused because its
    // terminator matches no letter used here.
    std::int32_t parse(const char* text, std::int32_t) override { return *text == m_letter ? m_take : 0; }
    char m_letter;
    std::int32_t m_take;
};

// Writes a tree as one line: texts in quotes, elements as tag, attributes in brackets and children
// in parentheses. A body holding a p with a width and the text x becomes body(p[ width=50] "x").
// An item that is neither text nor element prints as "?", so an unexpected type shows up in the
// comparison.
std::string dump(const CUIFHTMLItem* item)
{
    if (item == nullptr) return "null";
    if (const auto* text = dynamic_cast<const Items::CItemText*>(item)) return "\"" + text->getText() + "\"";
    const auto* element = dynamic_cast<const Items::CItemDefault*>(item);
    std::string out = element != nullptr ? element->getTag() : "?";
    // Attributes are printed exactly as stored, including the blank after the tag name, which is
    // why the expected trees read "p[ width=50]".
    if (element != nullptr && *element->getAttributes() != '\0') out += std::string("[") + element->getAttributes() + "]";
    if (!item->children().empty()) {
        out += "(";
        for (std::size_t i = 0; i < item->children().size(); ++i) out += (i ? " " : "") + dump(item->children()[i]);
        out += ")";
    }
    return out;
}

// Owns the root only for the length of the call; the returned string is independent of the tree. A
// page without a root gives "null".
std::string parsed(const std::string& page)
{
    std::unique_ptr<CUIFHTMLItem> root(Items::parsePage(page));
    return dump(root.get());
}

// The name is searched as plain text, not as a whole word: in " border=1 bgwidth=20 width=50" the
// first "width" is the tail of bgwidth, so the result is 20. Blanks around the equals sign are
// skipped, but a blank ends the value even inside quotes, so "a b" gives a. A missing name and a
// missing value both give an empty string.
TEST(CUIFHTMLItemTest, AttributesAreTheFirstOccurrenceOfTheNameUpToABlankOrQuote)
{
    struct Case {
        const char* attributes;
        const char* name;
        const char* value;
    };
    for (const Case& c : {Case{" width=50", "width", "50"}, Case{" width = \"50\" x=1", "width", "50"},
                          Case{" width='50%'", "width", "50%"}, Case{" width=\"a b\"", "width", "a"},
                          Case{" border=1 bgwidth=20 width=50", "width", "20"}, Case{" width", "width", ""},
                          Case{" width=", "width", ""}, Case{" height=3", "width", ""}, Case{"", "width", ""}}) {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(CUIFHTMLItem::getAttribute(c.attributes, c.name), c.value);
    }
    EXPECT_EQ(CUIFHTMLItem::getAttribute(nullptr, "width"), "");

    // Numbers are read from the front and the rest is ignored, so "12ab" is 12, while text without
    // a leading number is refused.
    std::int32_t value = 0;
    EXPECT_TRUE(CUIFHTMLItem::parseLong("12ab", value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(CUIFHTMLItem::parseLong(" -7", value));
    EXPECT_EQ(value, -7);
    EXPECT_FALSE(CUIFHTMLItem::parseLong("ab", value));
    EXPECT_FALSE(CUIFHTMLItem::parseLong("", value));
    // A number too large for 32 bits is still accepted and is held at the largest value instead of
    // wrapping round.
    EXPECT_TRUE(CUIFHTMLItem::parseLong("99999999999", value));
    EXPECT_EQ(value, 2147483647);

    // Four blanks fill indexes 0 to 3, the name 4 to 7, and the blank at 8 ends it. When no
    // delimiter follows, the result is null and not the end of the text, so callers must check it.
    const char text[] = " \t\r\nname attr>";
    EXPECT_EQ(CUIFHTMLItem::skipWhiteSpace(text), text + 4);
    EXPECT_EQ(CUIFHTMLItem::skipToDelimiter(text + 4), text + 8);
    EXPECT_EQ(CUIFHTMLItem::skipToDelimiter("name"), nullptr);
}

// The limit is read from the grandchild, after both the ancestor's and the item's width have had
// their effect on the 1000 offered to the root.
TEST(CUIFHTMLItemTest, WidthsLimitTheChildrenAlsoAsAPercentageOfAnAncestor)
{
    struct Case {
        const char* ancestor;
        const char* item;
        std::int32_t limit;
    };
    // Half of 400 is 200. The percent sign of an ancestor is not looked at, so 60% counts as 60
    // and half of it is 30. Without a usable number above, as with no width or "x", a percentage
    // leaves the full 1000, and 5000 is cut to the 1000 available.
    for (const Case& c : {Case{" width=400", " width=50%", 200}, Case{"", " width=50%", 1000},
                          Case{" width=60%", " width=50%", 30}, Case{"", " width=300", 300}, Case{"", " width=5000", 1000},
                          Case{" width=x", " width=50%", 1000}}) {
        SCOPED_TRACE(std::string(c.ancestor) + " /" + c.item);
        Box root(c.ancestor);
        auto* item = new Box(c.item);
        auto* child = new Box;
        root.addChild(item);
        item->addChild(child);
        root.layout(PegPoint{}, 1000);
        EXPECT_EQ(child->given, c.limit);
    }
}

// Positions are relative to the parent. The boxes stand side by side at x 0 and 30, so the root is
// 30 + 20 = 50 wide and as high as the taller one, 15. Starting at (5, 7), the flow goes on at x
// 55 on the same line, and b lies at 5 + 30 = 35 on the page.
TEST(CUIFHTMLItemTest, LayoutFlowsTheChildrenAndHitTestsFindTheDeepestItem)
{
    Box root;
    auto* a = new Box({}, 30, 10);
    auto* b = new Box({}, 20, 15);
    root.addChild(a);
    root.addChild(b);
    const PegPoint next = root.layout(PegPoint{5, 7}, 100);
    EXPECT_EQ(b->getPosition(), (PegPoint{30, 0}));
    EXPECT_EQ(root.getWidth(), 50);
    EXPECT_EQ(root.getHeight(), 15);
    EXPECT_EQ(next, (PegPoint{55, 7}));
    EXPECT_EQ(b->getAbsolutePosition(), (PegPoint{35, 7}));

    // Hit points are given in the root's outer coordinates, so its origin (5, 7) is added to each.
    // The left and top edges belong to an item, the right edge does not.
    EXPECT_EQ(root.hitTest(PegPoint{5 + 31, 7 + 1}), b);
    EXPECT_EQ(root.hitTest(PegPoint{5 + 10, 7 + 12}), &root) << "below a, beside b";
    EXPECT_EQ(root.hitTest(PegPoint{5 + 50, 7}), nullptr) << "x = width is outside";
    EXPECT_EQ(root.hitTest(PegPoint{4, 7}), nullptr);
}

TEST(CUIFHTMLItemTest, TheFirstPrototypeThatAcceptsWins)
{
    // The prototype list is static and shared by the whole test program, so it is emptied before
    // the test and again at the end; a leftover Letter would be offered the text of later tests.
    CUIFHTMLItem::clearPrototypes();
    // The length goes in and out: it stays 5 when nobody accepts the text and becomes the number
    // of characters taken on success.
    std::int32_t length = 5;
    EXPECT_EQ(CUIFHTMLItem::parseItem("abc", length), nullptr);
    EXPECT_EQ(length, 5);
    CUIFHTMLItem::registerPrototype(new Letter('x', 1));
    CUIFHTMLItem::registerPrototype(new Letter('a', 2));
    CUIFHTMLItem::registerPrototype(new Letter('a', 3));
    std::unique_ptr<CUIFHTMLItem> item(CUIFHTMLItem::parseItem("abc", length));
    ASSERT_NE(item, nullptr);
    // The x prototype refuses the text and both a prototypes would accept it. A length of 2 shows
    // that the earlier one won, since the later one takes 3.
    EXPECT_EQ(length, 2);
    CUIFHTMLItem::clearPrototypes();
}

// Only one root is read, so whatever follows a leading text, doctype or comment is dropped. An
// unclosed li takes in what follows, which nests the second li in the first, while an unclosed p
// stays a leaf beside its text. An end tag without a start becomes a leaf of its own, here /p.
TEST(CUIFHTMLItemTest, PagesParseToTheirTrees)
{
    struct Case {
        const char* page;
        const char* tree;
    };
    // Tags keep their spelling, so BR and br/ appear as written. Known entities are replaced, with
    // the euro as the single byte 0x80, while numeric and unknown ones stay as text. A tab inside
    // a tag, or a tag name of 20 letters, ends the parse of the enclosing element, and its later
    // siblings are lost. The first > closes a tag even inside quotes.
    for (const Case& c : {
             Case{"<body>Hello<br>World</body>", "body(\"Hello\" br \"World\")"},
             Case{"  \n<body>x</body>", "body(\"x\")"},
             Case{"just text<p>", "\"just text\""},
             Case{"<body><ul><li>a</li><li>b</li></ul></body>", "body(ul(li(\"a\") li(\"b\")))"},
             Case{"<ul><li>a<li>b</ul>", "ul(li(\"a\" li(\"b\")))"},
             Case{"<body>a<BR>b</body>", "body(\"a\" BR \"b\")"},
             Case{"<body>a<br/>b<br />c</body>", "body(\"a\" br/ \"b\" br[ /] \"c\")"},
             Case{"<body>a &amp; b &#38; c&bogus; &euro;</body>", "body(\"a & b &#38; c&bogus; \x80\")"},
             Case{"<body><p width=50>x</body>", "body(p[ width=50] \"x\")"},
             Case{"<body><b>x</b></p>y</body>", "body(b(\"x\") /p \"y\")"},
             Case{"<body><font color=red><b>x</b></font></body>", "body(font[ color=red](b(\"x\")))"},
             Case{"<!DOCTYPE html><html>x</html>", "!DOCTYPE[ html]"},
             Case{"<! comment ><body>x</body>", "![ comment ]"},
             Case{"<body>a<b\tc>x</b>y</body>", "body(\"a\")"},
             Case{"<body><abcdefghijklmnopqrst>x</abcdefghijklmnopqrst>y</body>", "body"},
             Case{"<body>a<b c=\"x>y\">z</b></body>", "body(\"a\" b[ c=\"x](\"y\">z\"))"},
         }) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(parsed(c.page), c.tree);
    }
}

// A bitmap name is the last part of the path without its extension, behind "language::". The dot
// in x.y/plain belongs to the directory and cuts nothing.
TEST(CUIFHTMLItemTest, ImagesNameTheirBitmapsAndAreasAndMapsFindTheirPlaces)
{
    std::unique_ptr<CUIFHTMLItem> root(Items::parsePage(
        "<body><map name=m><area shape=rect coords=10,20,60,40 href=w1></map>"
        "<img src=pictures/foot.png usemap=#m><img src=x.y/plain></body>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->children().size(), 3u);
    auto* map = dynamic_cast<Items::CItemMap*>(root->children()[0]);
    auto* image = dynamic_cast<Items::CItemImg*>(root->children()[1]);
    auto* plain = dynamic_cast<Items::CItemImg*>(root->children()[2]);
    ASSERT_TRUE(map && image && plain);
    // The map comes before its image in the page, so the two can be joined only once the image has
    // been read.
    EXPECT_EQ(map->getImage(), image);
    ASSERT_NE(image->getBitmap(), nullptr);
    EXPECT_EQ(image->getBitmap()->getName(), "language::foot");
    EXPECT_EQ(plain->getBitmap()->getName(), "language::plain");
    const CUIFHTMLItem* area = map->children().at(0);
    // The coordinates are left, top, right and bottom, so the size is 60 - 10 = 50 by 40 - 20 =
    // 20. It is known without a layout.
    EXPECT_EQ(area->getPosition(), (PegPoint{10, 20}));
    EXPECT_EQ(area->getWidth(), 50);
    EXPECT_EQ(area->getHeight(), 20);
    // Colour names are matched with their case; an unknown name gives the fallback passed in.
    EXPECT_EQ(Items::colorOf("red", WHITE), RED);
    EXPECT_EQ(Items::colorOf("Red", WHITE), WHITE);
}

// The place and size of every item of the laid-out page, in page order: "x,y wxh".
std::vector<std::string> places(const std::string& page, std::int32_t width = 480)
{
    std::unique_ptr<CUIFHTMLItem> root(Items::parsePage(page));
    std::vector<std::string> out;
    if (root == nullptr) return out;
    root->layout(PegPoint{}, width);
    std::vector<std::string> first;
    // A std::function, because a plain lambda cannot call itself by name. Each item is written
    // before its children, and positions stay relative to the parent, so a text inside a list item
    // reads 0,0.
    std::function<void(const CUIFHTMLItem&)> walk = [&](const CUIFHTMLItem& item) {
        out.push_back(std::to_string(item.getPosition().x) + "," + std::to_string(item.getPosition().y) + " " +
                      std::to_string(item.getWidth()) + "x" + std::to_string(item.getHeight()));
        for (const CUIFHTMLItem* child : item) walk(*child);
    };
    walk(*root);
    // A second layout gives the same places.
    first = std::exchange(out, {});
    // Catches sizes or positions that add up from one layout to the next. The list was emptied by
    // the exchange, so it holds only the second pass.
    root->layout(PegPoint{}, width);
    walk(*root);
    EXPECT_EQ(out, first) << page;
    return out;
}

// Must use the same format as places(), since the two are compared as strings.
std::string place(int x, int y, int w, int h)
{
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

TEST(CUIFHTMLItemTest, LinesParagraphsListsAndRowsArePlacedBelowWhatTheParentHolds)
{
    // Expected places are computed from the font that unstyled text uses, so they follow its
    // metrics instead of fixed pixel numbers.
    const PegFont* font = UIF::IUIFFontProvider::getFont(4);
    const int h = PegScreen::TextHeight("a", font);
    const auto w = [&](const char* text) { return int(PegScreen::TextWidth(text, font)); };
    const int indent = w("ooooo");
    struct Case {
        std::string page;
        std::vector<std::string> places;
    };
    // A br has no size but sits at the start of the next line. A paragraph leaves 10 pixels above
    // and 10 below: after one line it starts at h + 10, its own height is h + 10, and the next
    // text starts at 2h + 20. List items are wider than their text by the indent. Cells of a row
    // stand side by side, so their widths add up and the higher one sets the row.
    for (const Case& c : std::vector<Case>{
             {"<body>Hello<br>World</body>",
              {place(0, 0, std::max(w("Hello"), w("World")), 2 * h), place(0, 0, w("Hello"), h), place(0, h, 0, 0),
               place(0, h, w("World"), h)}},
             {"<body>a<p>b</p>c</body>",
              {place(0, 0, std::max({w("a"), w("b"), w("c")}), 2 * h + 20 + h), place(0, 0, w("a"), h),
               place(0, h + 10, w("b"), h + 10), place(0, 0, w("b"), h), place(0, 2 * h + 20, w("c"), h)}},
             {"<body><ul><li>a</li><li>b</li></ul></body>",
              {place(0, 0, indent + std::max(w("a"), w("b")), 2 * h), place(0, 0, indent + std::max(w("a"), w("b")), 2 * h),
               place(0, 0, indent + w("a"), h), place(0, 0, w("a"), h), place(0, h, indent + w("b"), h),
               place(0, 0, w("b"), h)}},
             {"<body>x<table><tr><td>ab</td><td><b>c</b></td></tr></table></body>",
              {place(0, 0, std::max(w("x"), w("ab") + int(PegScreen::TextWidth("c", UIF::IUIFFontProvider::getFont(5)))),
                     h + std::max(h, PegScreen::TextHeight("c", UIF::IUIFFontProvider::getFont(5)))),
               place(0, 0, w("x"), h)}},
         }) {
        SCOPED_TRACE(c.page);
        const std::vector<std::string> got = places(c.page);
        // The table case lists only the first places, so just that many are compared. The check
        // must stop the test here, because a shorter result would put the end iterator out of
        // range.
        ASSERT_GE(got.size(), c.places.size());
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + c.places.size()), c.places);
    }
    // A root p or br lays out nothing.
    EXPECT_EQ(places("<p>x</p>"), (std::vector<std::string>{place(0, 0, 0, 0), place(0, 0, 0, 0)}));
}

// Bold takes font 5 and black, a link keeps the normal font and turns blue, and a font element
// applies its own colour and size.
TEST(CUIFHTMLItemTest, BoldLinksAndFontsStyleTheirText)
{
    std::unique_ptr<CUIFHTMLItem> root(Items::parsePage(
        "<body><b>x</b><a href=w1>y</a><font color=red size=4>z</font><font size=2><b>q</b></font><font>r</font></body>"));
    ASSERT_NE(root, nullptr);
    const auto styleOf = [](const CUIFHTMLItem* item) {
        // An unusual start colour shows whether a style sets the colour at all: the font element
        // without attributes hands it back unchanged.
        COLORVAL color = PegRGB(1, 2, 3);
        const PegFont* font = const_cast<CUIFHTMLItem*>(item)->getTextStyle(color, false);
        return std::pair<const PegFont*, COLORVAL>(font, color);
    };
    using UIF::IUIFFontProvider;
    // Takes the first child of the i-th element of the body. For the sized font that child is the
    // b element, so its text lies one step deeper.
    const auto text = [&](int i) { return root->children().at(i)->children().at(0); };
    EXPECT_EQ(styleOf(text(0)), std::make_pair(IUIFFontProvider::getFont(5), BLACK));
    EXPECT_EQ(styleOf(text(1)), std::make_pair(IUIFFontProvider::getFont(4), PegRGB(0, 0, 255)));
    EXPECT_EQ(styleOf(text(2)), std::make_pair(IUIFFontProvider::getFont(6), RED));
    // Bold inside a sized font forces size 3.
    EXPECT_EQ(styleOf(text(3)->children().at(0)).first, IUIFFontProvider::getFont(5));
    EXPECT_EQ(styleOf(text(4)), std::make_pair(IUIFFontProvider::getFont(4), PegRGB(1, 2, 3)));
}

// Each page would be costly for a parser that searches the rest of the page for every missing end
// tag. The first has 300000 characters, so 100000 searches over half of it on average would make
// about 15 billion steps.
TEST(CUIFHTMLItemTest, DeepUnclosedAndLargePagesParseInBoundedTime)
{
    const auto start = std::chrono::steady_clock::now();
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<b>";
    std::string unclosed = "<body>";
    // The 97 different names mean that the result for one tag cannot simply serve for all the
    // others.
    for (int i = 0; i < 100000; ++i) unclosed += "<x" + std::to_string(i % 97) + ">t";
    std::string lists;
    for (int i = 0; i < 50000; ++i) lists += "<li>";
    for (const std::string* page : {&deep, &unclosed, &lists}) {
        // The tree is destroyed at the end of each pass, so taking down a deep tree must work as
        // well and counts towards the time.
        std::unique_ptr<CUIFHTMLItem> root(Items::parsePage(*page));
        EXPECT_NE(root, nullptr);
    }
    const std::string large = "<body>" + std::string(1 << 20, 'a') + "</body>";
    std::unique_ptr<CUIFHTMLItem> root(Items::parsePage(large));
    ASSERT_NE(root, nullptr);
    // One text of 1048576 characters must arrive whole, neither cut nor split at a buffer limit.
    EXPECT_EQ(dynamic_cast<const Items::CItemText*>(root->children().at(0))->getText().size(), std::size_t(1) << 20);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
