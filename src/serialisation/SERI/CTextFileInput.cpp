/*
 * Opens a source, builds the streamer that fits its format and forwards each read to it. The
 * constructors settle m_format first, because both the file reader and createStreamer depend on
 * it. The streamer works on the reader and on m_references, which this object keeps for it, so it
 * must be destroyed before either of them. Reads go through readingInner, which turns them into
 * no-ops once the state is no longer good.
 */
#include "serialisation/SERI/CTextFileInput.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/SERI/CBufferedFileReader.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CString2ObjStreamer.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/ISerializable.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace SERI {

CTextFileInput::CTextFileInput(const std::string& path, int format) : CTextFileInput(path, "", format, 0) {}

CTextFileInput::CTextFileInput(const std::string& path, const std::string& folder, int format, std::int32_t)
    : m_format(resolveFormat(format, path))
{
    open(path, folder);
}

// There is no path to judge by here, so kFormatByPath ends up as binary.
CTextFileInput::CTextFileInput(const CReaderPtr& reader, int format)
    : m_reader(reader), m_format(streamFormat(format))
{
    QEL_ASSERT(!m_reader.isNull());
    if (m_reader->hasMore()) createStreamer();
}

CTextFileInput::~CTextFileInput()
{
    // The streamer goes first because it holds plain pointers to the reader and to m_references;
    // left to member order, the list would be destroyed before it.
    m_inner.reset();
    // The XMLENV trailer follows the last object and is read straight from the reader, provided
    // that input is left.
    if (m_format == kFormatXMLENV && !m_reader.isNull() && m_reader->hasMore()) {
        CUtilities::readObjectTrailer(*m_reader.get());
    }
    m_reader = nullptr;
}

void CTextFileInput::open(const std::string& path, const std::string& folder)
{
    m_reader = new CBufferedFileReader(path, folder, m_format);
    QEL_ASSERT(!m_reader.isNull());
    // Returning without a streamer is how a source with no input is recorded: getState then
    // answers kStateReadWriteError.
    if (!m_reader->hasMore()) return;
    createStreamer(path);
}

void CTextFileInput::createStreamer(const std::string& sourceName)
{
    BTI::ITypedReader* reader = m_reader.get();
    // All three streamers share this object's reference list. The text and binary ones also get
    // this facade as their outer streamer, while the XMLENV one gets the source name instead.
    if (m_format == kFormatXMLENV) {
        m_inner = std::make_unique<CXMLENV2ObjStreamer>(reader, &m_references, sourceName);
    } else if (m_format == kFormatText) {
        m_inner = std::make_unique<CString2ObjStreamer>(reader, this, &m_references);
    } else {
        m_inner = std::make_unique<CByteStream2Obj>(reader, this, &m_references);
    }
    QEL_ASSERT(m_inner != nullptr);
}

IInputStreamer& CTextFileInput::inner()
{
    // Beginning or ending an object needs a streamer, so its absence is a failed check here,
    // whereas the reads pass over it silently.
    QEL_ASSERT(m_inner != nullptr);
    return *m_inner;
}

IInputStreamer* CTextFileInput::readingInner()
{
    return getState() == kStateGood ? m_inner.get() : nullptr;
}

bool CTextFileInput::isOK()
{
    // Both questions are needed: the text streamer's isOK asks its reader alone, so a parse error
    // shows only in the state.
    return getState() == kStateGood && m_inner != nullptr && m_inner->isOK();
}

std::int32_t CTextFileInput::getState()
{
    return m_inner != nullptr ? m_inner->getState() : kStateReadWriteError;
}

void CTextFileInput::addReference(IReference* reference)
{
    // The inner streamer was given the address of this list, so a reference added here is visible
    // to it as well.
    m_references.push_back(reference);
}

IStreamer::CReferenceList* CTextFileInput::getReferences()
{
    return &m_references;
}

void CTextFileInput::endObject()
{
    inner().endObject();
}

