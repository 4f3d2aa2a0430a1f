/*
 * Writes objects as XML elements on a typed writer and serves as its own serialisation context, so
 * attributes streamed by an object come straight back here. The composite writes put tags around
 * the writeTo of the object or attribute, which then calls the value writes. These share m_value
 * with writeSimpleAttribute: while it is set, the value already stands between the tags of its
 * attribute; otherwise it is an item of a collection and gets an element of its own. Text and
 * characters are escaped, and names are written as they stand.
 */
#include "serialisation/SERI/CObj2XMLENVStreamer.h"

#include <charconv>

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace SERI {

namespace {

// ' name="digits"', no blank inside the quotes.
void writeNumberAttribute(const char* name, std::int32_t value, BTI::ITypedWriter& writer)
{
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    CUtilities::writeText(" ", writer);
    CUtilities::writeText(name, writer);
    CUtilities::writeText("=\"", writer);
    // to_chars adds no closing zero, so the length comes from the end pointer it returns.
    writer.writeRaw(digits, static_cast<int>(result.ptr - digits));
    CUtilities::writeText("\"", writer);
}

}  // namespace

CObj2XMLENVStreamer::CObj2XMLENVStreamer(BTI::ITypedWriter* writer, CReferenceList* references)
    : m_references(references), m_writer(writer)
{
}

ISerContext& CObj2XMLENVStreamer::beginObject()
{
    // No inner context is needed, as tags are written by the composite writes; endObject has
    // nothing to close for the same reason.
    return *this;
}

void CObj2XMLENVStreamer::endObject() {}

BTI::ITypedWriter& CObj2XMLENVStreamer::writer()
{
    QEL_ASSERT(m_writer != nullptr);
    return *m_writer;
}

int CObj2XMLENVStreamer::getCurrentPos()
{
    return writer().getCurrentPos();
}

bool CObj2XMLENVStreamer::isOK()
{
    // A missing writer gives false here and is a failed check in writer().
    return isGood() && m_writer != nullptr && m_writer->isOK();
}

void CObj2XMLENVStreamer::setCurrentPos(int pos)
{
    writer().setCurrentPos(pos);
}

IStreamer::CReferenceList* CObj2XMLENVStreamer::getReferences()
{
    return m_references;
}

void CObj2XMLENVStreamer::reserved() {}

int CObj2XMLENVStreamer::getFormat()
{
    // CComplexMap compares this number with 2 to decide whether to wrap its entries, so the two
    // must change together.
    return 2;
}

bool CObj2XMLENVStreamer::hasElement(const std::string&)
{
    // The stream only writes, so there is no input in which a name could be found.
    return false;
}

void CObj2XMLENVStreamer::streamCollection(ICollectionAttribute& collection)
{
    // The qualified name runs the base class version; an unqualified call would come back to this
    // override without end. The two methods below do the same.
    IOutputStreamer::streamCollection(collection);
}

void CObj2XMLENVStreamer::streamComplexAttribute(CComplexAttribute& attribute)
{
    IOutputStreamer::streamComplexAttribute(attribute);
}

void CObj2XMLENVStreamer::streamSimpleAttribute(ISimpleAttribute& attribute)
{
    IOutputStreamer::streamSimpleAttribute(attribute);
}

void CObj2XMLENVStreamer::flush()
{
    writer().flush();
}

int CObj2XMLENVStreamer::writeRaw(const void* data, int length)
{
    return writer().writeRaw(data, length);
}

// Common path of the value writes: the callable writes the bare value, and this method decides on
// the tags. With m_value set, a string "ab" goes out as it is; written directly by a collection it
// becomes an "e" element holding "ab". Once the writer has failed, value and tags are both
// dropped, so no empty element is left behind.
template <class Write>
CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeValue(Write write)
{
    BTI::ITypedWriter& w = writer();
    if (!w.isOK()) return *this;
    if (m_value) {
        write(w);
        return *this;
    }
    CUtilities::writeText("<e>", w);
    write(w);
    CUtilities::writeEndTag("e", w);
    return *this;
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeChar(char value)
{
    // Made into a string of one character to share the escaping with writeString, so that a
    // character such as "<" cannot break the markup.
    return writeValue([value](BTI::ITypedWriter& w) { CUtilities::writeEscapedText(std::string(1, value), w); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeUChar(unsigned char value)
{
    // Treated as a character and not as a number: 65 is written as "A".
    return writeChar(static_cast<char>(value));
}

// Also wrapped inside a collection, so that a collection of byte arrays reads back.
CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeByteArray(const BTI::CByteArray& value)
{
    return writeValue([&value](BTI::ITypedWriter& w) { w.writeByteArray(value); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeBool(bool value)
{
    return writeValue([value](BTI::ITypedWriter& w) { w.writeBool(value); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeString(const std::string& value)
{
    return writeValue([&value](BTI::ITypedWriter& w) { CUtilities::writeEscapedText(value, w); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeDouble(double value)
{
    return writeValue([value](BTI::ITypedWriter& w) { w.writeDouble(value); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeFloat(float value)
{
    return writeValue([value](BTI::ITypedWriter& w) { w.writeFloat(value); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeLong(std::int32_t value)
{
    return writeValue([value](BTI::ITypedWriter& w) { w.writeLong(value); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeULong(std::uint32_t value)
{
    return writeValue([value](BTI::ITypedWriter& w) { w.writeULong(value); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeShort(std::int16_t value)
{
    return writeValue([value](BTI::ITypedWriter& w) { w.writeShort(value); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeUShort(std::uint16_t value)
{
    return writeValue([value](BTI::ITypedWriter& w) { w.writeUShort(value); });
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeComplexType(IComplexType& object)
{
    BTI::ITypedWriter& w = writer();
    CUtilities::writeText("<", w);
    // Names are not escaped, so a class name has to be usable as an XML element name. A class
    // "CKpLine" with id 5 and version 1 opens with the attributes ID="5" and VERSION="1".
    CUtilities::writeText(object.getName(), w);
    writeNumberAttribute("ID", object.getObjectId(), w);
    writeNumberAttribute("VERSION", object.getVersion(), w);
    CUtilities::writeText(">", w);
    CUtilities::writeNewLine(w);
    object.writeTo(*this);
    CUtilities::writeEndTag(object.getName(), w);
    checkWriter(w);
    return *this;
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeSimpleAttribute(ISimpleAttribute& attribute)
{
    // An optional attribute at its default leaves no element at all, so for a reader a missing
    // element has to mean the default.
    if (!attribute.isMandatory() && attribute.isDefault()) return *this;
    BTI::ITypedWriter& w = writer();
    CUtilities::writeBeginTag(attribute.getName(), w);
    // Set for the value only. It is cleared afterwards and not put back to an earlier state, so a
    // simple attribute must not write another one from its writeTo.
    m_value = true;
    attribute.writeTo(*this);
    m_value = false;
    CUtilities::writeEndTag(attribute.getName(), w);
    checkWriter(w);
    return *this;
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeCollection(ICollectionAttribute& collection)
{
    BTI::ITypedWriter& w = writer();
    CUtilities::writeBeginTag(collection.getName(), w);
    CUtilities::writeNewLine(w);
    // m_value is false at this point, so simple items written directly get their "e" elements. No
    // count is written, unlike in the binary and text formats; the end tag closes the list.
    collection.writeTo(*this);
    CUtilities::writeEndTag(collection.getName(), w);
    checkWriter(w);
    return *this;
}

CObj2XMLENVStreamer& CObj2XMLENVStreamer::writeComplexAttribute(CComplexAttribute& attribute)
{
    BTI::ITypedWriter& w = writer();
    // A null object leaves no element, where the other two formats write "NULL".
    if (!attribute.isNull()) {
        CUtilities::writeText("<", w);
        CUtilities::writeText(attribute.getName(), w);
        // The element is named after the attribute, so the class of the object, which a factory
        // needs to create it, goes into "v". The id and version appear on top objects only.
        CUtilities::writeText(" v=\"", w);
        CUtilities::writeText(attribute.getTypeName(), w);
        CUtilities::writeText("\">", w);
        CUtilities::writeNewLine(w);
        attribute.writeTo(*this);
        CUtilities::writeEndTag(attribute.getName(), w);
    }
    checkWriter(w);
    return *this;
}

}  // namespace SERI
