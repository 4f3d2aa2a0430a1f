/*
 * Lays out, draws and searches a tree of page items, and turns page text into such items through a
 * shared list of prototypes. Positions are relative to the parent, so layout, draw and hitTest
 * each shift the point as they go down, while getTextStyle and getAbsolutePosition walk up the
 * parent links set by addChild. Layout has to run before drawing or hit tests, since both use the
 * rectangles it leaves. A parent owns its children and deletes them with itself.
 */
#include "ui/UIF/CUIFHTMLItem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/peg/PegThing.h"
#include "ui/UIF/IUIFFontProvider.h"

namespace UIF {

namespace {

// Window thread only, like the pages.
std::vector<std::unique_ptr<CUIFHTMLItem>>& prototypes()
{
    static std::vector<std::unique_ptr<CUIFHTMLItem>> registry;
    return registry;
}

// These characters are skipped before a value and also end it, so a quoted value stops at its
// first space.
bool isValueEnd(char c)
{
    return c == '\t' || c == ' ' || c == '"' || c == '\'';
}

}  // namespace

CUIFHTMLItem::~CUIFHTMLItem()
{
    for (CUIFHTMLItem* child : m_children) delete child;
}

// Flows the children one after another, each starting where the one before left the cursor, and
// grows the size to enclose them. Sizes grow from what they were, so an item laid out again has to
// start from zero.
PegPoint CUIFHTMLItem::layout(PegPoint position, std::int32_t maxWidth)
{
    const std::string width = getAttribute(getAttributes(), "width");
    if (!width.empty()) {
        std::int32_t value = 0;
        const std::size_t percent = width.find('%');
        if (percent != std::string::npos) {
            if (parseLong(width.substr(0, percent), value)) {
                // The nearest ancestor with a readable width decides: under width 400, "50%" gives
                // 400 * 50 / 100 = 200, used only if it is below the room offered. The 64-bit
                // product cannot overflow.
                for (CUIFHTMLItem* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
                    std::int32_t limit = 0;
                    if (!parseLong(getAttribute(ancestor->getAttributes(), "width"), limit)) continue;
                    const std::int32_t part = static_cast<std::int32_t>(std::int64_t(limit) * value / 100);
                    if (part < maxWidth) maxWidth = part;
                    break;
                }
            }
        } else if (parseLong(width, value) && value < maxWidth) {
            maxWidth = value;
        }
    }
    m_position = position;
    PegPoint cursor{static_cast<std::int16_t>(m_width), 0};
    for (CUIFHTMLItem* child : m_children) {
        cursor = child->layout(cursor, maxWidth - position.x);
        const PegPoint at = child->getPosition();
        m_height = std::max(m_height, at.y + child->getHeight());
        m_width = std::max(m_width, at.x + child->getWidth());
    }
    return PegPoint{static_cast<std::int16_t>(position.x + cursor.x), static_cast<std::int16_t>(position.y + cursor.y)};
}

void CUIFHTMLItem::draw(PegPoint origin, PegThing* thing)
{
    PegRect rect;
    if (meets(origin, thing, rect)) drawChildren(PegPoint{rect.wLeft, rect.wTop}, thing);
}

bool CUIFHTMLItem::meets(PegPoint origin, const PegThing* thing, PegRect& rect) const
{
    const int x = origin.x + getPosition().x;
    const int y = origin.y + getPosition().y;
    // Both edges are inclusive: x 10 with width 5 covers 10 to 14.
    rect = PegRect(x, y, x + getWidth() - 1, y + getHeight() - 1);
    return thing != nullptr && rect.Overlap(thing->mClip);
}

void CUIFHTMLItem::drawChildren(PegPoint at, PegThing* thing)
{
    for (CUIFHTMLItem* child : m_children) child->draw(at, thing);
}

const PegFont* CUIFHTMLItem::getTextStyle(COLORVAL& color, bool bold)
{
    // The root sets the colour first; overrides that ask upwards can change it once the call
    // returns.
    if (m_parent != nullptr) return m_parent->getTextStyle(color, bold);
    color = 0;
    return IUIFFontProvider::getFont(bold ? 5 : 4);
}

CUIFHTMLItem* CUIFHTMLItem::hitTest(PegPoint point)
{
    const PegPoint at = getPosition();
    const PegPoint d{static_cast<std::int16_t>(point.x - at.x), static_cast<std::int16_t>(point.y - at.y)};
    if (d.x < 0 || d.y < 0 || d.x >= getWidth() || d.y >= getHeight()) return nullptr;
    // Children are tried only inside this item's own rectangle, and the first hit in page order
    // wins.
    for (CUIFHTMLItem* child : m_children) {
        if (CUIFHTMLItem* hit = child->hitTest(d)) return hit;
    }
    return this;
}

void CUIFHTMLItem::resolve()
{
    for (CUIFHTMLItem* child : m_children) child->resolve();
}

void CUIFHTMLItem::addChild(CUIFHTMLItem* child)
{
    child->m_parent = this;
    m_children.push_back(child);
}

PegPoint CUIFHTMLItem::getAbsolutePosition() const
{
    PegPoint sum{};
    // getPosition is virtual, so an item that takes its place from another counts with that place.
    for (const CUIFHTMLItem* item = this; item != nullptr; item = item->m_parent) {
        sum.x = static_cast<std::int16_t>(sum.x + item->getPosition().x);
        sum.y = static_cast<std::int16_t>(sum.y + item->getPosition().y);
    }
    return sum;
}

void CUIFHTMLItem::registerPrototype(CUIFHTMLItem* prototype)
{
    prototypes().emplace_back(prototype);
}

bool CUIFHTMLItem::hasPrototypes()
{
    return !prototypes().empty();
}

void CUIFHTMLItem::clearPrototypes()
{
    prototypes().clear();
}

CUIFHTMLItem* CUIFHTMLItem::parseItem(const char* text, std::int32_t& length)
{
    for (const std::unique_ptr<CUIFHTMLItem>& prototype : prototypes()) {
        // parse fills the item it is called on, so each attempt gets a fresh clone, deleted again
        // when it refuses the text.
        std::unique_ptr<CUIFHTMLItem> item(prototype->clone());
        const std::int32_t consumed = item->parse(text, length);
        if (consumed > 0) {
            length = consumed;
            return item.release();
        }
    }
    return nullptr;
}

std::string CUIFHTMLItem::getAttribute(const char* attributes, const char* name)
{
    if (attributes == nullptr || *attributes == '\0' || name == nullptr || *name == '\0') return {};
    const char* found = std::strstr(attributes, name);
    if (found == nullptr) return {};
    const char* equals = std::strchr(found, '=');
    if (equals == nullptr) return {};
    // For width="50%" the skip passes the opening quote, and the value ends before the closing
    // one.
    const char* start = equals + 1;
    while (*start != '\0' && (isValueEnd(*start))) ++start;
    const char* end = start;
    while (*end != '\0' && !isValueEnd(*end)) ++end;
    return std::string(start, end);
}

bool CUIFHTMLItem::parseLong(const std::string& text, std::int32_t& value)
{
    // value keeps its old content on failure; text after the digits is ignored, so "50%" reads as
    // 50.
    if (text.empty()) return false;
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(start, &end, 10);
    if (end == start) return false;
    // As the 32-bit "%li" of the pages: out-of-range numbers saturate.
    if (read > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
    } else if (read < std::numeric_limits<std::int32_t>::min()) {
        value = std::numeric_limits<std::int32_t>::min();
    } else {
        value = static_cast<std::int32_t>(read);
    }
    return true;
}

const char* CUIFHTMLItem::skipToDelimiter(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (isWhiteSpace(*text) || *text == '>') return text;
    }
    return nullptr;
}

const char* CUIFHTMLItem::skipWhiteSpace(const char* text)
{
    while (isWhiteSpace(*text)) ++text;
    return text;
}

}  // namespace UIF
