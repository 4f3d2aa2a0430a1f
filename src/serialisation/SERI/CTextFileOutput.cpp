/*
 * Opens a file or takes a caller's writer, builds the streamer for the chosen format and forwards
 * each write to it. For XMLENV, createStreamer writes the opening root tag before the streamer
 * exists and complete writes the closing one after it is gone, so everything streamed lies between
 * them. The destructor finishes the output as close does, but only close reports whether it was
 * stored. After close there is no streamer left, and a further write is a failed check.
 */
#include "serialisation/SERI/CTextFileOutput.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CBufferedFileWriter.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CObj2StringStreamer.h"
#include "serialisation/SERI/CObj2XMLENVStreamer.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/ISerializable.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace SERI {

namespace {

// The opening and closing tags both take their name from here, so that they match.
constexpr const char* kRoot = "root";

}  // namespace

CTextFileOutput::CTextFileOutput(const std::string& path, int format) : CTextFileOutput(1, path, format) {}

CTextFileOutput::CTextFileOutput(std::int32_t openFlag, const std::string& path, int format)
    : m_format(resolveFormat(format, path))
{
    open(openFlag, path);
}

CTextFileOutput::CTextFileOutput(const CWriterPtr& writer, int format)
    : m_format(streamFormat(format)), m_writer(writer)
{
    // A caller's writer has to be usable from the start, whereas a file that fails to open merely
    // leaves this object without a streamer.
    QEL_ASSERT(!m_writer.isNull() && m_writer->isOK());
    createStreamer();
}

CTextFileOutput::~CTextFileOutput()
{
    complete();
    m_writer = nullptr;
}

void CTextFileOutput::complete()
{
    // The streamer is flushed and destroyed before the end tag goes directly to the writer; in
    // another order, text it still held could land behind the tag.
    if (m_inner != nullptr) {
        m_inner->flush();
        m_inner.reset();
    }
    // A file that could not be opened got no opening tag, and its writer is not OK, so it gets no
    // closing tag either.
    if (m_format == kFormatXMLENV && !m_writer.isNull() && m_writer->isOK()) {
        CUtilities::writeEndTag(kRoot, *m_writer.get());
    }
}

bool CTextFileOutput::close()
{
    complete();
    // A second close finds no writer and answers false.
    if (m_writer.isNull()) return false;
    // A file opened here is closed. A writer supplied by the caller is only flushed and asked for
    // its state, so it stays open for its holder.
    const bool stored = m_ownFile != nullptr ? m_ownFile->close() : (m_writer->flush(), m_writer->isOK());
    m_ownFile = nullptr;
    // Dropping the writer also keeps the destructor's call of complete from writing a second end
    // tag.
    m_writer = nullptr;
    return stored;
}

void CTextFileOutput::open(std::int32_t openFlag, const std::string& path)
{
    m_ownFile = new CBufferedFileWriter(openFlag, path, m_format == kFormatBinary);
    m_writer = m_ownFile;
    // Without a streamer getState answers kStateReadWriteError and isOK is false, which is how a
    // caller learns that the opening failed.
    if (!m_writer->isOK()) return;
    createStreamer();
}

void CTextFileOutput::createStreamer()
{
    BTI::ITypedWriter* writer = m_writer.get();
    if (m_format == kFormatXMLENV) {
        // The tag and the line break bypass the streamer and go straight to the writer, so they
        // must come before anything is streamed.
        CUtilities::writeBeginTag(kRoot, *writer);
        CUtilities::writeNewLine(*writer);
        m_inner = std::make_unique<CObj2XMLENVStreamer>(writer, &m_references);
    } else if (m_format == kFormatText) {
        m_inner = std::make_unique<CObj2StringStreamer>(writer, this, &m_references);
    } else {
        m_inner = std::make_unique<CObj2ByteStream>(writer, this, &m_references);
    }
    QEL_ASSERT(m_inner != nullptr);
}

IOutputStreamer& CTextFileOutput::inner()
{
    QEL_ASSERT(m_inner != nullptr);
    return *m_inner;
}

IOutputStreamer* CTextFileOutput::usableInner()
{
    // inner() runs first, so a missing streamer is a failed check even for the guarded writes; a
    // streamer that is there but not OK gives null, and the write is skipped.
    IOutputStreamer& streamer = inner();
    return isOK() ? &streamer : nullptr;
}

bool CTextFileOutput::isOK()
{
    // The writer is asked as well as the streamer, so a failure in the output below shows even
    // while the streamer's own state is good.
    return !m_writer.isNull() && m_writer->isOK() && getState() == kStateGood && m_inner != nullptr &&
           m_inner->isOK();
}

std::int32_t CTextFileOutput::getState()
{
    return m_inner != nullptr ? m_inner->getState() : kStateReadWriteError;
}

void CTextFileOutput::addReference(IReference* reference)
{
    m_references.push_back(reference);
}

IStreamer::CReferenceList* CTextFileOutput::getReferences()
{
    return &m_references;
}

void CTextFileOutput::endObject()
{
    inner().endObject();
}

ISerContext& CTextFileOutput::beginObject()
{
    return inner().beginObject();
}

int CTextFileOutput::getCurrentPos()
{
    return m_inner != nullptr ? m_inner->getCurrentPos() : 0;
}

void CTextFileOutput::setCurrentPos(int pos)
{
    if (IOutputStreamer* s = usableInner()) s->setCurrentPos(pos);
}

void CTextFileOutput::flush()
{
    // Unlike the writes, a flush without a streamer is allowed and does nothing.
    if (m_inner != nullptr) m_inner->flush();
}

CTextFileOutput& CTextFileOutput::writeFixedPoint(CFixedPoint value)
{
    // This write is forwarded whatever the state is, so the inner streamer has to deal with an
    // error state itself; writeLong and the others that use usableInner stop here instead.
    inner().writeFixedPoint(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeChar(char value)
{
    inner().writeChar(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeByteArray(const BTI::CByteArray& value)
{
    inner().writeByteArray(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeBool(bool value)
{
    inner().writeBool(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeUChar(unsigned char value)
{
    inner().writeUChar(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeComplexAttribute(CComplexAttribute& attribute)
{
    inner().writeComplexAttribute(attribute);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeString(const std::string& value)
{
    inner().writeString(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeDouble(double value)
{
    inner().writeDouble(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeFloat(float value)
{
    inner().writeFloat(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeLong(std::int32_t value)
{
    if (IOutputStreamer* s = usableInner()) s->writeLong(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeULong(std::uint32_t value)
{
    if (IOutputStreamer* s = usableInner()) s->writeULong(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeShort(std::int16_t value)
{
    if (IOutputStreamer* s = usableInner()) s->writeShort(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeUShort(std::uint16_t value)
{
    if (IOutputStreamer* s = usableInner()) s->writeUShort(value);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeSerializable(ISerializable& object)
{
    // The object writes through this facade, so its values take the same path as direct calls,
    // including the checks in usableInner.
    object.writeTo(*this);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeSimpleAttribute(ISimpleAttribute& attribute)
{
    if (IOutputStreamer* s = usableInner()) s->writeSimpleAttribute(attribute);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeCollection(ICollectionAttribute& collection)
{
    inner().writeCollection(collection);
    return *this;
}

CTextFileOutput& CTextFileOutput::writeComplexType(IComplexType& object)
{
    inner().writeComplexType(object);
    return *this;
}

int CTextFileOutput::writeRaw(const void* data, int length)
{
    IOutputStreamer* s = usableInner();
    // A stream that is not OK reports 0 bytes written.
    return s != nullptr ? s->writeRaw(data, length) : 0;
}

}  // namespace SERI
