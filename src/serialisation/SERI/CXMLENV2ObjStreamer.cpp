/*
 * Turns a parsed element tree into object contents. The stack m_elements holds the reading
 * position: start() puts the top element on it, and each structural read finds its element below
 * the innermost one, pushes it, lets the object, attribute or collection read itself through this
 * same streamer, and pops it again. Value reads take their text from the innermost element.
 * Lookups mark elements used, so repeated reads of one name move on to the next element of that
 * name. After a format error objects and complex attributes are no longer read, while simple
 * attributes and collections still are.
 */
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"

#include <map>

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/CXMLENVElement.h"
#include "serialisation/SERI/CXMLENVParser.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"
#include "serialisation/SERI/ScanNumber.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

namespace {

template <class... Items>
void traceError(const Items&... items)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, items...);
}

// "%x" when the second character is x or X, as the readers of the system decide.
bool looksHexadecimal(const std::string& text)
{
    // Only the second character counts: "0x1F" passes, "-0x1F" does not, since its second
    // character is 0. The size is tested first because an empty text has no second character.
    return text.size() >= 2 && (text[1] == 'x' || text[1] == 'X');
}

// The value of an XML attribute, or none.
const std::string* attributeValue(const CXMLENVElement& element, const char* name)
{
    // Null tells a missing attribute from one with an empty value. The pointer leads into the
    // element's own attribute list, so it holds only while that list is unchanged.
    const CXMLENVAttribute* attribute = element.findAttribute(name);
    return attribute == nullptr ? nullptr : &attribute->getValue();
}

// The text between the first and the last double quote with each backslash dropped and
// the character after it kept; a text that does not start with a quote, or whose only
// quote is its first character, stays as it is. Entities are replaced in either case.
std::string stringValue(const std::string& text)
{
    if (text.empty() || text[0] != '"') return CUtilities::unescapeText(text);
    // Traced for the text "a\"b" with its outer quotes: the last quote is at index 5, the loop
    // covers 1 to 4, and the result is a"b.
    const std::size_t last = text.rfind('"');
    if (last == 0) return CUtilities::unescapeText(text);
    std::string value;
    value.reserve(last);
    for (std::size_t i = 1; i < last; ++i) {
        if (text[i] == '\\') {
            // A backslash right before the closing quote has no character to keep; stopping here
            // prevents the quote itself from being copied.
            if (++i == last) break;
        }
        value += text[i];
    }
    // Entities are replaced last, so that a quote or backslash they produce is not taken for a
    // delimiter or an escape.
    return CUtilities::unescapeText(value);
}

}  // namespace

CXMLENV2ObjStreamer::CXMLENV2ObjStreamer(BTI::ITypedReader* reader, CReferenceList* references,
                                         const std::string& sourceName)
    : m_parser(std::make_unique<CXMLENVParser>()), m_references(references)
{
    QEL_ASSERT(reader != nullptr);
    // Must come before parse(), whose error report carries the name.
    m_parser->setSourceName(sourceName);
    start(m_parser->parse(*reader));
}

// No parser is made here. The stack keeps plain pointers into the caller's tree, which therefore
// has to outlive the streamer.
CXMLENV2ObjStreamer::CXMLENV2ObjStreamer(CXMLENVElement* top, CReferenceList* references)
    : m_references(references)
{
    start(top);
}

// Defined here because destroying m_parser needs the complete parser type, which the header only
// declares.
CXMLENV2ObjStreamer::~CXMLENV2ObjStreamer() = default;

// A null top, the sign of a failed parse, leaves m_elements empty. innermost() then gives null and
// the reads return without changing their targets, so a caller may go on calling them and look at
// the state afterwards.
void CXMLENV2ObjStreamer::start(CXMLENVElement* top)
{
    m_top = top;
    if (top != nullptr) {
        m_elements.push_back(top);
        m_rootFlag = top->getName() == "root" ? 1 : 0;
        return;
    }
    setState(kStateBadFormat);
    traceError("CXMLENV2ObjStreamer: bad format error detected during xml parsing");
}

