/*
 * Builds a page's item tree from its text and gives the kinds of element their layout, style,
 * drawing and pointer behaviour. parsePage indexes the closing tags and hands the text to
 * parseItem; CItemDefault::parse then takes one element, calls parseItem again for its content,
 * and ends with onParsed, where a kind reads its attributes. Afterwards resolve links maps to
 * images, layout places items below or beside one another, and draw paints them in the style found
 * by asking upwards. The parse state is shared and belongs to the window thread, so parsePage puts
 * back the outer values when it ends.
 */
#include "ui/UIF/CUIFHTMLPanelItems.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFAlignment.h"
#include "ui/UIF/CUIFTextWrap.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"
#include "ui/UIF/IUIFFontProvider.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace UIF {

namespace {

using Items = CUIFHTMLPanelItems;

struct CEntity {
    const char* name;
    unsigned char byte;
};

std::vector<CEntity> makeEntities()
{
    std::vector<CEntity> table = {{"&quot;", 34}, {"&amp;", 38}, {"&lt;", 60}, {"&gt;", 62}};
    static const char* const latin1[96] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
        "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
        "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
        "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
        "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
        "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
        "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
        "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
        "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    static std::vector<std::string> names;
    // Room for all 96 is taken first: a growing vector would move the strings and leave the
    // table's c_str pointers dangling. The vector is static for the same reason, as the table
    // outlives this call.
    names.reserve(96);
    for (int i = 0; i < 96; ++i) {
        names.push_back(std::string("&") + latin1[i] + ";");
        // Latin-1 order: "&nbsp;" at i = 0 gets 160, "&yuml;" at i = 95 gets 255.
        table.push_back({names.back().c_str(), static_cast<unsigned char>(160 + i)});
    }
    // Some map to a plain look-alike: "&mdash;" becomes 45, the hyphen, and "&ldquo;" becomes 34,
    // the straight quote.
    const CEntity rest[] = {{"&OElig;", 69},   {"&oelig;", 101},  {"&Scaron;", 83},  {"&scaron;", 115}, {"&Yuml;", 255},
                            {"&fnof;", 102},   {"&circ;", 94},    {"&tilde;", 126},  {"&trade;", 153},  {"&ndash;", 45},
                            {"&mdash;", 45},   {"&lsquo;", 145},  {"&rsquo;", 146},  {"&sbquo;", 44},   {"&ldquo;", 34},
                            {"&rdquo;", 34},   {"&euro;", 128},   {"&bdquo;", 132},  {"&dagger;", 134}, {"&Dagger;", 135},
                            {"&bull;", 149},   {"&hellip;", 133}, {"&permil;", 137}, {"&lsaquo;", 139}, {"&rsaquo;", 155}};
    table.insert(table.end(), std::begin(rest), std::end(rest));
    return table;
}

const std::vector<CEntity>& entities()
{
    static const std::vector<CEntity> table = makeEntities();
    return table;
}

// The page being parsed: where each closing tag occurs, found in one pass.
class CPageIndex {
public:
    // The page is kept by reference and must outlive the index. Positions are stored in page
    // order, which the binary search in find relies on.
    explicit CPageIndex(const std::string& page) : m_page(page)
    {
        for (std::size_t at = page.find("</"); at != std::string::npos; at = page.find("</", at + 1)) {
            const std::size_t close = page.find('>', at + 2);
            if (close == std::string::npos) break;
            if (close - at - 2 < Items::kMaxTagName) m_closings[page.substr(at + 2, close - at - 2)].push_back(at);
        }
    }
    bool covers(const char* text) const { return text >= m_page.data() && text <= m_page.data() + m_page.size(); }
    // The first closing tag of the name in [from, end), or null.
    const char* find(const std::string& name, const char* from, const char* end) const
    {
        const auto it = m_closings.find(name);
        if (it == m_closings.end()) return nullptr;
        const std::size_t offset = static_cast<std::size_t>(from - m_page.data());
        const auto at = std::lower_bound(it->second.begin(), it->second.end(), offset);
        if (at == it->second.end()) return nullptr;
        const char* found = m_page.data() + *at;
        // A closing tag is its name plus 3 characters, so 4 for b, and has to end inside the
        // range; one beyond it lies outside the enclosing element's content.
        return found + name.size() + 3 <= end ? found : nullptr;
    }

private:
    const std::string& m_page;
    std::unordered_map<std::string, std::vector<std::size_t>> m_closings;
};

// Window thread only, like the pages.
const CPageIndex* s_page = nullptr;
// Elements open around the one being parsed; at kMaxDepth parse refuses, which bounds the
// recursion.
int s_depth = 0;

// Takes the index when the text lies in the page being parsed, which saves a scan of the rest for
// an unclosed element; other text is searched directly.
const char* findClosing(const std::string& closing, const std::string& name, const char* from, const char* end)
{
    if (s_page != nullptr && s_page->covers(from) && s_page->covers(end)) return s_page->find(name, from, end);
    const std::string_view rest(from, static_cast<std::size_t>(end - from));
    const std::size_t at = rest.find(closing);
    return at == std::string_view::npos ? nullptr : from + at;
}

const char* skipWhiteSpaceWithin(const char* p, const char* end)
{
    while (p < end && CUIFHTMLItem::isWhiteSpace(*p)) ++p;
    return p;
}

}  // namespace

