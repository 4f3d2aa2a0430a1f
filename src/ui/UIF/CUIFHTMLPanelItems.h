// The item kinds of an HTML page, in the order they are offered text: markup "!", img, map,
// area, br, li, ul, table, tr, font, p, b, a, any other element, text. Elements parse as
//
//     <name attributes> content </name>
//
// with the name compared case-sensitively and followed by ">" or a space; the first closing
// tag of the name ends the element. Without a closing tag html, body, li and ul take the rest
// of the enclosing content; other elements have no content. Text runs to the next "<" with
// its entities decoded ("&#..." stays as written). Nothing is an error: what no kind accepts
// ends the enclosing element's content.
//
// Pages come from outside: nesting deeper than kMaxDepth elements is not parsed (the deeper
// text is dropped like any construct that no kind accepts), and closing tags are looked up in
// an index of the page, so a page of any size parses in bounded time.
//
// The HTML panel reaches these kinds as its own nested classes (CUIFHTMLPanel::CItemText).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFHTMLItem.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFModel.h"
#include "ui/UIF/IUIFBitmapCB.h"

namespace UIF {

struct CUIFHTMLPanelItems {
    static constexpr int kMaxDepth = 200;
    static constexpr std::size_t kMaxTagName = 20;

    // An element: a fixed tag, or (empty tag) any name below kMaxTagName characters.
    class CItemDefault : public CUIFHTMLItem {
    public:
        explicit CItemDefault(std::string tag = {}, bool anyName = false) : m_tag(std::move(tag)), m_anyName(anyName) {}
        CUIFHTMLItem* clone() const override { return new CItemDefault(m_anyName ? std::string() : m_tag, m_anyName); }
        std::int32_t parse(const char* text, std::int32_t length) override;
        const char* getAttributes() const override { return m_attributes.c_str(); }
        // The base flow, from a fresh size: a page lays out the same way every time.
        PegPoint layout(PegPoint position, std::int32_t maxWidth) override;
        // A "bgcolor" fills the item's rectangle, then the children.
        void draw(PegPoint origin, PegThing* thing) override;
        const std::string& getTag() const { return m_tag; }
        std::string getAttribute(const char* name) const { return CUIFHTMLItem::getAttribute(m_attributes.c_str(), name); }

    protected:
        // After the element has been accepted.
        virtual void onParsed() {}
        // The height of the parent so far (the bottom of what it already holds); -1 without one.
        std::int32_t parentHeight() const { return getParent() != nullptr ? getParent()->getHeight() : -1; }
        // Placed at the start of a new line below what the parent holds; false without a parent.
        bool layoutOnNewLine(std::int32_t gap, std::int32_t maxWidth);
        template <class Kind>
        CUIFHTMLItem* cloneAs() const
        {
            return new Kind;
        }

    private:
        std::string m_tag;
        bool m_anyName;
        std::string m_attributes;
    };

    // Watches its bitmap: a changed picture (an animation) marks its screen rectangle invalid.
    class CItemImg : public CItemDefault, public IUIFBitmapCB {
    public:
        CItemImg() : CItemDefault("img") {}
        CUIFHTMLItem* clone() const override { return cloneAs<CItemImg>(); }
        // The bitmap's size when it can be had, else 0 x 0.
        PegPoint layout(PegPoint position, std::int32_t maxWidth) override;
        void draw(PegPoint origin, PegThing* thing) override;
        // Outside a link a tap toggles an animation (and is taken); a move is offered to it.
        bool onPointerClick(PegPoint point) override;
        bool onPointerDrag(bool pressed, PegPoint point, std::int16_t dx, std::int16_t dy) override;
        void onBitmapChanged(IUIFBitmapProvider* provider) override;
        CUIFLoadableBitmapProvider* getBitmap() const { return m_bitmap.get(); }
        // "language::" and the file name of a source, without folder and extension.
        static std::string bitmapName(const std::string& source);

    protected:
        void onParsed() override;

    private:
        MMU::CRcPtr<CUIFLoadableBitmapProvider> m_bitmap;
        PegRect m_drawn;
    };

    class CItemMap : public CItemDefault {
    public:
        CItemMap() : CItemDefault("map") {}
        CUIFHTMLItem* clone() const override { return cloneAs<CItemMap>(); }
        PegPoint layout(PegPoint position, std::int32_t) override { return position; }
        void draw(PegPoint, PegThing*) override {}
        // The image's place.
        PegPoint getPosition() const override;
        std::int32_t getWidth() const override;
        std::int32_t getHeight() const override;
        void resolve() override;
        CItemImg* getImage() const { return m_image; }

