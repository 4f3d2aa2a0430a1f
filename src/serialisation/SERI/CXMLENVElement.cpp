#include "serialisation/SERI/CXMLENVElement.h"

#include "framework/TCSI/CTraceChannel.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first unused direct child of that name.
CXMLENVElement* directChild(const CXMLENVElement::CChildren& children, const std::string& name)
{
    for (const auto& child : children) {
        if (!child->isUsed() && sameName(child->getName(), name)) return child.get();
    }
    return nullptr;
}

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

}  // namespace

CXMLENVElement::~CXMLENVElement()
{
    CChildren pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<CXMLENVElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto& child : element->m_children) pending.push_back(std::move(child));
        element->m_children.clear();
    }
}

CXMLENVElement* CXMLENVElement::findChild(const std::string& name, bool markUsed)
{
    CXMLENVElement* found = directChild(m_children, name);
    // Depth first through the unused children, each level's direct children first; an
    // explicit stack keeps deep trees off the call stack.
    struct Frame {
        CXMLENVElement* element;
        std::size_t next;
    };
    std::vector<Frame> stack;
    if (found == nullptr) stack.push_back({this, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.element->m_children.size()) {
            stack.pop_back();
            continue;
        }
        CXMLENVElement* child = top.element->m_children[top.next++].get();
        if (child->m_used) continue;
        found = directChild(child->m_children, name);
        if (found != nullptr) break;
        stack.push_back({child, 0});
    }
    if (found != nullptr && markUsed) found->m_used = true;
    return found;
}

const CXMLENVAttribute* CXMLENVElement::findAttribute(const std::string& name) const
{
    for (const auto& attribute : m_attributes) {
        if (sameName(attribute.getName(), name)) return &attribute;
    }
    return nullptr;
}

void CXMLENVElement::countChildrenByName(std::map<std::string, std::int32_t>& counts) const
{
    for (const auto& child : m_children) ++counts[child->m_name];
}

std::int32_t CXMLENVElement::splitText()
{
    if (m_text.empty() || !m_children.empty()) return 0;
    std::size_t i = 0;
    while (i < m_text.size()) {
        while (i < m_text.size() && isBlank(m_text[i])) ++i;
        const std::size_t start = i;
        while (i < m_text.size() && !isBlank(m_text[i])) ++i;
        if (i > start) {
            auto piece = std::make_unique<CXMLENVElement>("e");
            piece->m_text = m_text.substr(start, i - start);
            m_children.push_back(std::move(piece));
        }
    }
    return childCount();
}

CXMLENVElement* CXMLENVElement::addChild(std::unique_ptr<CXMLENVElement> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void CXMLENVElement::dumpTree() const
{
    if (!SERI::traceChannel().isEnabled(TCSI::Level::Warning)) return;
    struct Frame {
        const CXMLENVElement* element;
        std::size_t next;
    };
    std::vector<Frame> stack;
    // An element with children opens a level; the others are one line each.
    auto visit = [&stack](const CXMLENVElement& element) {
        if (!element.m_children.empty()) {
            dumpLine(beginTag(element) + ">");
            stack.push_back({&element, 0});
        } else if (element.m_text.empty()) {
            dumpLine(beginTag(element) + "/>");
        } else {
            dumpLine(beginTag(element) + ">" + element.m_text + "</" + element.m_name + ">");
        }
    };
    visit(*this);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.element->m_children.size()) {
            visit(*top.element->m_children[top.next++]);
        } else {
            dumpLine("</" + top.element->m_name + ">");
            stack.pop_back();
        }
    }
}

}  // namespace SERI