ISerContext& CTextFileInput::beginObject()
{
    return inner().beginObject();
}

int CTextFileInput::getCurrentPos()
{
    return m_inner != nullptr ? m_inner->getCurrentPos() : 0;
}

void CTextFileInput::setCurrentPos(int pos)
{
    // The state is not checked, so the position can be moved even after a failed read.
    if (m_inner != nullptr) m_inner->setCurrentPos(pos);
}

CTextFileInput& CTextFileInput::readFixedPoint(CFixedPoint& value)
{
    // The state is asked afresh for each read. While it is not good the call is not forwarded and
    // the variable keeps its old value, so a caller can run a series of reads and check the state
    // once at the end.
    if (IInputStreamer* s = readingInner()) s->readFixedPoint(value);
    return *this;
}

CTextFileInput& CTextFileInput::readChar(char& value)
{
    if (IInputStreamer* s = readingInner()) s->readChar(value);
    return *this;
}

CTextFileInput& CTextFileInput::readByteArray(BTI::CByteArray& value)
{
    if (IInputStreamer* s = readingInner()) s->readByteArray(value);
    return *this;
}

CTextFileInput& CTextFileInput::readFloat(float& value)
{
    if (IInputStreamer* s = readingInner()) s->readFloat(value);
    return *this;
}

CTextFileInput& CTextFileInput::readUShort(std::uint16_t& value)
{
    if (IInputStreamer* s = readingInner()) s->readUShort(value);
    return *this;
}

CTextFileInput& CTextFileInput::readULong(std::uint32_t& value)
{
    if (IInputStreamer* s = readingInner()) s->readULong(value);
    return *this;
}

CTextFileInput& CTextFileInput::readString(std::string& value)
{
    if (IInputStreamer* s = readingInner()) s->readString(value);
    return *this;
}

CTextFileInput& CTextFileInput::readShort(std::int16_t& value)
{
    if (IInputStreamer* s = readingInner()) s->readShort(value);
    return *this;
}

CTextFileInput& CTextFileInput::readLong(std::int32_t& value)
{
    if (IInputStreamer* s = readingInner()) s->readLong(value);
    return *this;
}

CTextFileInput& CTextFileInput::readDouble(double& value)
{
    if (IInputStreamer* s = readingInner()) s->readDouble(value);
    return *this;
}

CTextFileInput& CTextFileInput::readUChar(unsigned char& value)
{
    if (IInputStreamer* s = readingInner()) s->readUChar(value);
    return *this;
}

CTextFileInput& CTextFileInput::readBool(bool& value)
{
    if (IInputStreamer* s = readingInner()) s->readBool(value);
    return *this;
}

CTextFileInput& CTextFileInput::readComplexAttribute(CComplexAttribute& attribute)
{
    if (IInputStreamer* s = readingInner()) s->readComplexAttribute(attribute);
    return *this;
}

CTextFileInput& CTextFileInput::readCollection(ICollectionAttribute& collection)
{
    if (IInputStreamer* s = readingInner()) s->readCollection(collection);
    return *this;
}

CTextFileInput& CTextFileInput::readSimpleAttribute(ISimpleAttribute& attribute)
{
    if (IInputStreamer* s = readingInner()) s->readSimpleAttribute(attribute);
    return *this;
}

CTextFileInput& CTextFileInput::readComplexType(IComplexType& object)
{
    if (IInputStreamer* s = readingInner()) s->readComplexType(object);
    return *this;
}

CTextFileInput& CTextFileInput::readSerializable(ISerializable& object)
{
    // The object gets this facade and not the inner streamer, so each of its own reads passes the
    // state check again.
    if (getState() == kStateGood) object.readFrom(*this);
    return *this;
}

int CTextFileInput::readRaw(void* buffer, int length)
{
    IInputStreamer* s = readingInner();
    // A result of 0 also stands for a missing streamer or a state that is not good.
    return s != nullptr ? s->readRaw(buffer, length) : 0;
}

}  // namespace SERI
