/*
 * Turns objects into a bare sequence of binary values on a typed writer. The composite writes put
 * out a short header, or none for a simple attribute, then hand this stream to writeTo of the
 * object or attribute, which calls back into the value writes, so nesting is plain recursion.
 * Nothing marks names or ends, so the order of the calls is the whole format. Value writes are
 * dropped once the writer has failed, and the composite writes finish with checkWriter.
 */
#include "serialisation/SERI/CObj2ByteStream.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace SERI {

// Without a facade the stream acts as its own outer streamer, so the context leads back to this
// object.
CObj2ByteStream::CObj2ByteStream(BTI::ITypedWriter* writer, CReferenceList* references)
    : CObj2ByteStream(writer, this, references)
{
}

CObj2ByteStream::CObj2ByteStream(BTI::ITypedWriter* writer, IStreamer* outer, CReferenceList* references)
    : m_context(outer), m_references(references), m_writer(writer)
{
}

void CObj2ByteStream::endObject() {}

ISerContext& CObj2ByteStream::beginObject()
{
    // Objects have no framing bytes here, so one context serves every nesting level and endObject
    // has nothing to close.
    return m_context;
}

int CObj2ByteStream::getCurrentPos()
{
    QEL_ASSERT(m_writer != nullptr);
    return m_writer->getCurrentPos();
}

bool CObj2ByteStream::isOK()
{
    // A missing writer gives false here, while the positioning and writing methods treat it as a
    // failed check.
    return isGood() && m_writer != nullptr && m_writer->isOK();
}

void CObj2ByteStream::setCurrentPos(int pos)
{
    QEL_ASSERT(m_writer != nullptr);
    m_writer->setCurrentPos(pos);
}

IStreamer::CReferenceList* CObj2ByteStream::getReferences()
{
    return m_references;
}

void CObj2ByteStream::flush()
{
    QEL_ASSERT(m_writer != nullptr);
    m_writer->flush();
}

BTI::ITypedWriter* CObj2ByteStream::usableWriter()
{
    QEL_ASSERT(m_writer != nullptr);
    return m_writer->isOK() ? m_writer : nullptr;
}

CObj2ByteStream& CObj2ByteStream::writeChar(char value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeChar(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeByteArray(const BTI::CByteArray& value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeByteArray(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeBool(bool value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeBool(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeUChar(unsigned char value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeUChar(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeString(const std::string& value)
{
    // The writer is kept at hand because its state is asked again after the write: it was good
    // before, so a failure now comes from this string.
    BTI::ITypedWriter* w = usableWriter();
    if (w == nullptr) return *this;
    w->writeString(value);
    if (!w->isOK()) setState(kStateReadWriteError);  // refused, as a string too long
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeDouble(double value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeDouble(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeFloat(float value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeFloat(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeLong(std::int32_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeLong(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeULong(std::uint32_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeULong(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeShort(std::int16_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeShort(value);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeUShort(std::uint16_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeUShort(value);
    return *this;
}

int CObj2ByteStream::writeRaw(const void* data, int length)
{
    QEL_ASSERT(m_writer != nullptr);
    // Handed on whatever state the writer is in, unlike the value writes; the caller gets the
    // writer's own result.
    return m_writer->writeRaw(data, length);
}

CObj2ByteStream& CObj2ByteStream::writeComplexType(IComplexType& object)
{
    // The header of a class named "CKpLine" takes 2 + 7 bytes for the name, 2 for the id and 4 for
    // the version, so its first attribute starts 15 bytes in.
    writeString(object.getName());
    writeUShort(object.getObjectId());
    writeLong(object.getVersion());
    object.writeTo(*this);
    checkWriter(*m_writer);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeComplexAttribute(CComplexAttribute& attribute)
{
    if (attribute.isNull()) {
        // The text stands where a class name would, so no serialisable class may be named "NULL".
        writeString("NULL");
    } else {
        // A nested object carries no id or version, only the class name a factory needs to create
        // it.
        writeString(attribute.getTypeName());
        attribute.writeTo(*this);
    }
    checkWriter(*m_writer);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeCollection(ICollectionAttribute& collection)
{
    // The count must come first, as no mark ends the items. CComplexCollection and CComplexMap
    // take it from the container when they are built, so the container must not change size
    // between that and writeTo.
    writeLong(collection.getSize());
    collection.writeTo(*this);
    checkWriter(*m_writer);
    return *this;
}

CObj2ByteStream& CObj2ByteStream::writeSimpleAttribute(ISimpleAttribute& attribute)
{
    attribute.writeTo(*this);
    checkWriter(*m_writer);
    return *this;
}

}  // namespace SERI
