/*
 * Keeps a tree of named elements with text and attributes, and finds children that have not been
 * used yet. Each element owns its first child and its next sibling, so a level is a linked list;
 * m_lastChild is a plain pointer for appending. findChild() looks among direct children, then
 * deeper, and can mark its find used, which hides it from later lookups. Large levels get a name
 * index and m_openFrom remembers where deeper searches may start; addChild() keeps both up to
 * date, so children have to be added through it.
 */
#include "serialisation/SERI/CXMLENVElement.h"

#include <unordered_map>

#include "framework/TCSI/CTraceChannel.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/TextChars.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

namespace {

// Ends with a blank and without the closing bracket, because dumpTree() adds a different ending
// for elements with and without content. Values are written as stored, without escaping.
std::string beginTag(const CXMLENVElement& element)
{
    std::string line = "<" + element.getName() + " ";
    for (const auto& attribute : element.getAttributes()) {
        line += attribute.getName() + "=\"" + attribute.getValue() + "\" ";
    }
    return line;
}

void dumpLine(const std::string& line)
{
    QEL_TRACE(SERI::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, line);
}

std::string upperName(std::string name)
{
    UTIL::toUpper(name);
    return name;
}

// Elements with at least this many children get a name index at their first lookup.
constexpr std::int32_t kIndexedChildren = 32;

}  // namespace

// The children of each name in document order, with the position before which all are used.
class CXMLENVElement::CNameIndex {
public:
    // unusedFrom only moves forward, so reading n children of one name in turn passes each used
    // child once instead of rescanning from the start.
    struct Row {
        std::vector<CXMLENVElement*> children;
        std::size_t unusedFrom = 0;
    };

    // Children already used are entered as well; firstUnused() skips them.
    explicit CNameIndex(const CXMLENVElement& parent)
    {
        for (CXMLENVElement* child = parent.firstChild(); child != nullptr; child = child->nextSibling()) add(child);
    }

    // The upper-cased name as key makes lookups ignore letter case, as the linear search in
    // directChild() does.
    void add(CXMLENVElement* child) { m_rows[upperName(child->getName())].children.push_back(child); }

    CXMLENVElement* firstUnused(const std::string& name)
    {
        const auto found = m_rows.find(upperName(name));
        if (found == m_rows.end()) return nullptr;
        Row& row = found->second;
        while (row.unusedFrom < row.children.size() && row.children[row.unusedFrom]->isUsed()) ++row.unusedFrom;
        return row.unusedFrom < row.children.size() ? row.children[row.unusedFrom] : nullptr;
    }

private:
    std::unordered_map<std::string, Row> m_rows;
};

CXMLENVElement::CXMLENVElement() = default;

CXMLENVElement::CXMLENVElement(std::string name) : m_name(std::move(name)) {}

CXMLENVElement::~CXMLENVElement()
{
    // Children and siblings are taken apart here, so no destructor recurses.
    std::vector<std::unique_ptr<CXMLENVElement>> pending;
    // The links are moved out before an element dies, so its own destructor finds both empty and
    // ends at once, however long the sibling list or deep the tree.
    if (m_firstChild) pending.push_back(std::move(m_firstChild));
    if (m_nextSibling) pending.push_back(std::move(m_nextSibling));
    while (!pending.empty()) {
        std::unique_ptr<CXMLENVElement> element = std::move(pending.back());
        pending.pop_back();
        if (element->m_firstChild) pending.push_back(std::move(element->m_firstChild));
        if (element->m_nextSibling) pending.push_back(std::move(element->m_nextSibling));
    }
}

CXMLENVElement* CXMLENVElement::directChild(const std::string& name)
{
    // Built once, when a lookup meets 32 or more children, and kept from then on; with 31 the list
    // is scanned. Both ways give the first unused child in document order.
    if (m_index == nullptr && m_childCount >= kIndexedChildren) m_index = std::make_unique<CNameIndex>(*this);
    if (m_index != nullptr) return m_index->firstUnused(name);
    for (CXMLENVElement* child = m_firstChild.get(); child != nullptr; child = child->m_nextSibling.get()) {
        if (!child->m_used && equalIgnoringCase(child->m_name, name)) return child;
    }
    return nullptr;
}

// The given element itself is tested first; null in gives null out.
CXMLENVElement* CXMLENVElement::firstOpen(CXMLENVElement* from)
{
    while (from != nullptr && !from->isOpen()) from = from->m_nextSibling.get();
    return from;
}

