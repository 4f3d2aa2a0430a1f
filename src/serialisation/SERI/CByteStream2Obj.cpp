/*
 * Rebuilds objects from a sequential stream, recording damage as a state instead of stopping.
 * Single values go through readValue(); objects, nested attributes and collections first read
 * their heading with those same methods, then the object or collection is handed this streamer and
 * reads its own contents from it. Values are taken purely in call order, so a read must not be
 * moved or left out.
 */
#include "serialisation/SERI/CByteStream2Obj.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace SERI {

// With no outer streamer given, the context is built on this one.
CByteStream2Obj::CByteStream2Obj(BTI::ITypedReader* reader, CReferenceList* references)
    : CByteStream2Obj(reader, this, references)
{
}

CByteStream2Obj::CByteStream2Obj(BTI::ITypedReader* reader, IStreamer* outer, CReferenceList* references)
    : m_context(outer), m_references(references), m_reader(reader)
{
    QEL_ASSERT(reader != nullptr);
}

void CByteStream2Obj::endObject() {}

ISerContext& CByteStream2Obj::beginObject()
{
    return m_context;
}

int CByteStream2Obj::getCurrentPos()
{
    return m_reader->getCurrentPos();
}

bool CByteStream2Obj::isOK()
{
    // Can be false after a complete read, when the reader has just run out; isGood() alone tells
    // whether something failed.
    return isGood() && m_reader->hasMore();
}

void CByteStream2Obj::setCurrentPos(int pos)
{
    m_reader->setCurrentPos(pos);
}

IStreamer::CReferenceList* CByteStream2Obj::getReferences()
{
    return m_references;
}

// Success is judged by movement, because hasMore() can still be true at the exact end of the
// input. With a CBinaryReader on a 4-byte file, a first 4-byte read ends at position 4 and
// hasMore() stays true; a second one leaves the position at 4, which marks it as failed. A value
// therefore has to take at least one byte of the stream.
template <class Read>
CByteStream2Obj& CByteStream2Obj::readValue(Read read)
{
    if (!m_reader->hasMore()) {
        failRead(nullptr);
        return *this;
    }
    const int before = m_reader->getCurrentPos();
    read(*m_reader);
    if (m_reader->getCurrentPos() == before) failRead(nullptr);
    return *this;
}

CByteStream2Obj& CByteStream2Obj::readChar(char& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readChar(value); });
}

CByteStream2Obj& CByteStream2Obj::readByteArray(BTI::CByteArray& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readByteArray(value); });
}

CByteStream2Obj& CByteStream2Obj::readFloat(float& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readFloat(value); });
}

CByteStream2Obj& CByteStream2Obj::readUShort(std::uint16_t& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readUShort(value); });
}

CByteStream2Obj& CByteStream2Obj::readULong(std::uint32_t& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readULong(value); });
}

CByteStream2Obj& CByteStream2Obj::readString(std::string& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readString(value); });
}

CByteStream2Obj& CByteStream2Obj::readShort(std::int16_t& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readShort(value); });
}

CByteStream2Obj& CByteStream2Obj::readLong(std::int32_t& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readLong(value); });
}

CByteStream2Obj& CByteStream2Obj::readDouble(double& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readDouble(value); });
}

CByteStream2Obj& CByteStream2Obj::readUChar(unsigned char& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readUChar(value); });
}

CByteStream2Obj& CByteStream2Obj::readBool(bool& value)
{
    return readValue([&](BTI::ITypedReader& r) { r.readBool(value); });
}

// Bypasses readValue(): a short read sets no state here, so the caller has to compare the returned
// count with the length.
int CByteStream2Obj::readRaw(void* buffer, int length)
{
    return m_reader->readRaw(buffer, length);
}

CByteStream2Obj& CByteStream2Obj::readComplexType(IComplexType& object)
{
    if (!m_reader->hasMore()) {
        failExhausted("Reader-Error while streaming IComplexType: ", object.getName());
        return *this;
    }
    std::string className;
    readString(className);
    if (!isGood()) return *this;
    // A mismatch stops the attributes; id and version are still taken from the stream.
    if (className != object.getName()) failFormat(object.getName());
    // Both variables start from the object's own values, so an id or version missing from the
    // stream leaves the object's as it was.
    std::uint16_t id = object.getObjectId();
    std::int32_t version = object.getVersion();
    readUShort(id);
    readLong(version);
    object.setObjectId(id);
    object.setVersion(version);
    object.readFrom(*this);
    return *this;
}

CByteStream2Obj& CByteStream2Obj::readComplexAttribute(CComplexAttribute& attribute)
{
    if (!m_reader->hasMore()) {
        failExhausted("Reader-Error while streaming ComplexAttribute: ", attribute.getName());
        return *this;
    }
    std::string typeName;
    readString(typeName);
    if (!isGood()) return *this;
    // The type name just read goes along to select the object; a false result is reported under
    // the attribute's name.
    if (!readNestedObject(attribute, typeName)) failFormat(attribute.getName());
    return *this;
}

CByteStream2Obj& CByteStream2Obj::readCollection(ICollectionAttribute& collection)
{
    if (!m_reader->hasMore()) {
        failExhausted("Reader-Error while streaming ICollectionAttribute: ", collection.getName());
        // Exhausted input empties the collection, whereas a count that cannot be read or does not
        // fit leaves its contents alone.
        collection.setSize(0);
        return *this;
    }
    std::int32_t count = 0;
    readLong(count);
    if (!isGood()) return *this;
    // A count that does not fit leaves the container with what it held.
    if (!countFits(count, *m_reader)) {
        failFormat(collection.getName());
        return *this;
    }
    // Reached only with a checked count, so a damaged one cannot resize the container.
    collection.setSize(count);
    collection.readFrom(*this);
    return *this;
}

CByteStream2Obj& CByteStream2Obj::readSimpleAttribute(ISimpleAttribute& attribute)
{
    attribute.readFrom(*this);
    return *this;
}

}  // namespace SERI