// Reads the opening tag, the content and the closing tag of one element. A return of 0 refuses the
// text, and parseItem then asks the next kind. The characters consumed count from text, including
// white space before the tag.
std::int32_t CUIFHTMLPanelItems::CItemDefault::parse(const char* text, std::int32_t length)
{
    // At the depth limit a nested element is refused; its parent then stops taking children but
    // still skips to its own closing tag.
    if (text == nullptr || length <= 0 || s_depth >= kMaxDepth) return 0;
    const char* end = text + length;
    const char* p = skipWhiteSpaceWithin(text, end);
    if (p >= end || *p != '<') return 0;
    p = skipWhiteSpaceWithin(p + 1, end);
    // This kind has no fixed tag and takes the name it finds, so unknown elements keep their
    // content.
    if (m_anyName) {
        const char* nameEnd = p;
        while (nameEnd < end && *nameEnd != '\0' && !isWhiteSpace(*nameEnd) && *nameEnd != '>') ++nameEnd;
        if (std::size_t(nameEnd - p) >= kMaxTagName) return 0;
        m_tag.assign(p, nameEnd);
    }
    if (std::size_t(end - p) <= m_tag.size() || std::strncmp(p, m_tag.c_str(), m_tag.size()) != 0) return 0;
    const char after = p[m_tag.size()];
    // Keeps a kind from taking a longer name: for the tag b, an element br fails here at its "r".
    if (after != '>' && after != ' ') return 0;
    const char* attributes = p + m_tag.size();
    const char* close = attributes;
    while (close < end && *close != '\0' && *close != '>') ++close;
    if (close >= end || *close != '>') return 0;
    m_attributes.assign(attributes, close);
    const char* content = close + 1;

    const std::string closing = "</" + m_tag + ">";
    const char* closingAt = findClosing(closing, m_tag, content, end);
    const char* contentEnd = closingAt;
    const char* consumedEnd = closingAt != nullptr ? closingAt + closing.size() : nullptr;
    if (closingAt == nullptr) {
        // These four may go unclosed and then take all that is left of the parent's content: an
        // open li in a closed ul ends where the ul's content ends. Another unclosed element ends
        // with its opening tag, and what follows becomes its sibling.
        if (m_tag == "html" || m_tag == "body" || m_tag == "li" || m_tag == "ul") {
            contentEnd = end;
            consumedEnd = end;
        } else {
            contentEnd = content;
            consumedEnd = content;
        }
    }
    ++s_depth;
    for (const char* at = skipWhiteSpaceWithin(content, contentEnd); at < contentEnd;
         at = skipWhiteSpaceWithin(at, contentEnd)) {
        // taken goes in as the characters left and comes back as those used, which is above 0 and
        // moves the loop on.
        std::int32_t taken = static_cast<std::int32_t>(contentEnd - at);
        CUIFHTMLItem* child = parseItem(at, taken);
        if (child == nullptr) break;
        addChild(child);
        at += taken;
    }
    --s_depth;
    onParsed();
    return static_cast<std::int32_t>(consumedEnd - text);
}