    private:
        CItemImg* m_image = nullptr;
    };

    class CItemArea : public CItemDefault {
    public:
        CItemArea() : CItemDefault("area") {}
        CUIFHTMLItem* clone() const override { return cloneAs<CItemArea>(); }
        PegPoint layout(PegPoint position, std::int32_t) override { return position; }
        void draw(PegPoint, PegThing*) override {}

    protected:
        void onParsed() override;
    };

    // The elements that only lay out or style their content, in one shape each.
#define QEL_HTML_ELEMENT(Kind, tag, ...)                                       \
    class Kind : public CItemDefault {                                         \
    public:                                                                    \
        Kind() : CItemDefault(tag) {}                                          \
        CUIFHTMLItem* clone() const override { return cloneAs<Kind>(); }       \
        __VA_ARGS__                                                            \
    }
#define QEL_HTML_LAYOUT PegPoint layout(PegPoint position, std::int32_t maxWidth) override;
#define QEL_HTML_STYLE const PegFont* getTextStyle(COLORVAL& color, bool bold) override;
    QEL_HTML_ELEMENT(CItemBR, "br", QEL_HTML_LAYOUT);
    QEL_HTML_ELEMENT(CItemUL, "ul", QEL_HTML_LAYOUT);
    QEL_HTML_ELEMENT(CItemTable, "table", QEL_HTML_LAYOUT);
    QEL_HTML_ELEMENT(CItemTR, "tr", QEL_HTML_LAYOUT);
    QEL_HTML_ELEMENT(CItemFont, "font", QEL_HTML_STYLE);
    QEL_HTML_ELEMENT(CItemP, "p", QEL_HTML_LAYOUT);
    QEL_HTML_ELEMENT(CItemB, "b", QEL_HTML_STYLE);
    QEL_HTML_ELEMENT(CItemA, "a", QEL_HTML_STYLE);
#undef QEL_HTML_STYLE
#undef QEL_HTML_LAYOUT
#undef QEL_HTML_ELEMENT

    class CItemLI : public CItemDefault {
    public:
        CItemLI() : CItemDefault("li") {}
        CUIFHTMLItem* clone() const override { return cloneAs<CItemLI>(); }
        // The indent is the width of "ooooo" in the style's font.
        PegPoint layout(PegPoint position, std::int32_t maxWidth) override;
        // A black bullet ("square", "circle" or a dot by "type"), the content right of the indent.
        void draw(PegPoint origin, PegThing* thing) override;
        std::int32_t getIndent() const { return m_indent; }

    private:
        std::int32_t m_indent = 20;
    };

    // A text run. "$$NAME$$" draws as the value text of the model the bitmap stream factory
    // gives for the name (the text observes it and redraws its thing when it changes); without
    // a model it draws as "$NAME$". Lines of a text inside a link are underlined.
    class CItemText : public CUIFHTMLItem, public CUIFModelCB {
    public:
        ~CItemText() override;
        CUIFHTMLItem* clone() const override { return new CItemText; }
        std::int32_t parse(const char* text, std::int32_t length) override;
        // Wrapped in the style's font to the room from the position to the limit.
        PegPoint layout(PegPoint position, std::int32_t maxWidth) override;
        void draw(PegPoint origin, PegThing* thing) override;
        void onModelChanged() override;
        const std::string& getText() const { return m_text; }
        const std::vector<std::string>& getLines() const { return m_lines; }
        // The line with its model references replaced.
        std::string resolveReferences(const std::string& line);

    private:
        CUIFModel* modelOf(const std::string& name);

        std::string m_text;
        std::vector<std::string> m_lines;
        std::map<std::string, MMU::CRcPtr<CUIFModel>> m_models;
        PegThing* m_thing = nullptr;
    };

    // The item itself or its nearest ancestor with a non-empty "href"; null when none has one.
    static CUIFHTMLItem* linkOf(CUIFHTMLItem* item);
    static std::string hrefOf(const CUIFHTMLItem* item);
    // The item kinds as prototypes, once per run.
    static void registerItemKinds();
    // The root item of the page (null when nothing accepts its start); the kinds registered.
    static CUIFHTMLItem* parsePage(const std::string& page);
    // The text with its named entities decoded.
    static std::string decodeEntities(const char* text, std::size_t length);
    // A colour name ("black", "green", "blue", "red", "yellow", "white", "gray", "silver"),
    // else the fallback.
    static COLORVAL colorOf(const std::string& name, COLORVAL fallback);
};

}  // namespace UIF
