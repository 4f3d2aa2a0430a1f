/*
 * Turns an object into indented XML by sending tags and values to a text writer. writeComplexType
 * opens the class element and lets the object stream its attributes; these arrive at the three
 * attribute methods, which put tags around them and call writeTo, and simple values end in one of
 * the typed value methods. m_depth is shared by the structural methods: each raises it around
 * nested content and lowers it afterwards, so that start and end tags line up. The writer is
 * borrowed and must be present before anything is written.
 */
#include "serialisation/SERI/CObj2XMLStreamer.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace SERI {

namespace {

constexpr const char* kIndentUnit = "  ";

}  // namespace

// Without a wrapping streamer the attributes come straight back to this one. The context merely
// stores the pointer, so passing `this` during construction calls nothing on it.
CObj2XMLStreamer::CObj2XMLStreamer(BTI::ITypedWriter* writer, CReferenceList* references)
    : CObj2XMLStreamer(writer, this, references)
{
}

// A null outer streamer fails the check in CSContext at once, whereas a null writer is accepted
// here and fails the check in writer() on first use.
CObj2XMLStreamer::CObj2XMLStreamer(BTI::ITypedWriter* writer, IStreamer* outer, CReferenceList* references)
    : m_context(outer), m_references(references), m_writer(writer)
{
}

// Nothing has to be undone, because beginObject hands out the one member context and changes no
// state.
void CObj2XMLStreamer::endObject() {}

ISerContext& CObj2XMLStreamer::beginObject()
{
    return m_context;
}

// The common way to the writer. isOK tests the pointer itself instead, so that it can answer false
// where this check would fail.
BTI::ITypedWriter& CObj2XMLStreamer::writer()
{
    QEL_ASSERT(m_writer != nullptr);
    return *m_writer;
}

// Gives the value methods null once the writer is no longer OK, so they drop the value and still
// return the streamer. The enclosing structural method passes the writer to checkWriter after its
// end tag.
BTI::ITypedWriter* CObj2XMLStreamer::usableWriter()
{
    return writer().isOK() ? m_writer : nullptr;
}

int CObj2XMLStreamer::getCurrentPos()
{
    return writer().getCurrentPos();
}

bool CObj2XMLStreamer::isOK()
{
    // Both the streamer's own state and the writer must be good; the null test has to stand before
    // the call through the pointer.
    return isGood() && m_writer != nullptr && m_writer->isOK();
}

void CObj2XMLStreamer::setCurrentPos(int pos)
{
    writer().setCurrentPos(pos);
}

IStreamer::CReferenceList* CObj2XMLStreamer::getReferences()
{
    return m_references;
}

void CObj2XMLStreamer::flush()
{
    writer().flush();
}

int CObj2XMLStreamer::writeRaw(const void* data, int length)
{
    return writer().writeRaw(data, length);
}

// Depth 0 writes nothing, depth 2 writes four blanks.
void CObj2XMLStreamer::writeIndent()
{
    for (std::int32_t i = 0; i < m_depth; ++i) CUtilities::writeText(kIndentUnit, writer());
}

