/*
 * Makes the objects of a namespace file while it is read, and reports what is wrong with their
 * line and full name. The constructor puts the reader into a thread-local slot, where
 * streamEntries finds it. The enter and leave calls keep the path, the attribute key and the
 * unknown-type flag that create and the report methods rely on, so they have to come in pairs.
 * Readers on one thread have to be destroyed in the reverse order of their making.
 */
#include "emulator/PFE/CNamespaceReader.h"

#include "emulator/PFE/CAttribute.h"
#include "emulator/PFE/CExpression.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "framework/TCSI/TraceLevels.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/CXMLENVElement.h"

namespace PFE {

namespace {

thread_local CNamespaceReader* t_current = nullptr;

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

}  // namespace

CNamespaceReader::CNamespaceReader(CExpressionNamespace& space, SERI::CXMLENV2ObjStreamer& streamer)
    : m_space(space), m_streamer(streamer), m_previous(t_current)
{
    t_current = this;
}

CNamespaceReader::~CNamespaceReader()
{
    // Gives the slot back to the outer reader when one reading runs inside another, or to null.
    t_current = m_previous;
}

CNamespaceReader* CNamespaceReader::current()
{
    return t_current;
}

SERI::IComplexType* CNamespaceReader::create(const std::string& typeName)
{
    const std::int32_t line = currentLine();
    m_lastLine = line;
    SERI::IComplexType* object = CExpressionFactory::getInstance().create(typeName);
    // The object keeps its line, so that it can still be placed when it is refused or dropped
    // later.
    if (auto* expression = dynamic_cast<CExpression*>(object)) expression->setLine(line);
    if (auto* attribute = dynamic_cast<CAttribute*>(object)) attribute->setLine(line);
    if (object == nullptr) {
        // Stays set for reportRefusedValue, which would otherwise report the same entry again as
        // having no value.
        m_unknownType = true;
        if (m_inAttribute) {
            report(TCSI::Level::Error, line, "attribute '" + m_attributeKey + "': unknown type " + quoted(typeName));
        } else {
            report(TCSI::Level::Error, line, "unknown expression type " + quoted(typeName));
        }
    }
    return object;
}

bool CNamespaceReader::hasChild(const char* name) const
{
    const SERI::CXMLENVElement* element = m_streamer.getCurrentElement();
    if (element == nullptr) return false;
    // Looks at direct children only, not at deeper levels.
    for (const SERI::CXMLENVElement* child = element->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (UTIL::equalsIgnoreCase(child->getName().c_str(), name)) return true;
    }
    return false;
}

std::int32_t CNamespaceReader::currentLine() const
{
    const SERI::CXMLENVElement* element = m_streamer.getCurrentElement();
    const std::int32_t line = element != nullptr ? element->getLine() : 0;
    return line != 0 ? line : m_lastLine;
}

void CNamespaceReader::reportMissingCollection(const char* name)
{
    report(TCSI::Level::Error, currentLine(), std::string("no element \"") + name + "\"");
}

void CNamespaceReader::reportMissingText(const char* name)
{
    report(TCSI::Level::Error, currentLine(), "attribute '" + m_attributeKey + "' has no element \"" + name + "\"");
}

void CNamespaceReader::enterExpression(const std::string& key)
{
    // Cleared for each entry, or an unknown type in one would silence the missing value of the
    // next.
    m_unknownType = false;
    // Each element holds a full name: key "B" under "A" pushes "A.B", so leaving takes no more
    // than a pop.
    m_path.push_back(path().empty() ? key : path() + "." + key);
}

void CNamespaceReader::leaveExpression()
{
    if (!m_path.empty()) m_path.pop_back();
}

void CNamespaceReader::enterAttribute(const std::string& key)
{
    m_unknownType = false;
    m_attributeKey = key;
    m_inAttribute = true;
}

void CNamespaceReader::leaveAttribute()
{
    // The key itself stays until the next attribute; only the flag tells whether it is current.
    m_inAttribute = false;
}

void CNamespaceReader::report(std::int32_t level, std::int32_t line, const std::string& text)
{
    // A 0 goes out with the report but does not wipe out the last known line.
    if (line != 0) m_lastLine = line;
    m_space.report(level, line, path(), text);
}

void CNamespaceReader::reportRefusedValue(const std::string& key, const SERI::IComplexType* created, bool attribute)
{
    const std::string entry = attribute ? "attribute '" + key + "': " : std::string();
    if (created == nullptr) {
        // An unknown type was reported when it was met.
        if (!m_unknownType) report(TCSI::Level::Error, currentLine(), entry + "no value");
        return;
    }
    std::int32_t line = currentLine();
    // An object that carries its own line is placed there; one of another class keeps the line of
    // the element being read.
    if (const auto* expression = dynamic_cast<const CExpression*>(created)) line = expression->getLine();
    if (const auto* held = dynamic_cast<const CAttribute*>(created)) line = held->getLine();
    report(TCSI::Level::Error, line,
           entry + quoted(created->getName()) + " is not " + (attribute ? "an attribute" : "an expression") + " and is left out");
}

void CNamespaceReader::reportRepeatedKey(const std::string& key, std::int32_t line, bool attribute)
{
    if (attribute) {
        report(TCSI::Level::Warning, line, "attribute '" + key + "' is given again: the first one stays, this one is ignored");
    } else {
        // The text names no key, so the call has to come before leaveExpression, while path()
        // still ends in it.
        report(TCSI::Level::Warning, line, "the key is given again: the first expression of this name stays, this one is ignored");
    }
}

}  // namespace PFE