// Example: this holds A with a childless B, then C with X. A search for X finds no direct child,
// enters A, finds nothing to descend into, goes on to A's sibling C and finds X there, with C as
// owner. Without markUsed no element is marked, but the m_openFrom hints still advance.
CXMLENVElement* CXMLENVElement::findChild(const std::string& name, bool markUsed)
{
    CXMLENVElement* owner = this;
    CXMLENVElement* found = directChild(name);
    // Depth first through the unused children that still hold unused children, each
    // level's direct children first; the path is kept in a list, so deep trees stay off
    // the call stack.
    std::vector<CXMLENVElement*> path;
    CXMLENVElement* next = nullptr;
    if (found == nullptr) next = m_openFrom = firstOpen(m_openFrom);
    while (next != nullptr || !path.empty()) {
        if (next == nullptr) {
            // Taken from the path's last element before that is removed: the search continues with
            // its next open sibling.
            next = firstOpen(path.back()->m_nextSibling.get());
            path.pop_back();
            continue;
        }
        found = next->directChild(name);
        if (found != nullptr) {
            owner = next;
            break;
        }
        path.push_back(next);
        next = next->m_openFrom = firstOpen(next->m_openFrom);
    }
    if (found != nullptr && markUsed) {
        // The counter belongs to the direct parent, which may lie below the element the search
        // began at; hence owner is tracked along with found.
        found->m_used = true;
        ++owner->m_usedChildren;
    }
    return found;
}

// With duplicate names the first attribute wins. The pointer may dangle after the next
// addAttribute(), which can move the list.
const CXMLENVAttribute* CXMLENVElement::findAttribute(const std::string& name) const
{
    for (const auto& attribute : m_attributes) {
        if (equalIgnoringCase(attribute.getName(), name)) return &attribute;
    }
    return nullptr;
}

// Adds to what the map already holds, so a caller wanting this element's counts alone passes an
// empty one. Used children count too.
void CXMLENVElement::countChildrenByName(std::map<std::string, std::int32_t>& counts) const
{
    for (const CXMLENVElement* child = firstChild(); child != nullptr; child = child->nextSibling()) {
        ++counts[child->m_name];
    }
}

std::int32_t CXMLENVElement::splitText(std::int32_t most)
{
    if (m_text.empty() || m_firstChild) return 0;
    std::size_t i = 0;
    // Letting the count reach most + 1 is how a caller notices surplus text without splitting all
    // of it: with most 3, "1 2 3 4 5" stops after 4 pieces.
    while (i < m_text.size() && m_childCount <= most) {
        while (i < m_text.size() && isBlank(m_text[i])) ++i;
        const std::size_t start = i;
        while (i < m_text.size() && !isBlank(m_text[i])) ++i;
        // False after trailing blanks, which would otherwise add an empty piece.
        if (i > start) {
            auto piece = std::make_unique<CXMLENVElement>("e");
            piece->m_text = m_text.substr(start, i - start);
            addChild(std::move(piece));
        }
    }
    return childCount();
}

void CXMLENVElement::addAttribute(CXMLENVAttribute attribute)
{
    if (m_attributes.empty()) m_attributes.reserve(2);  // class elements carry two
    m_attributes.push_back(std::move(attribute));
}

CXMLENVElement* CXMLENVElement::addChild(std::unique_ptr<CXMLENVElement> child)
{
    CXMLENVElement* added = child.get();
    // The parent owns only the first child; every later one is owned by the sibling before it.
    if (m_lastChild == nullptr) m_firstChild = std::move(child);
    else m_lastChild->m_nextSibling = std::move(child);
    m_lastChild = added;
    ++m_childCount;
    // A hint that ran past the last child, or was never set, starts at the new one.
    if (m_openFrom == nullptr) m_openFrom = added;
    if (m_index != nullptr) m_index->add(added);
    return added;
}

void CXMLENVElement::dumpTree() const
{
    // Leaves early, as building the lines would be wasted work when the level is off.
    if (!SERI::traceChannel().isEnabled(TCSI::Level::Warning)) return;
    std::vector<const CXMLENVElement*> open;
    // An element with children opens a level; the others are one line each.
    const CXMLENVElement* next = this;
    while (next != nullptr) {
        if (next->m_firstChild) {
            dumpLine(beginTag(*next) + ">");
            open.push_back(next);
            next = next->m_firstChild.get();
            continue;
        }
        if (next->m_text.empty()) dumpLine(beginTag(*next) + "/>");
        else dumpLine(beginTag(*next) + ">" + next->m_text + "</" + next->m_name + ">");
        // Up to the next sibling, closing the levels that are done.
        next = next == this ? nullptr : next->m_nextSibling.get();
        // One finished leaf can close several levels at once. Reaching this ends the walk, so
        // siblings of the starting element are not written.
        while (next == nullptr && !open.empty()) {
            dumpLine("</" + open.back()->m_name + ">");
            const CXMLENVElement* done = open.back();
            open.pop_back();
            next = done == this ? nullptr : done->m_nextSibling.get();
        }
    }
}

}  // namespace SERI
