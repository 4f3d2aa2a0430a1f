// One node of the element tree that CXMLENVParser builds: the element's name, its XML
// attributes, its text and its child elements, in document order. The XMLENV reader
// looks elements up by name and marks each one used when it takes it, so that every
// element is read at most once.
#pragma once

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

    CXMLENVElement() = default;
    explicit CXMLENVElement(std::string name) : m_name(std::move(name)) {}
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
    bool isUsed() const { return m_used; }
    void setUsed(bool used) { m_used = used; }
    const CAttributes& getAttributes() const { return m_attributes; }
    // The children in document order:
    //     for (CXMLENVElement* c = e.firstChild(); c != nullptr; c = c->nextSibling()) ...
    CXMLENVElement* firstChild() const { return m_firstChild.get(); }
    CXMLENVElement* nextSibling() const { return m_nextSibling.get(); }

    // A not yet used element of that name (exact, or ignoring letter case): first the
    // direct children in order, then depth first inside each unused child. Marks it used
    // when asked. None when there is no such element.
    CXMLENVElement* findChild(const std::string& name, bool markUsed);
    // The first XML attribute of that name, ignoring letter case; none when missing.
    const CXMLENVAttribute* findAttribute(const std::string& name) const;
    // Adds 1 to the count of each child's name.
    void countChildrenByName(std::map<std::string, std::int32_t>& counts) const;
    std::int32_t childCount() const { return m_childCount; }
    // An element with text and no children gets one child "e" per run of non-blank
    // characters of the text; answers their number (0 otherwise).
    std::int32_t splitText();

    void addAttribute(CXMLENVAttribute attribute);
    CXMLENVElement* addChild(std::unique_ptr<CXMLENVElement> child);

    // Writes the subtree to the "SERI" channel at Warning level, one line per element.
    void dumpTree() const;

private:
    std::string m_name;
    bool m_used = false;
    std::string m_text;
    CAttributes m_attributes;
    std::int32_t m_childCount = 0;
    std::unique_ptr<CXMLENVElement> m_firstChild;
    CXMLENVElement* m_lastChild = nullptr;
    // Owned here: the first child holds the whole row of its siblings.
    std::unique_ptr<CXMLENVElement> m_nextSibling;
};

}  // namespace SERI
