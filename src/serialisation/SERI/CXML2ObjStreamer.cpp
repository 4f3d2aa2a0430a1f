/*
 * Reads serialisable objects from XML: each read method finds the begin tag of its element, takes
 * what it needs from the XML attributes, lets the object read its own content through this
 * streamer and then checks the end tag. m_currentTag and m_attributes describe the tag read last
 * and are overwritten by nested elements. The stack of contexts keeps the element names of the
 * enclosing levels. Errors are recorded in the stream state and reported through CStreamingError
 * with the position of the reader.
 */
#include "serialisation/SERI/CXML2ObjStreamer.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CStreamingError.h"
#include "serialisation/SERI/CXmlReaderContext.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"
#include "serialisation/SERI/ScanNumber.h"
#include "serialisation/SERI/TextChars.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

namespace {

// The name must be given in upper case, as readAttributes stores it. The pointer leads into the
// list and is good only until the next tag is read into it.
const std::string* findAttribute(const CUtilities::CAttributeList& attributes, const char* name)
{
    const auto found = std::find_if(attributes.begin(), attributes.end(),
                                    [name](const auto& entry) { return entry.first == name; });
    return found == attributes.end() ? nullptr : &found->second;
}

// atoi: white space, a sign and decimal digits; no digits give 0.
std::int32_t leadingNumber(const std::string& text)
{
    std::int32_t value = 0;
    scanLong(text, 10, value);
    return value;
}

}  // namespace

CXML2ObjStreamer::CXML2ObjStreamer(BTI::ITypedReader* reader, CReferenceList* references)
    : m_references(references), m_reader(reader)
{
    QEL_ASSERT(reader != nullptr);
    // The context of the outermost level has no name and stays for the life of the streamer, so
    // m_current always points to something.
    m_contexts.push_back(std::make_unique<CXmlReaderContext>(std::string(), this));
    m_current = m_contexts.back().get();
}

CXML2ObjStreamer::~CXML2ObjStreamer() = default;

ISerContext& CXML2ObjStreamer::beginObject()
{
    // The new level starts with the name of the tag read last. Contexts are held by pointer, so
    // growing the stack does not move those already handed out.
    m_contexts.push_back(std::make_unique<CXmlReaderContext>(m_currentTag, this));
    m_current = m_contexts.back().get();
    return *m_current;
}

void CXML2ObjStreamer::endObject()
{
    // Only levels opened by beginObject may be closed; popping the outermost one would leave
    // back() below without an element.
    QEL_ASSERT(m_contexts.size() > 1);
    m_contexts.pop_back();
    m_current = m_contexts.back().get();
}

int CXML2ObjStreamer::getCurrentPos()
{
    return m_reader->getCurrentPos();
}

bool CXML2ObjStreamer::isOK()
{
    // Also false once the input is used up, even when everything was read well; getState tells the
    // two apart.
    return isGood() && m_reader->hasMore();
}

void CXML2ObjStreamer::setCurrentPos(int pos)
{
    m_reader->setCurrentPos(pos);
}

IStreamer::CReferenceList* CXML2ObjStreamer::getReferences()
{
    return m_references;
}

int CXML2ObjStreamer::readRaw(void* buffer, int length)
{
    return m_reader->readRaw(buffer, length);
}

// Values: the text reader's conversions, only while input is left.

