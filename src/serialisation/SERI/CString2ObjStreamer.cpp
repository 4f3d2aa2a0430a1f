/*
 * Reads an object from flat text: class name and id, then each simple attribute as its name, '='
 * and a value, and each collection as name, count, '=' and items. readComplexType lets the object
 * ask for its attributes, whose readFrom calls come back to the typed methods and end in
 * readValue. The reader's position is the shared state, and nothing searches or goes back, so
 * attributes must be requested in the order of the text. A failure is remembered by the streamer,
 * and the structural methods ask isGood before they go on to change their target.
 */
#include "serialisation/SERI/CString2ObjStreamer.h"

#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"
#include "serialisation/SERI/TextChars.h"

namespace SERI {

CString2ObjStreamer::CString2ObjStreamer(BTI::ITypedReader* reader, CReferenceList* references)
    : CString2ObjStreamer(reader, this, references)
{
}

CString2ObjStreamer::CString2ObjStreamer(BTI::ITypedReader* reader, IStreamer* outer,
                                         CReferenceList* references)
    : m_context(outer), m_references(references), m_reader(reader)
{
    QEL_ASSERT(reader != nullptr);
}

void CString2ObjStreamer::endObject() {}

ISerContext& CString2ObjStreamer::beginObject()
{
    return m_context;
}

int CString2ObjStreamer::getCurrentPos()
{
    return m_reader->getCurrentPos();
}

// Tells whether text is left, not whether an earlier read failed; isGood answers that.
bool CString2ObjStreamer::isOK()
{
    return m_reader->hasMore();
}

void CString2ObjStreamer::setCurrentPos(int pos)
{
    m_reader->setCurrentPos(pos);
}

IStreamer::CReferenceList* CString2ObjStreamer::getReferences()
{
    return m_references;
}

// All typed reads pass through here. With no text left, the value stays as it was and a read error
// is recorded. A number that does not move the reader, say from position 12 to 12, was not there,
// which is a format error; it is raised only while the streamer is still good, so that an earlier
// error is not followed by another. Characters, strings and byte arrays are not tested this way.
template <class Read>
CString2ObjStreamer& CString2ObjStreamer::readValue(bool isNumber, Read read)
{
    if (!m_reader->hasMore()) {
        failRead(nullptr);
        return *this;
    }
    const int before = m_reader->getCurrentPos();
    read(*m_reader);
    if (isNumber && m_reader->getCurrentPos() == before && isGood()) failFormat(nullptr);
    return *this;
}

CString2ObjStreamer& CString2ObjStreamer::readChar(char& value)
{
    return readValue(false, [&](BTI::ITypedReader& r) { r.readChar(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readUChar(unsigned char& value)
{
    return readValue(false, [&](BTI::ITypedReader& r) { r.readUChar(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readByteArray(BTI::CByteArray& value)
{
    return readValue(false, [&](BTI::ITypedReader& r) { r.readByteArray(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readString(std::string& value)
{
    // Read into a local first, so that the caller's string stays untouched when this or an earlier
    // read failed.
    std::string text;
    readValue(false, [&](BTI::ITypedReader& r) { r.readString(text); });
    if (isGood()) takeString(std::move(text), value);
    return *this;
}

CString2ObjStreamer& CString2ObjStreamer::readFloat(float& value)
{
    return readValue(true, [&](BTI::ITypedReader& r) { r.readFloat(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readUShort(std::uint16_t& value)
{
    return readValue(true, [&](BTI::ITypedReader& r) { r.readUShort(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readULong(std::uint32_t& value)
{
    return readValue(true, [&](BTI::ITypedReader& r) { r.readULong(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readShort(std::int16_t& value)
{
    return readValue(true, [&](BTI::ITypedReader& r) { r.readShort(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readLong(std::int32_t& value)
{
    return readValue(true, [&](BTI::ITypedReader& r) { r.readLong(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readDouble(double& value)
{
    return readValue(true, [&](BTI::ITypedReader& r) { r.readDouble(value); });
}

CString2ObjStreamer& CString2ObjStreamer::readBool(bool& value)
{
    // Treated as a number, so text that the reader does not accept as a bool and leaves in place
    // is a format error.
    return readValue(true, [&](BTI::ITypedReader& r) { r.readBool(value); });
}

int CString2ObjStreamer::readRaw(void* buffer, int length)
{
    return m_reader->readRaw(buffer, length);
}

// The character found is already consumed, so the caller must use `c` as the start of its token.
// False means that the text ended with nothing but blanks.
bool CString2ObjStreamer::nextNonBlank(char& c)
{
    while (m_reader->hasMore()) {
        m_reader->readChar(c);
        if (!isBlank(c)) return true;
    }
    return false;
}

// The blank that ends the word is consumed as well: from "Point 7" the word is "Point" and the
// reader stands at the 7. The end of the text also ends a word.
bool CString2ObjStreamer::readWord(std::string& word)
{
    word.clear();
    char c = 0;
    if (!nextNonBlank(c)) return false;
    word += c;
    while (m_reader->hasMore()) {
        m_reader->readChar(c);
        if (isBlank(c)) break;
        word += c;
    }
    return true;
}

// Reads up to and including the '=', so that for "x=5" the reader then stands at the 5. False
// means the text ended before the '='. A differing character is recorded through failFormat while
// reading goes on, so true alone does not prove a match; isGood has to be asked too.
bool CString2ObjStreamer::compareAttributeName(const char* name)
{
    char c = 0;
    if (!nextNonBlank(c)) return false;
    const std::size_t length = std::strlen(name);
    for (std::size_t i = 0; c != '='; ++i) {
        // The length test must come first, as it keeps a longer name in the text from indexing
        // past the end of `name`.
        if (i >= length || c != name[i]) failFormat(nullptr);
        if (!m_reader->hasMore()) return false;
        m_reader->readChar(c);
    }
    return true;
}

// Goes on while the characters agree and consumes the one after the name: for "Items 3=" the blank
// is taken and the reader stands at the 3. On a difference it stops with the differing character
// already consumed.
bool CString2ObjStreamer::matchName(const char* name)
{
    char c = 0;
    if (!nextNonBlank(c)) return false;
    for (const char* p = name; *p != '\0' && c == *p && m_reader->hasMore(); ++p) m_reader->readChar(c);
    return isBlank(c);
}

CString2ObjStreamer& CString2ObjStreamer::readComplexType(IComplexType& object)
{
    std::string className;
    if (!readWord(className)) {
        failExhausted("Reader-Error while streaming IComplexType: ", object.getName());
        return *this;
    }
    // Compared before anything in the object is changed, so text of another class leaves it as it
    // was.
    if (className != object.getName()) {
        failFormat(object.getName());
        return *this;
    }
    // Read into a local and handed over only after a good read. It is set before readFrom, so the
    // object has its new id while its attributes are read.
    std::uint16_t id = object.getObjectId();
    readUShort(id);
    if (!isGood()) return *this;
    object.setObjectId(id);
    object.readFrom(*this);
    return *this;
}

CString2ObjStreamer& CString2ObjStreamer::readSimpleAttribute(ISimpleAttribute& attribute)
{
    // Nothing is skipped for optional attributes: even one that is not mandatory must have its
    // name and '=' in the text.
    if (!compareAttributeName(attribute.getName())) {
        failRead(attribute.getName());
        return *this;
    }
    attribute.readFrom(*this);
    return *this;
}

CString2ObjStreamer& CString2ObjStreamer::readCollection(ICollectionAttribute& collection)
{
    if (!m_reader->hasMore()) {
        failExhausted("Reader-Error while streaming ICollectionAttribute: ", collection.getName());
        // The attribute reports no items, but its readFrom is not called, so a CSimpleCollection
        // keeps what its container held.
        collection.setSize(0);
        return *this;
    }
    matchName(collection.getName());
    std::int32_t count = 0;
    readLong(count);
    if (!isGood()) return *this;
    // A count that does not fit leaves the container with what it held.
    if (!countFits(count, *m_reader)) {
        failFormat(collection.getName());
        return *this;
    }
    // Skips whatever stands between the count and the '='. For "Items 3=1 2 3" the reader is then
    // at the first item. If the text ends before that, neither the size nor the container has been
    // touched.
    char c = 0;
    do {
        if (!m_reader->hasMore()) {
            failRead(collection.getName());
            return *this;
        }
        m_reader->readChar(c);
    } while (c != '=');
    // The size must be set before readFrom, because CSimpleCollection resizes its container to
    // getSize() and reads that many items.
    collection.setSize(count);
    collection.readFrom(*this);
    return *this;
}

CString2ObjStreamer& CString2ObjStreamer::readComplexAttribute(CComplexAttribute& attribute)
{
    if (!m_reader->hasMore()) {
        failExhausted("Reader-Error while streaming ComplexAttribute: ", attribute.getName());
        return *this;
    }
    std::string typeName;
    // The order matters: the type name is the word right after the '=', so the attribute name has
    // to be consumed first.
    if (!compareAttributeName(attribute.getName()) || !readWord(typeName)) {
        failRead(attribute.getName());
        return *this;
    }
    // A wrong name leaves the attribute's object alone.
    if (!isGood()) return *this;
    if (!readNestedObject(attribute, typeName)) failFormat(nullptr);
    return *this;
}

}  // namespace SERI