// Nothing is opened per object: the levels are kept by the push and pop in the structural reads,
// so one context serves them all and endObject() has nothing to undo.
ISerContext& CXMLENV2ObjStreamer::beginObject()
{
    return *this;
}

void CXMLENV2ObjStreamer::endObject() {}

int CXMLENV2ObjStreamer::getCurrentPos()
{
    return 0;
}

bool CXMLENV2ObjStreamer::isOK()
{
    return isGood();
}

IStreamer::CReferenceList* CXMLENV2ObjStreamer::getReferences()
{
    return m_references;
}

int CXMLENV2ObjStreamer::readRaw(void*, int)
{
    TCSI::assertionFailed(__FILE__, __LINE__);
}

void CXMLENV2ObjStreamer::reserved() {}

int CXMLENV2ObjStreamer::getFormat()
{
    return m_rootFlag;
}

bool CXMLENV2ObjStreamer::hasElement(const std::string& name)
{
    CXMLENVElement* element = innermost();
    return element != nullptr && element->findChild(name, false) != nullptr;
}

// This and the next two forward to the input side, so that a call made through the context
// interface ends in the same reading code as one made on the streamer.
void CXMLENV2ObjStreamer::streamCollection(ICollectionAttribute& collection)
{
    IInputStreamer::streamCollection(collection);
}

void CXMLENV2ObjStreamer::streamComplexAttribute(CComplexAttribute& attribute)
{
    IInputStreamer::streamComplexAttribute(attribute);
}

void CXMLENV2ObjStreamer::streamSimpleAttribute(ISimpleAttribute& attribute)
{
    IInputStreamer::streamSimpleAttribute(attribute);
}

CXMLENVElement* CXMLENV2ObjStreamer::innermost() const
{
    return m_elements.empty() ? nullptr : m_elements.back();
}

// Each call may use up one "e" child, so a value read should call it once. With "e" children
// holding 10 and 20, the first read gets 10 and the second 20; when none is left, the element's
// own text is taken.
CXMLENVElement* CXMLENV2ObjStreamer::valueElement()
{
    CXMLENVElement* element = innermost();
    if (element != nullptr && element->firstChild() != nullptr) {
        if (CXMLENVElement* item = element->findChild("e", true)) return item;
    }
    return element;
}

// Values

void CXMLENV2ObjStreamer::failValue(const CXMLENVElement& element)
{
    traceError("CXMLENV2ObjStreamer: could not convert the value of ", element.getName());
    setState(kStateBadFormat);
}

// An empty text leaves the variable alone; one that does not convert also sets state 3.
template <class T, class Convert>
CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readNumber(T& value, Convert convert)
{
    CXMLENVElement* element = valueElement();
    if (element == nullptr || element->getText().empty()) return *this;
    // convertUnsigned() and the bool converter write only after a successful scan, so with them a
    // text that fails leaves the variable as it was.
    if (!convert(element->getText(), value)) failValue(*element);
    return *this;
}