CXML2ObjStreamer& CXML2ObjStreamer::readChar(char& value)
{
    if (m_reader->hasMore()) m_reader->readChar(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readUChar(unsigned char& value)
{
    if (m_reader->hasMore()) m_reader->readUChar(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readByteArray(BTI::CByteArray& value)
{
    if (m_reader->hasMore()) m_reader->readByteArray(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readString(std::string& value)
{
    // As with the other values, the caller's variable keeps its content when no input is left.
    if (!m_reader->hasMore()) return *this;
    std::string text;
    m_reader->readString(text);
    takeString(CUtilities::unescapeText(text), value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readFloat(float& value)
{
    if (m_reader->hasMore()) m_reader->readFloat(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readDouble(double& value)
{
    if (m_reader->hasMore()) m_reader->readDouble(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readUShort(std::uint16_t& value)
{
    if (m_reader->hasMore()) m_reader->readUShort(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readShort(std::int16_t& value)
{
    if (m_reader->hasMore()) m_reader->readShort(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readULong(std::uint32_t& value)
{
    if (m_reader->hasMore()) m_reader->readULong(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readLong(std::int32_t& value)
{
    if (m_reader->hasMore()) m_reader->readLong(value);
    return *this;
}

CXML2ObjStreamer& CXML2ObjStreamer::readBool(bool& value)
{
    if (m_reader->hasMore()) m_reader->readBool(value);
    return *this;
}

// Structure

void CXML2ObjStreamer::failFormatHere()
{
    // Marks the content as wrong; failReadHere is for input that ended too early.
    setState(kStateBadFormat);
    CStreamingError::badFormat(m_reader->getCurrentPos(), nullptr);
}

void CXML2ObjStreamer::failReadHere()
{
    setState(kStateReadWriteError);
    CStreamingError::readWriteError(m_reader->getCurrentPos(), nullptr);
}

// Reports a failure but leaves the state alone; the callers set it through failFormatHere. "</Item
// >" passes for the name "ITEM": case is ignored and blanks may stand around the name.
bool CXML2ObjStreamer::readEndTag(const std::string& name)
{
    std::string token;
    if (!CUtilities::readToken(token, *m_reader)) {
        CStreamingError::readWriteError(m_reader->getCurrentPos(), nullptr);
        return false;
    }
    if (token != "<") {
        CStreamingError::badFormat(m_reader->getCurrentPos(), nullptr);
        return false;
    }
    char c = 0;
    // Read as a plain character, not as a token, so the slash must follow the "<" directly.
    m_reader->readChar(c);
    if (c != '/') {
        CStreamingError::badFormat(m_reader->getCurrentPos(), nullptr);
        return false;
    }
    if (!CUtilities::readToken(token, *m_reader)) {
        CStreamingError::readWriteError(m_reader->getCurrentPos(), nullptr);
        return false;
    }
    if (!equalIgnoringCase(token, name)) {
        CStreamingError::badFormat(m_reader->getCurrentPos(), nullptr);
        return false;
    }
    if (!CUtilities::readToken(token, *m_reader) || token != ">") {
        CStreamingError::readWriteError(m_reader->getCurrentPos(), nullptr);
        return false;
    }
    return true;
}

void CXML2ObjStreamer::failMissingTag(int position)
{
    // Input that ran out is a read error; only a tag that differs is a format error.
    if (!m_reader->hasMore()) {
        failReadHere();
        return;
    }
    // Back to where the element was expected, so that the reported position is the start of the
    // offending tag and not a place inside it.
    m_reader->setCurrentPos(position);
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
              "CXML2ObjStreamer failed to parse tag: ", UTIL::printable(m_currentTag));
    failFormatHere();
}

bool CXML2ObjStreamer::openElement(const std::string& name, bool& empty)
{
    if (!m_reader->hasMore()) {
        failReadHere();
        return false;
    }
    m_currentTag = name;
    const int position = m_reader->getCurrentPos();
    if (!CUtilities::readBeginTag(m_currentTag, m_attributes, empty, *m_reader)) {
        failMissingTag(position);
        return false;
    }
    // Kept in the context because nested elements overwrite m_currentTag before the end tag is
    // compared.
    m_current->setElementName(m_currentTag);
    return true;
}

// The ID is required, the VERSION is not: without it the object keeps the version it has. An empty
// element sets both but does not call readFrom.
CXML2ObjStreamer& CXML2ObjStreamer::readComplexType(IComplexType& object)
{
    if (!m_reader->hasMore()) {
        failReadHere();
        return *this;
    }
    m_currentTag = object.getName();
    bool empty = false;
    bool read = CUtilities::readBeginTag(m_currentTag, m_attributes, empty, *m_reader);
    if (read) {
        m_current->setElementName(m_currentTag);
        const std::string* id = findAttribute(m_attributes, "ID");
        if (id == nullptr) {
            read = false;
        } else {
            // The number is cut to 16 bits, so an ID of 65537 would arrive as 1. Both numbers are
            // set before readFrom, which may depend on the version and refills m_attributes.
            object.setObjectId(static_cast<std::uint16_t>(leadingNumber(*id)));
            if (const std::string* version = findAttribute(m_attributes, "VERSION")) {
                object.setVersion(leadingNumber(*version));
            }
            if (!empty) {
                object.readFrom(*this);
                // The name comes from the context, so nested elements must be read between
                // beginObject and endObject to leave it intact.
                read = readEndTag(m_current->getElementName());
            }
        }
    }
    if (!read) failFormatHere();
    return *this;
}

void CXML2ObjStreamer::traceUnknownAttributes(const std::string& name)
{
    // There must be at least one attribute; the caller has tested that. Only the first is named.
    const auto& first = m_attributes.front();
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Unknown XML-Attribute: ",
              UTIL::printable(first.first), "::", UTIL::printable(first.second), " found for ISimpleAttribute: ", name);
}

CXML2ObjStreamer& CXML2ObjStreamer::readSimpleAttribute(ISimpleAttribute& attribute)
{
    m_currentTag = attribute.getName();
    const int position = m_reader->getCurrentPos();
    bool empty = false;
    if (CUtilities::readBeginTag(m_currentTag, m_attributes, empty, *m_reader)) {
        if (!empty) {
            attribute.readFrom(*this);
            // Compares with m_currentTag, not with the context, so readFrom of a simple attribute
            // may read values but no further elements. The same holds for m_attributes below.
            if (!readEndTag(m_currentTag)) failFormatHere();
        }
        if (m_attributes.empty()) return *this;
        if (const std::string* alias = findAttribute(m_attributes, "ALIAS")) {
            // Cloned after the content was read, so the copy is taken from an attribute already
            // filled. The reference-counted pointer in the list then holds it.
            if (ISimpleAttribute* copy = attribute.clone()) {
                copy->setAlias(*alias);
                getAliasedAttributes().push_back(MMU::CGenericRCPtr<ISimpleAttribute>(copy));
            }
        } else {
            // An attribute we do not know is only traced; the value read stays and the state is
            // not changed.
            traceUnknownAttributes(m_currentTag);
        }
        return *this;
    }
    if (m_reader->hasMore() && !attribute.isMandatory()) {
        // Going back lets the next read method find the element that stands here instead.
        m_reader->setCurrentPos(position);  // the optional element is absent
        return *this;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
              "CXML2ObjStreamer failed to parse tag: ", UTIL::printable(m_currentTag));
    // A missing mandatory element is a format error, also at the end of input. An optional one
    // gets here only when the input has run out.
    if (attribute.isMandatory()) failFormatHere();
    else failReadHere();
    return *this;
}

// The count comes from outside: one that does not fit empties the collection.
CXML2ObjStreamer& CXML2ObjStreamer::readCollection(ICollectionAttribute& collection)
{
    bool empty = false;
    if (!openElement(collection.getName(), empty)) return *this;
    const std::string* size = findAttribute(m_attributes, "SIZE");
    if (size == nullptr) {
        collection.setSize(0);
        failFormatHere();
        return *this;
    }
    const std::int32_t count = leadingNumber(*size);
    if (!countFits(count, *m_reader)) {
        collection.setSize(0);
        failFormatHere();
        return *this;
    }
    // The size is set before the content is read, so that readFrom finds the collection at its
    // full length. An empty element leaves it at that length without calling readFrom.
    collection.setSize(count);
    if (!empty) {
        collection.readFrom(*this);
        if (!readEndTag(m_current->getElementName())) failFormatHere();
    }
    return *this;
}

// TYPE decides what is created and is required. Without content the element stands for null or for
// a fresh object; with content the object is read from the nested element.
CXML2ObjStreamer& CXML2ObjStreamer::readComplexAttribute(CComplexAttribute& attribute)
{
    bool empty = false;
    if (!openElement(attribute.getName(), empty)) return *this;
    const std::string* type = findAttribute(m_attributes, "TYPE");
    bool read = type != nullptr;
    if (read && empty) {
        // No content: a null marker or an object that keeps what it was created with.
        if (*type == "NULL") {
            // Null is accepted only when the attribute has a factory; otherwise the marker is a
            // format error.
            read = attribute.hasFactory();
            if (read) attribute.setNull();
        } else {
            read = attribute.createObject(*type) != nullptr;
        }
    } else if (read) {
        // Copied because type points into m_attributes, which the nested element overwrites.
        const std::string typeName = *type;
        // The end tag is looked for only after the nested object was read; after a failure the
        // reader may stand anywhere.
        read = readNestedObject(attribute, typeName) && readEndTag(m_current->getElementName());
    }
    if (!read) failFormatHere();
    return *this;
}

}  // namespace SERI