std::string CUIFHTMLPanelItems::CItemImg::bitmapName(const std::string& source)
{
    std::string name = source.substr(source.find_last_of('/') == std::string::npos ? 0 : source.find_last_of('/') + 1);
    // Endings of three characters go: "img/logo.bmp" gives "language::logo", while "logo.jpeg"
    // keeps its ending.
    if (name.size() > 3 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    return "language::" + name;
}

void CUIFHTMLPanelItems::CItemImg::onParsed()
{
    const std::string source = getAttribute("src");
    if (source.empty()) return;
    m_bitmap = new CUIFLoadableBitmapProvider(bitmapName(source).c_str());
    m_bitmap->setTransparentColor(255, 255, 255);
}

void CUIFHTMLPanelItems::CItemMap::resolve()
{
    CItemDefault::resolve();
    std::string key = getAttribute("id");
    if (key.empty()) key = getAttribute("name");
    m_image = nullptr;
    if (key.empty() || getParent() == nullptr) return;
    // The image is searched among the map's siblings, which the same parent deletes, so the plain
    // pointer lasts as long as both. A map with id "m1" matches usemap "#m1".
    for (CUIFHTMLItem* sibling : *getParent()) {
        auto* image = dynamic_cast<CItemImg*>(sibling);
        if (image != nullptr && image->getAttribute("usemap") == "#" + key) {
            m_image = image;
            return;
        }
    }
}

void CUIFHTMLPanelItems::CItemArea::onParsed()
{
    if (getAttribute("shape") != "rect") return;
    long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // "10,20,50,60" gives position 10,20 and size 40 by 40; fewer than four numbers leave the area
    // as it was.
    if (std::sscanf(getAttribute("coords").c_str(), "%li,%li,%li,%li", &x1, &y1, &x2, &y2) != 4) return;
    setPosition(PegPoint{static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1)});
    setWidth(static_cast<std::int32_t>(x2 - x1));
    setHeight(static_cast<std::int32_t>(y2 - y1));
}

std::int32_t CUIFHTMLPanelItems::CItemText::parse(const char* text, std::int32_t length)
{
    if (text == nullptr || length <= 0) return 0;
    std::size_t run = 0;
    while (run < std::size_t(length) && text[run] != '<' && text[run] != '\0') ++run;
    if (run == 0) return 0;
    // Decoded after the run is cut, so "&lt;" can yield its character without starting a tag.
    m_text = decodeEntities(text, run);
    return static_cast<std::int32_t>(run);
}