CObj2XMLStreamer& CObj2XMLStreamer::writeChar(char value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeChar(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeUChar(unsigned char value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeUChar(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeByteArray(const BTI::CByteArray& value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeByteArray(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeBool(bool value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeBool(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeString(const std::string& value)
{
    // Markup is escaped before the writer adds its quotes and backslashes. The entities contain
    // neither character, so the quoting leaves them whole.
    if (BTI::ITypedWriter* w = usableWriter()) w->writeString(CUtilities::escapeMarkup(value));
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeDouble(double value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeDouble(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeFloat(float value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeFloat(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeLong(std::int32_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeLong(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeULong(std::uint32_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeULong(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeShort(std::int16_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeShort(value);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeUShort(std::uint16_t value)
{
    if (BTI::ITypedWriter* w = usableWriter()) w->writeUShort(value);
    return *this;
}

// <Class ID="7 "  VERSION="2 "> ... </Class>: the numbers in the writer's form, a blank
// inside each pair of quotes and two blanks between them.
CObj2XMLStreamer& CObj2XMLStreamer::writeComplexType(IComplexType& object)
{
    BTI::ITypedWriter& w = writer();
    writeIndent();
    CUtilities::writeText("<", w);
    CUtilities::writeText(object.getName(), w);
    CUtilities::writeAttribute("ID", object.getObjectId(), w);
    CUtilities::writeText(" ", w);
    CUtilities::writeAttribute("VERSION", object.getVersion(), w);
    CUtilities::writeText(">", w);
    CUtilities::writeNewLine(w);
    // Raised just for the attributes: an object at depth 0 has its attributes after two blanks and
    // its end tag at the margin again.
    ++m_depth;
    object.writeTo(*this);
    --m_depth;
    writeIndent();
    CUtilities::writeEndTag(object.getName(), w);
    checkWriter(w);
    return *this;
}

CObj2XMLStreamer& CObj2XMLStreamer::writeSimpleAttribute(ISimpleAttribute& attribute)
{
    // This test stands before the indentation, so a skipped attribute leaves no trace at all. An
    // optional attribute with default 5 is left out while it holds 5 and written when it holds 6;
    // a mandatory one is written in either case.
    if (!attribute.isMandatory() && attribute.isDefault()) return *this;
    BTI::ITypedWriter& w = writer();
    writeIndent();
    CUtilities::writeBeginTag(attribute.getName(), w);
    // The value follows the start tag on the same line, so neither a line end nor a deeper level
    // is needed here.
    attribute.writeTo(*this);
    CUtilities::writeEndTag(attribute.getName(), w);
    checkWriter(w);
    return *this;
}

// The items stand one level deeper after one indentation: simple values on one line, and
// the first item object carries its own indentation on top; an empty line comes before
// the end tag.
CObj2XMLStreamer& CObj2XMLStreamer::writeCollection(ICollectionAttribute& collection)
{
    BTI::ITypedWriter& w = writer();
    writeIndent();
    CUtilities::writeText("<", w);
    CUtilities::writeText(collection.getName(), w);
    // The count comes from the attribute, not from counting the items written. CSimpleCollection
    // takes it from the container when it is constructed, so the container must not change its
    // size between then and this call.
    CUtilities::writeAttribute("SIZE", collection.getSize(), w);
    CUtilities::writeText(">", w);
    CUtilities::writeNewLine(w);
    ++m_depth;
    // For a collection at depth 1 this writes four blanks. If the items are objects,
    // writeComplexType adds four of its own, so the first one starts after eight. An empty
    // collection gets these blanks too.
    writeIndent();
    collection.writeTo(*this);
    --m_depth;
    CUtilities::writeNewLine(w);
    writeIndent();
    CUtilities::writeEndTag(collection.getName(), w);
    checkWriter(w);
    return *this;
}

// A null object is <Name TYPE="NULL"/> with no line end after it.
CObj2XMLStreamer& CObj2XMLStreamer::writeComplexAttribute(CComplexAttribute& attribute)
{
    BTI::ITypedWriter& w = writer();
    writeIndent();
    CUtilities::writeText("<", w);
    CUtilities::writeText(attribute.getName(), w);
    // Null is tested first, so the type name and the content are asked for only when there is an
    // object.
    if (attribute.isNull()) {
        CUtilities::writeStringAttribute("TYPE", "NULL", w);
        CUtilities::writeText("/>", w);
    } else {
        CUtilities::writeStringAttribute("TYPE", attribute.getTypeName(), w);
        CUtilities::writeText(">", w);
        CUtilities::writeNewLine(w);
        ++m_depth;
        attribute.writeTo(*this);
        --m_depth;
        writeIndent();
        CUtilities::writeEndTag(attribute.getName(), w);
    }
    checkWriter(w);
    return *this;
}

}  // namespace SERI
