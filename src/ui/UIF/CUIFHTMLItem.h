// The base of the items of an HTML page: one item per element or text run, with its geometry
// relative to its parent and its children in page order. The base flows its children (with
// the "width" attribute, also as a percentage of the nearest ancestor's width), draws them
// while the item meets the clip rectangle, finds the deepest item under a point and passes
// style questions up to the root (black; font 5 bold, else 4).
//
// The class also holds what the element items use to parse a page: a registry of prototypes
// (one per item kind, first registered first asked) and the dispatcher that offers text to a
// fresh item of each kind, attribute lookup, number parsing and the skips.
//
// Attribute lookup matches the name anywhere in the attribute text (so "width" also answers
// inside "bgwidth"), and a percentage width of an ancestor counts as that many pixels: stored
// pages rely on both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/peg/PegFont.h"
#include "platform/peg/PegTypes.h"

class PegThing;

namespace UIF {

class CUIFHTMLItem {
public:
    using Children = std::vector<CUIFHTMLItem*>;

    CUIFHTMLItem() = default;
    explicit CUIFHTMLItem(CUIFHTMLItem* parent) : m_parent(parent) {}
    virtual ~CUIFHTMLItem();
    CUIFHTMLItem(const CUIFHTMLItem&) = delete;
    CUIFHTMLItem& operator=(const CUIFHTMLItem&) = delete;

    // Lays the item out at the position (relative to the parent) within the maximum width;
    // the position where the next item starts.
    virtual PegPoint layout(PegPoint position, std::int32_t maxWidth);
    // Draws the children at origin + position, while the item meets the thing's clip rectangle.
    virtual void draw(PegPoint origin, PegThing* thing);
    // The font of the text style and its colour (through color); the parent answers, the root
    // black and font 5 when bold, else 4.
    virtual const PegFont* getTextStyle(COLORVAL& color, bool bold);
    virtual std::int32_t getHeight() const { return m_height; }
    // The attribute text of an element; null in the base.
    virtual const char* getAttributes() const { return nullptr; }
    virtual PegPoint getPosition() const { return m_position; }
    virtual std::int32_t getWidth() const { return m_width; }
    // The deepest item under the point (relative to the parent), or null.
    virtual CUIFHTMLItem* hitTest(PegPoint point);
    virtual bool onPointerClick(PegPoint) { return false; }
    virtual bool onPointerDrag(bool, PegPoint, std::int16_t, std::int16_t) { return false; }
    // Links items that refer to others by name, once the page is parsed; the base asks each child.
    virtual void resolve();
    // A new empty item of the same kind (and tag).
    virtual CUIFHTMLItem* clone() const = 0;
    // Characters consumed; 0 or less when the text does not start with this item's element.
    virtual std::int32_t parse(const char* text, std::int32_t length) = 0;

    void setHeight(std::int32_t height) { m_height = height; }
    void setWidth(std::int32_t width) { m_width = width; }
    void setPosition(PegPoint position) { m_position = position; }
    void setParent(CUIFHTMLItem* parent) { m_parent = parent; }
    CUIFHTMLItem* getParent() const { return m_parent; }
    // Takes the child over.
    void addChild(CUIFHTMLItem* child);
    PegPoint getAbsolutePosition() const;
    Children::const_iterator begin() const { return m_children.begin(); }
    Children::const_iterator end() const { return m_children.end(); }
    const Children& children() const { return m_children; }

    // Appends a prototype (owned by the registry).
    static void registerPrototype(CUIFHTMLItem* prototype);
    static bool hasPrototypes();
    // For tests: an empty registry.
    static void clearPrototypes();
    // The item of the first prototype that accepts the text, with the characters it took in
    // length; null (length unchanged) when none does.
    static CUIFHTMLItem* parseItem(const char* text, std::int32_t& length);
    // The value of the first occurrence of the name in the attribute text; empty without one.
    static std::string getAttribute(const char* attributes, const char* name);
    // A leading decimal integer (after white space, with optional sign); false for none.
    static bool parseLong(const std::string& text, std::int32_t& value);
    // The first tab, line feed, carriage return, space or ">"; null when the text ends first.
    static const char* skipToDelimiter(const char* text);
    // The first character that is not tab, line feed, carriage return or space.
    static const char* skipWhiteSpace(const char* text);
    static bool isWhiteSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

protected:
    // The item's rectangle at origin + position; false when the thing's clip rectangle misses it.
    bool meets(PegPoint origin, const PegThing* thing, PegRect& rect) const;
    void drawChildren(PegPoint at, PegThing* thing);

private:
    std::int32_t m_height = 0;
    PegPoint m_position;
    std::int32_t m_width = 0;
    Children m_children;
    CUIFHTMLItem* m_parent = nullptr;
};

}  // namespace UIF