std::string CUIFHTMLPanelItems::decodeEntities(const char* text, std::size_t length)
{
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '&' && i + 1 < length && text[i + 1] != '#') {
            const std::string_view rest(text + i, length - i);
            const CEntity* match = nullptr;
            for (const CEntity& entity : entities()) {
                if (rest.starts_with(entity.name)) {
                    match = &entity;
                    break;
                }
            }
            if (match != nullptr) {
                out.push_back(static_cast<char>(match->byte));
                // The loop adds the last step: in "a&lt;b" i goes from 1 to 4, then to 5, the "b".
                // Output is not read again, so "&amp;lt;" gives "&lt;".
                i += std::strlen(match->name) - 1;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

COLORVAL CUIFHTMLPanelItems::colorOf(const std::string& name, COLORVAL fallback)
{
    static const std::pair<const char*, COLORVAL> names[] = {
        {"black", PegRGB(0, 0, 0)},       {"green", PegRGB(0, 255, 0)},     {"blue", PegRGB(0, 0, 255)},
        {"red", PegRGB(255, 0, 0)},       {"yellow", PegRGB(255, 255, 0)},  {"white", PegRGB(255, 255, 255)},
        {"gray", PegRGB(128, 128, 128)},  {"silver", PegRGB(192, 192, 192)}};
    for (const auto& [colorName, color] : names) {
        if (name == colorName) return color;
    }
    return fallback;
}

// --- layout -----------------------------------------------------------------------------------

namespace {

PegPoint at(std::int32_t x, std::int32_t y)
{
    return PegPoint{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

// The next line below the item.
PegPoint below(const CUIFHTMLItem& item)
{
    return at(0, item.getPosition().y + item.getHeight());
}

}  // namespace

PegPoint CUIFHTMLPanelItems::CItemDefault::layout(PegPoint position, std::int32_t maxWidth)
{
    // The base grows the size and starts its cursor at the width, so both go back to 0 before a
    // repeated layout.
    setWidth(0);
    setHeight(0);
    return CUIFHTMLItem::layout(position, maxWidth);
}

// Puts the item at the left edge, gap pixels below parentHeight(). When that is negative nothing
// is laid out, and the caller falls back to the position it was given.
bool CUIFHTMLPanelItems::CItemDefault::layoutOnNewLine(std::int32_t gap, std::int32_t maxWidth)
{
    const std::int32_t top = parentHeight();
    if (top < 0) return false;
    CItemDefault::layout(at(0, top + gap), maxWidth);
    return true;
}

PegPoint CUIFHTMLPanelItems::CItemBR::layout(PegPoint position, std::int32_t)
{
    const std::int32_t top = parentHeight();
    if (top < 0) return position;
    setPosition(at(0, top));
    setWidth(0);
    setHeight(0);
    return at(0, top);
}

PegPoint CUIFHTMLPanelItems::CItemP::layout(PegPoint position, std::int32_t maxWidth)
{
    if (!layoutOnNewLine(10, maxWidth)) return position;
    // 10 pixels go above and 10 below: with a parent height of 40 and content of 30, the paragraph
    // sits at 50, is 40 high, and the next item starts at 90.
    setHeight(getHeight() + 10);
    return below(*this);
}

PegPoint CUIFHTMLPanelItems::CItemUL::layout(PegPoint position, std::int32_t maxWidth)
{
    const std::int32_t top = parentHeight();
    return CItemDefault::layout(top < 0 ? position : at(0, top), maxWidth);
}

PegPoint CUIFHTMLPanelItems::CItemTable::layout(PegPoint position, std::int32_t maxWidth)
{
    if (!layoutOnNewLine(0, maxWidth)) CItemDefault::layout(position, maxWidth);
    return below(*this);
}

PegPoint CUIFHTMLPanelItems::CItemTR::layout(PegPoint position, std::int32_t maxWidth)
{
    if (!layoutOnNewLine(0, maxWidth)) CItemDefault::layout(position, maxWidth);
    // Cells are stretched to the row, so that their backgrounds reach its full height: 20 and 35
    // both become 35.
    for (CUIFHTMLItem* cell : *this) cell->setHeight(getHeight());
    return below(*this);
}

PegPoint CUIFHTMLPanelItems::CItemLI::layout(PegPoint position, std::int32_t maxWidth)
{
    COLORVAL color = BLACK;
    m_indent = PegScreen::TextWidth("ooooo", getTextStyle(color, false));
    const std::int32_t top = parentHeight();
    const PegPoint start = top < 0 ? position : at(0, top);
    if (children().empty()) {
        setPosition(start);
        setWidth(m_indent);
        setHeight(0);
        return at(start.x + m_indent, start.y);
    }
    // Children are placed without the indent, and draw shifts them by it. The width then counts
    // it: content of 100 with an indent of 30 gives 130.
    CItemDefault::layout(start, maxWidth - m_indent);
    setWidth(getWidth() + m_indent);
    return below(*this);
}

PegPoint CUIFHTMLPanelItems::CItemImg::layout(PegPoint position, std::int32_t)
{
    setPosition(position);
    const PegBitmap* bitmap = m_bitmap.get() != nullptr ? m_bitmap->getBitmap() : nullptr;
    setWidth(bitmap != nullptr ? bitmap->wWidth : 0);
    setHeight(bitmap != nullptr ? bitmap->wHeight : 0);
    return at(position.x + getWidth(), position.y);
}

// A resolved map lies exactly over its image, so its areas' coordinates count from the image's
// corner.
PegPoint CUIFHTMLPanelItems::CItemMap::getPosition() const
{
    return m_image != nullptr ? m_image->getPosition() : CItemDefault::getPosition();
}

std::int32_t CUIFHTMLPanelItems::CItemMap::getWidth() const
{
    return m_image != nullptr ? m_image->getWidth() : CItemDefault::getWidth();
}

std::int32_t CUIFHTMLPanelItems::CItemMap::getHeight() const
{
    return m_image != nullptr ? m_image->getHeight() : CItemDefault::getHeight();
}

PegPoint CUIFHTMLPanelItems::CItemText::layout(PegPoint position, std::int32_t maxWidth)
{
    COLORVAL color = BLACK;
    const PegFont* font = getTextStyle(color, false);
    // width goes in as the room left on the line and is used afterwards as the width taken. When
    // wrapping fails, the text stays one line at its full measured size. References are still
    // unresolved here, so "$$NAME$$" is measured as written.
    std::int32_t width = maxWidth - position.x;
    std::int32_t height = 0;
    m_lines.clear();
    if (!wrapText(m_text.c_str(), font, width, height, m_lines)) {
        m_lines = {m_text};
        width = PegScreen::TextWidth(m_text.c_str(), font);
        height = PegScreen::TextHeight(m_text.c_str(), font);
    }
    setPosition(position);
    setWidth(width);
    setHeight(height);
    return at(position.x + width, position.y);
}

// --- style ------------------------------------------------------------------------------------

const PegFont* CUIFHTMLPanelItems::CItemB::getTextStyle(COLORVAL& color, bool)
{
    // Bold is switched on before asking upwards, so an enclosing font element can choose its bold
    // font.
    return CItemDefault::getTextStyle(color, true);
}

const PegFont* CUIFHTMLPanelItems::CItemA::getTextStyle(COLORVAL& color, bool bold)
{
    const PegFont* font = CItemDefault::getTextStyle(color, bold);
    // Set after the ancestors have answered, so the link blue replaces their colour.
    color = PegRGB(0, 0, 255);
    return font;
}

const PegFont* CUIFHTMLPanelItems::CItemFont::getTextStyle(COLORVAL& color, bool bold)
{
    // Answers without asking the parent; bold comes from an element between the text and this one.
    const std::string name = getAttribute("color");
    if (!name.empty()) color = colorOf(name, BLACK);
    std::int32_t size = 0;
    if (!parseLong(getAttribute("size"), size)) return IUIFFontProvider::getFont(4);
    // Bold has one size here, font 5, whatever number the attribute gives. Otherwise 5 gives font
    // 6, 7 gives font 7, 2 gives font 1, and a size outside 0 to 7 gives font 4.
    if (bold) size = 3;
    int index = 4;
    if (size == 3) index = bold ? 5 : 4;
    else if (size == 4 || size == 5) index = 6;
    else if (size == 6 || size == 7) index = 7;
    else if (size >= 0 && size <= 2) index = 1;
    return IUIFFontProvider::getFont(index);
}

// --- drawing ----------------------------------------------------------------------------------

void CUIFHTMLPanelItems::CItemDefault::draw(PegPoint origin, PegThing* thing)
{
    PegRect rect;
    if (!meets(origin, thing, rect)) return;
    const std::string background = getAttribute("bgcolor");
    if (!background.empty()) {
        const COLORVAL colour = colorOf(background, WHITE);
        thing->Rectangle(rect, PegColor(colour, colour, CF_FILL), 1);
    }
    drawChildren(PegPoint{rect.wLeft, rect.wTop}, thing);
}

void CUIFHTMLPanelItems::CItemLI::draw(PegPoint origin, PegThing* thing)
{
    PegRect rect;
    if (!meets(origin, thing, rect)) return;
    // With an indent of 30 the bullet is 30 / 6 + 1 = 6 pixels wide, 15 from the left and 5 from
    // the top.
    const int side = m_indent / 6 + 1;
    const PegRect box = PegRect::Sized(rect.wLeft + m_indent / 2, rect.wTop + m_indent / 6, side, side);
    const std::string type = getAttribute("type");
    if (type == "square") {
        thing->Rectangle(box, PegColor(BLACK, BLACK, CF_FILL), 1);
    } else {
        thing->Ellipse(box, PegColor(BLACK, BLACK, type == "circle" ? CF_NONE : CF_FILL), 1);
    }
    // The shifted origin makes up for the indent that layout left out of the children's positions.
    CItemDefault::draw(at(origin.x + m_indent, origin.y), thing);
}

void CUIFHTMLPanelItems::CItemImg::draw(PegPoint origin, PegThing* thing)
{
    PegRect rect;
    if (!meets(origin, thing, rect)) return;
    if (!m_bitmap.isNull()) {
        m_bitmap->draw(thing, CUIFAlignment(), 0, rect, nullptr);
        // Kept in screen coordinates for onBitmapChanged, and set before the bitmap is watched.
        m_drawn = rect;
        watch(m_bitmap.get());
    }
    drawChildren(PegPoint{rect.wLeft, rect.wTop}, thing);
}

bool CUIFHTMLPanelItems::CItemImg::onPointerClick(PegPoint)
{
    // Inside a link the click is left to the panel, which then follows it; elsewhere it goes to
    // togglePlay.
    if (linkOf(this) != nullptr) return false;
    togglePlay(m_bitmap.get());
    return true;
}

bool CUIFHTMLPanelItems::CItemImg::onPointerDrag(bool pressed, PegPoint, std::int16_t dx, std::int16_t)
{
    return offerMove(pressed, dx);
}

void CUIFHTMLPanelItems::CItemImg::onBitmapChanged(IUIFBitmapProvider*)
{
    if (!m_drawn.IsEmpty()) CUIFWidget::invalidateRect(m_drawn);
}

CUIFHTMLPanelItems::CItemText::~CItemText()
{
    // A model can outlive the page and would otherwise call a deleted item.
    for (auto& [name, model] : m_models) {
        if (!model.isNull()) model->detach(this);
    }
}

void CUIFHTMLPanelItems::CItemText::draw(PegPoint origin, PegThing* thing)
{
    PegRect rect;
    if (!meets(origin, thing, rect) || m_lines.empty()) return;
    m_thing = thing;
    COLORVAL colour = BLACK;
    const PegFont* font = getTextStyle(colour, false);
    const bool link = getParent() != nullptr && !hrefOf(getParent()).empty();
    const int step = getHeight() / static_cast<int>(m_lines.size());
    PegPoint point{rect.wLeft, rect.wTop};
    for (const std::string& line : m_lines) {
        thing->DrawText(point, resolveReferences(line).c_str(), PegColor(colour, colour, CF_NONE), font);
        point.y = static_cast<std::int16_t>(point.y + step);
        // point is already at the next line, so the underline runs 2 pixels above the bottom of
        // the one just drawn.
        if (link) thing->Line(point.x, point.y - 2, point.x + getWidth(), point.y - 2, colour, 1);
    }
}

void CUIFHTMLPanelItems::CItemText::onModelChanged()
{
    // m_thing is whatever drew the text last, so its kind is checked before the cast.
    if (CUIFWidget::isWidget(m_thing)) static_cast<CUIFWidget*>(m_thing)->invalidate(false);
}

CUIFModel* CUIFHTMLPanelItems::CItemText::modelOf(const std::string& name)
{
    const auto known = m_models.find(name);
    if (known != m_models.end()) return known->second.get();
    IUIFBitmapStreamFactory* factory = IUIFBitmapStreamFactory::getInstance();
    CUIFModel* model = factory != nullptr ? factory->getParameterCB(name.c_str()) : nullptr;
    // Null answers are stored too, so the factory is asked once per name. Attaching once per name
    // matches the single detach in the destructor.
    m_models[name] = model;
    if (model != nullptr) model->attach(this);
    return model;
}

// Replaces "$$NAME$$" with the model's text; draw calls it each time, so the page shows current
// values. In "Speed $$V$$ km" open is 6, close is 9, and the copy goes on at 11. A name without a
// model gives "$NAME$", and "$$$$" stays as it is.
std::string CUIFHTMLPanelItems::CItemText::resolveReferences(const std::string& line)
{
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t open = line.find("$$", i);
        // The closing pair starts before the line's last character.
        const std::size_t close = open == std::string::npos ? open : line.find("$$", open + 2);
        if (open == std::string::npos || close == std::string::npos || close + 1 >= line.size()) {
            out.append(line, i, std::string::npos);
            break;
        }
        out.append(line, i, open - i);
        const std::string name = line.substr(open + 2, close - open - 2);
        if (name.empty()) {
            out.append("$$$$");
        } else if (CUIFModel* model = modelOf(name)) {
            MMU::CRcPtr<IUIFTextProvider> text(model->getValueTextProvider());
            if (!text.isNull() && text->getText() != nullptr) out.append(text->getText());
        } else {
            out.append("$" + name + "$");
        }
        i = close + 2;
    }
    return out;
}

CUIFHTMLItem* CUIFHTMLPanelItems::linkOf(CUIFHTMLItem* item)
{
    // Starts with the item itself, so an area or image with its own href wins over an enclosing
    // link.
    for (; item != nullptr; item = item->getParent()) {
        if (!hrefOf(item).empty()) return item;
    }
    return nullptr;
}

std::string CUIFHTMLPanelItems::hrefOf(const CUIFHTMLItem* item)
{
    return CUIFHTMLItem::getAttribute(item->getAttributes(), "href");
}

void CUIFHTMLPanelItems::registerItemKinds()
{
    if (CUIFHTMLItem::hasPrototypes()) return;
    // parseItem takes the first kind that accepts, so the any-name kind has to follow the kinds
    // with fixed tags, or it would take their elements.
    for (CUIFHTMLItem* kind : std::initializer_list<CUIFHTMLItem*>{
             new CItemDefault("!"), new CItemImg, new CItemMap, new CItemArea, new CItemBR, new CItemLI, new CItemUL,
             new CItemTable, new CItemTR, new CItemFont, new CItemP, new CItemB, new CItemA,
             new CItemDefault(std::string(), true), new CItemText}) {
        CUIFHTMLItem::registerPrototype(kind);
    }
}

CUIFHTMLItem* CUIFHTMLPanelItems::parsePage(const std::string& page)
{
    registerItemKinds();
    const CPageIndex index(page);
    const CPageIndex* outer = std::exchange(s_page, &index);
    const int depth = std::exchange(s_depth, 0);
    std::int32_t length = static_cast<std::int32_t>(std::strlen(page.c_str()));
    CUIFHTMLItem* root = length > 0 ? CUIFHTMLItem::parseItem(page.c_str(), length) : nullptr;
    s_page = outer;
    s_depth = depth;
    // Waits for the whole tree, since a map can stand before its image.
    if (root != nullptr) root->resolve();
    return root;
}

}  // namespace UIF
