// One node of the element tree that CXMLENVParser builds: the element's name, its XML
// attributes, its text and its child elements, in document order. The XMLENV reader
// looks elements up by name and marks each one used when it takes it, so that every
// element is read at most once.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SERI {

class CXMLENVAttribute {
public:
    CXMLENVAttribute() = default;
    CXMLENVAttribute(std::string name, std::string value) : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::string& getName() const { return m_name; }
    const std::string& getValue() const { return m_value; }
    std::string& name() { return m_name; }
    std::string& value() { return m_value; }

private:
    std::string m_name;
    std::string m_value;
};

class CXMLENVElement {
public:
    using CAttributes = std::vector<CXMLENVAttribute>;

    CXMLENVElement();
    explicit CXMLENVElement(std::string name);
    // Frees the subtree without recursion, however deep it is.
    ~CXMLENVElement();
    CXMLENVElement(const CXMLENVElement&) = delete;
    CXMLENVElement& operator=(const CXMLENVElement&) = delete;

    const std::string& getName() const { return m_name; }
    std::string& name() { return m_name; }
    // The text as collected: leading white space dropped, everything else kept (quotes
    // included); the pieces around child elements joined.
    const std::string& getText() const { return m_text; }
    std::string& text() { return m_text; }
    // Set when a lookup takes the element; never cleared.
    bool isUsed() const { return m_used; }
    // The line of the document (from 1) on which the element's begin tag stands; 0 for an
    // element the parser did not make.
    std::int32_t getLine() const { return m_line; }
    void setLine(std::int32_t line) { m_line = line; }
    const CAttributes& getAttributes() const { return m_attributes; }
    // The children in document order:
    //     for (CXMLENVElement* c = e.firstChild(); c != nullptr; c = c->nextSibling()) ...
    CXMLENVElement* firstChild() const { return m_firstChild.get(); }
    CXMLENVElement* nextSibling() const { return m_nextSibling.get(); }

    // A not yet used element of that name (exact, or ignoring letter case): first the
    // direct children in order, then depth first inside each unused child. Marks it used
    // when asked. None when there is no such element. Taking the children of a large
    // element one by one costs about the same for each, however many there are.
    CXMLENVElement* findChild(const std::string& name, bool markUsed);
    // The first XML attribute of that name, ignoring letter case; none when missing.
    const CXMLENVAttribute* findAttribute(const std::string& name) const;
    // Adds 1 to the count of each child's name.
    void countChildrenByName(std::map<std::string, std::int32_t>& counts) const;
    std::int32_t childCount() const { return m_childCount; }
    // An element with text and no children gets one child "e" per run of non-blank
    // characters of the text, at most one more than the most asked for; answers their number
    // (0 otherwise).
    std::int32_t splitText(std::int32_t most = INT32_MAX - 1);

    void addAttribute(CXMLENVAttribute attribute);
    CXMLENVElement* addChild(std::unique_ptr<CXMLENVElement> child);

    // Writes the subtree to the "SERI" channel at Warning level, one line per element.
    void dumpTree() const;

private:
    class CNameIndex;

    // The first unused direct child of that name.
    CXMLENVElement* directChild(const std::string& name);
    // The first child, from `from` on, that is unused and still has unused children: the
    // only children a deeper search can find something in.
    static CXMLENVElement* firstOpen(CXMLENVElement* from);
    bool isOpen() const { return !m_used && m_usedChildren < m_childCount; }

    std::string m_name;
    bool m_used = false;
    std::int32_t m_line = 0;
    std::string m_text;
    CAttributes m_attributes;
    std::int32_t m_childCount = 0;
    // Children taken by lookups. Used flags are only ever set, so every child before
    // m_openFrom is used or has no unused child left.
    std::int32_t m_usedChildren = 0;
    CXMLENVElement* m_openFrom = nullptr;
    // The children by upper-cased name, built at the first lookup in a large element.
    std::unique_ptr<CNameIndex> m_index;
    std::unique_ptr<CXMLENVElement> m_firstChild;
    CXMLENVElement* m_lastChild = nullptr;
    // Owned here: the first child holds the whole row of its siblings.
    std::unique_ptr<CXMLENVElement> m_nextSibling;
};

}  // namespace SERI
