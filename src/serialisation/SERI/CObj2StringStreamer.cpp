/*
 * Renders objects as readable text on a typed writer. The composite writes put out names, equals
 * signs and line ends themselves and call writeTo of the object or attribute for the content,
 * which comes back through the value writes or further composite writes. The shared state is
 * m_level, the current depth: it is raised just around the writeTo of a top or nested object and
 * read by writeIndent. The composite writes finish with checkWriter.
 */
#include "serialisation/SERI/CObj2StringStreamer.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace SERI {

// Without a facade the stream acts as its own outer streamer, so the context leads back to this
// object.
CObj2StringStreamer::CObj2StringStreamer(BTI::ITypedWriter* writer, CReferenceList* references)
    : CObj2StringStreamer(writer, this, references)
{
}

CObj2StringStreamer::CObj2StringStreamer(BTI::ITypedWriter* writer, IStreamer* outer,
                                         CReferenceList* references)
    : m_context(outer), m_references(references), m_writer(writer)
{
}

void CObj2StringStreamer::endObject() {}

ISerContext& CObj2StringStreamer::beginObject()
{
    // The layout depends on m_level and not on object frames, so one context serves every depth
    // and endObject does nothing.
    return m_context;
}

BTI::ITypedWriter& CObj2StringStreamer::writer()
{
    QEL_ASSERT(m_writer != nullptr);
    return *m_writer;
}

BTI::ITypedWriter* CObj2StringStreamer::usableWriter()
{
    // Going through writer() makes a missing writer a failed check; a writer that is there but has
    // failed gives null, and the calling value write drops its value.
    return writer().isOK() ? m_writer : nullptr;
}

int CObj2StringStreamer::getCurrentPos()
{
    return writer().getCurrentPos();
}

bool CObj2StringStreamer::isOK()
{
    return m_writer != nullptr && m_writer->isOK();
}

void CObj2StringStreamer::setCurrentPos(int pos)
{
    writer().setCurrentPos(pos);
}

IStreamer::CReferenceList* CObj2StringStreamer::getReferences()
{
    return m_references;
}

void CObj2StringStreamer::flush()
{
    writer().flush();
}

void CObj2StringStreamer::writeText(const char* text)
{
    BTI::ITypedWriter& w = writer();
    // Sent character by character up to the closing zero, so the text must not be null. The cast
    // keeps characters above 127 from turning negative on the way.
    for (const char* p = text; *p != '\0'; ++p) w.writeUChar(static_cast<unsigned char>(*p));
}

void CObj2StringStreamer::writeIndent()
{
    // Level 0 writes nothing; level 2 writes four blanks.
    for (std::int32_t i = 0; i < m_level; ++i) writeText("  ");
}

void CObj2StringStreamer::writeNewLine()
{
    writeText("\r\n");
}

CObj2StringStreamer& CObj2StringStreamer::writeChar(char value)
{
    // The blank ends the value, so that several written in a row on the line of a collection stay
    // apart.
    if (BTI::ITypedWriter* w = usableWriter()) w->writeChar(value).writeUChar(' ');
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeUChar(unsigned char value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeUChar(value).writeUChar(' ');
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeByteArray(const BTI::CByteArray& value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeByteArray(value).writeUChar(' ');
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeBool(bool value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeBool(value);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeString(const std::string& value)
{
    writer().writeString(value);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeDouble(double value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeDouble(value);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeFloat(float value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeFloat(value);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeLong(std::int32_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeLong(value);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeULong(std::uint32_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeULong(value);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeShort(std::int16_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeShort(value);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeUShort(std::uint16_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeUShort(value);
    return *this;
}

int CObj2StringStreamer::writeRaw(const void* data, int length)
{
    return writer().writeRaw(data, length);
}

CObj2StringStreamer& CObj2StringStreamer::writeComplexType(IComplexType& object)
{
    // Only the name and the id go on the heading line; this format leaves the version out.
    writeIndent();
    writeText(object.getName());
    writeText(" ");
    writer().writeUShort(object.getObjectId());
    writeNewLine();
    // Raised for the attributes only and lowered again straight after, so that whatever follows
    // this object starts at the old depth. At level 0 the attributes are indented by two blanks.
    ++m_level;
    object.writeTo(*this);
    --m_level;
    writeNewLine();
    checkWriter(*m_writer);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeSimpleAttribute(ISimpleAttribute& attribute)
{
    writeIndent();
    writeText(attribute.getName());
    writeText("=");
    // The attribute writes just its value, through one of the value writes above; the name before
    // it and the line end after it belong to this method.
    attribute.writeTo(*this);
    writeNewLine();
    checkWriter(*m_writer);
    return *this;
}

CObj2StringStreamer& CObj2StringStreamer::writeCollection(ICollectionAttribute& collection)
{
    // The level stays as it is for the items, since simple values follow the equals sign on the
    // same line.
    writeIndent();
    writeText(collection.getName());
    writeText(" ");
    writer().writeLong(collection.getSize());
    writeText("=");
    collection.writeTo(*this);
    // Ends the line of simple values. After nested objects, which end their own lines, it leaves
    // an empty line instead.
    writeNewLine();
    checkWriter(*m_writer);
    return *this;
}

// The name follows the current line without indentation.
CObj2StringStreamer& CObj2StringStreamer::writeComplexAttribute(CComplexAttribute& attribute)
{
    // As an item of a collection, the first object therefore continues the line of the collection,
    // giving "Element=" right after the equals sign, and later ones start at the left margin.
    writeText(attribute.getName());
    writeText("=");
    if (attribute.isNull()) {
        writeText("NULL");
        writeNewLine();
    } else {
        writeText(attribute.getTypeName());
        writeNewLine();
        // Inside a top object m_level is 1 here, so the simple attributes of the nested object are
        // written at level 2, behind four blanks. No line end is needed after them, as each
        // attribute closes its own line.
        ++m_level;
        attribute.writeTo(*this);
        --m_level;
    }
    checkWriter(*m_writer);
    return *this;
}

}  // namespace SERI