namespace {

// "%x", or the given base otherwise; the 32 bits kept in the variable's type.
template <class T>
bool convertUnsigned(const std::string& text, int base, T& value)
{
    std::uint32_t number = 0;
    if (!scanULong(text, looksHexadecimal(text) ? 16 : base, number)) return false;
    // Narrowing keeps the low bits: 70000 becomes 4464 in an unsigned 16 bit variable, and 65535
    // becomes -1 in a signed one.
    value = static_cast<T>(number);
    return true;
}

}  // namespace

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readLong(std::int32_t& value)
{
    return readNumber(value, [](const std::string& text, std::int32_t& v) {
        // Hexadecimal texts take the unsigned path so that all 32 bits are available: 0xFFFFFFFF
        // arrives as -1.
        if (looksHexadecimal(text)) return convertUnsigned(text, 16, v);
        return scanLong(text, 0, v);  // "%li"
    });
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readULong(std::uint32_t& value)
{
    return readNumber(value, [](const std::string& text, std::uint32_t& v) { return convertUnsigned(text, 10, v); });
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readShort(std::int16_t& value)
{
    return readNumber(value, [](const std::string& text, std::int16_t& v) { return convertUnsigned(text, 10, v); });
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readUShort(std::uint16_t& value)
{
    return readNumber(value, [](const std::string& text, std::uint16_t& v) { return convertUnsigned(text, 10, v); });
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readFloat(float& value)
{
    return readNumber(value, [](const std::string& text, float& v) { return scanFloat(text, v); });
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readDouble(double& value)
{
    return readNumber(value, [](const std::string& text, double& v) { return scanDouble(text, v); });
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readBool(bool& value)
{
    return readNumber(value, [](const std::string& text, bool& v) {
        // Booleans are read as numbers: 0 gives false, any other number, such as 2 or -1, gives
        // true.
        std::int32_t number = 0;
        if (!scanLong(text, 0, number)) return false;
        v = number != 0;
        return true;
    });
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readChar(char& value)
{
    CXMLENVElement* element = valueElement();
    if (element == nullptr || element->getText().empty()) return *this;
    // Unescaped before the first character is taken; otherwise an entity would yield just its
    // ampersand.
    const std::string text = CUtilities::unescapeText(element->getText());
    if (!text.empty()) value = text[0];
    return *this;
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readUChar(unsigned char& value)
{
    // Starts from the present value, so that an empty text, on which readChar() writes nothing,
    // leaves the variable unchanged.
    char c = static_cast<char>(value);
    readChar(c);
    value = static_cast<unsigned char>(c);
    return *this;
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readString(std::string& value)
{
    // Unlike the number reads there is no early return on an empty text: it is a valid value and
    // is handed on as an empty string.
    if (CXMLENVElement* element = valueElement()) takeString(stringValue(element->getText()), value);
    return *this;
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readByteArray(BTI::CByteArray& value)
{
    CXMLENVElement* element = valueElement();
    if (element != nullptr && !CUtilities::fromBase64(element->getText(), value)) failValue(*element);
    return *this;
}

// Structure

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readComplexType(IComplexType& object)
{
    CXMLENVElement* parent = innermost();
    if (!isOK() || parent == nullptr) return *this;
    // Marking the element used lets the next call with the same object name find the following
    // object instead of this one.
    CXMLENVElement* element = parent->findChild(object.getName(), true);
    if (element == nullptr) {
        traceError("CXMLENV2ObjStreamer failed to parse IComplexType: ", object.getName());
        setState(kStateBadFormat);
        return *this;
    }
    m_elements.push_back(element);
    std::uint32_t id = 0;
    // ID and VERSION are set before readFrom(), so the object can already consult them while it
    // reads. A missing or unreadable one leaves the object's own value in place.
    if (const std::string* text = attributeValue(*element, "ID"); text != nullptr && scanULong(*text, 10, id)) {
        // Only the low 16 bits are kept: 65537 becomes 1.
        object.setObjectId(static_cast<std::uint16_t>(id));  // "%hu"
    }
    std::int32_t version = 0;
    if (const std::string* text = attributeValue(*element, "VERSION"); text != nullptr && scanLong(*text, 10, version)) {
        object.setVersion(version);
    }
    object.readFrom(*this);
    m_elements.pop_back();
    return *this;
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readSimpleAttribute(ISimpleAttribute& attribute)
{
    CXMLENVElement* parent = innermost();
    if (parent == nullptr) return *this;
    CXMLENVElement* element = parent->findChild(attribute.getName(), true);
    if (element == nullptr) {
        // An absent optional attribute is no error and keeps the value it had before the call.
        if (attribute.isMandatory()) {
            traceError("CXMLENV2ObjStreamer failed to parse ISimpleAttribute: ", attribute.getName());
            setState(kStateBadFormat);
        }
        return *this;
    }
    m_elements.push_back(element);
    attribute.readFrom(*this);
    // The alias is handled after readFrom(), so that the clone is taken from the attribute with
    // its new value. The original keeps its own alias; a null clone adds nothing to the list.
    const std::string* alias = attributeValue(*element, "alias");
    if (alias != nullptr && !alias->empty()) {
        if (ISimpleAttribute* copy = attribute.clone()) {
            copy->setAlias(*alias);
            getAliasedAttributes().push_back(MMU::CGenericRCPtr<ISimpleAttribute>(copy));
        }
    }
    m_elements.pop_back();
    return *this;
}

// The count is what the document holds: the children over the number of their different
// names, or the pieces of the text when "SIZE" announces a simple collection written as
// one text. A "SIZE" that disagrees with the pieces is a format error, and the collection
// gets the pieces there are (at most one more than "SIZE"), never a count the document does
// not back.
CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readCollection(ICollectionAttribute& collection)
{
    CXMLENVElement* parent = innermost();
    if (parent == nullptr) return *this;
    CXMLENVElement* element = parent->findChild(collection.getName(), true);
    if (element == nullptr) {
        traceError("CXMLENV2ObjStreamer failed to parse ICollectionAttribute: ", collection.getName());
        setState(kStateBadFormat);
        return *this;
    }
    m_elements.push_back(element);
    std::map<std::string, std::int32_t> names;
    element->countChildrenByName(names);
    std::int32_t size = 0;
    // No children means either an empty collection or values written as one text. Without a
    // positive "SIZE" the size stays 0 and the text is not split.
    if (names.empty()) {
        std::int32_t announced = 0;
        const std::string* text = attributeValue(*element, "SIZE");
        if (text != nullptr && scanLong(*text, 10, announced) && announced > 0) {
            // Tested before the split, so a refused collection creates no pieces and its setSize()
            // is not reached. With a limit of 10 and 8 values read, an announced 3 exceeds the
            // remaining 2.
            if (m_valueLimit != 0 && static_cast<std::size_t>(announced) > m_valueLimit - m_values) {
                traceError("CXMLENV2ObjStreamer: more than ", static_cast<std::uint32_t>(m_valueLimit),
                           " values in simple collections: refused");
                setState(kStateBadFormat);
                m_elements.pop_back();
                return *this;
            }
            // The pieces become "e" children, which valueElement() then hands out one by one. For
            // "SIZE" 3, the text "1 2" gives 2 pieces and "1 2 3 4 5" gives 4; both differ from 3
            // and set state 3.
            size = element->splitText(announced);
            m_values += static_cast<std::size_t>(size);
            if (size != announced) {
                traceError("CXMLENV2ObjStreamer: could not parse simple collection");
                setState(kStateBadFormat);
            }
        }
    } else {
        // Items may consist of several elements side by side: six children under two different
        // names make 3 items. The divisor cannot be 0, as names is not empty here.
        size = element->childCount() / static_cast<std::int32_t>(names.size());
    }
    collection.setSize(size);
    collection.readFrom(*this);
    m_elements.pop_back();
    return *this;
}

CXMLENV2ObjStreamer& CXMLENV2ObjStreamer::readComplexAttribute(CComplexAttribute& attribute)
{
    CXMLENVElement* parent = innermost();
    if (!isOK() || parent == nullptr) return *this;
    CXMLENVElement* element = parent->findChild(attribute.getName(), true);
    if (element == nullptr) {
        // A factory marks an attribute that may be null, so its absence is read as null; without
        // one the element is required.
        if (attribute.hasFactory()) {
            attribute.setNull();
        } else {
            traceError("CXMLENV2ObjStreamer failed to parse CComplexAttribute: ", attribute.getName());
            setState(kStateBadFormat);
        }
        return *this;
    }
    m_elements.push_back(element);
    // "TYPE" wins when both attributes are present. Having neither counts as null, and only the
    // spellings "null" and "NULL" do so too; any other text is passed on as the type.
    const std::string* type = attributeValue(*element, "TYPE");
    if (type == nullptr) type = attributeValue(*element, "v");
    if (type == nullptr || *type == "null" || *type == "NULL") {
        if (attribute.hasFactory()) attribute.setNull();
        else setState(kStateBadFormat);  // a fixed object cannot be null
    } else if (!readNestedObject(attribute, *type)) {
        traceError("CXMLENV2ObjStreamer failed create CComplexAttribute: ", attribute.getName());
        setState(kStateBadFormat);
    }
    m_elements.pop_back();
    return *this;
}

}  // namespace SERI
