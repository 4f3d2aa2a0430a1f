/*
 * Collects typed values in m_pending and passes them to the file in blocks. The inner writer, text
 * or binary, renders into m_pending and reports a full block through onThreshold(). That call,
 * setCurrentPos(), close() and the destructor all go through flush(), the one place that writes to
 * the file. A file that did not open has no inner writer, so isOK() has to be asked before the
 * first value.
 */
#include "serialisation/SERI/CBufferedFileWriter.h"

#include "framework/TCSI/Assertion.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CStringBufferWriter.h"

namespace SERI {

CBufferedFileWriter::CBufferedFileWriter(const std::string& path, bool binary)
    : CBufferedFileWriter(1, path, binary)
{
}

CBufferedFileWriter::CBufferedFileWriter(std::int32_t mode, const std::string& path, bool binary)
    : m_binary(binary)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    QEL_ASSERT(files != nullptr);
    m_file.reset(files->openWriter(mode, path, true));
    QEL_ASSERT(m_file != nullptr);
    if (!m_file->isGood()) return;
    // New output starts behind whatever the opened file already holds.
    m_file->seek(0, FSAI::kFromEnd);
    if (m_binary) {
        m_inner = std::make_unique<CBinaryBufferWriter>(m_pending, this, kThreshold);
    } else {
        m_inner = std::make_unique<CStringBufferWriter>(m_pending, this, kThreshold);
    }
}

CBufferedFileWriter::~CBufferedFileWriter()
{
    // After close() both pointers are null, so the destructor has nothing left to do.
    if (m_inner != nullptr && m_file != nullptr) flush();
    m_inner.reset();
    m_file.reset();
}

bool CBufferedFileWriter::close()
{
    if (m_file == nullptr) return false;
    // Must run while the inner writer still exists, since flush() draws the last staged bytes from
    // it.
    flush();
    m_inner.reset();
    const bool closed = m_file->close();
    m_file.reset();
    return closed;
}

bool CBufferedFileWriter::isOK()
{
    return m_file != nullptr && m_file->isGood();
}

void CBufferedFileWriter::flush()
{
    // Checked before inner() is touched, which lets close() run on a file that never opened and
    // has no inner writer.
    if (!isOK()) {
        // Nothing more reaches a file that failed; the writer's store is lost anyway.
        m_pending.clear();
        return;
    }
    // Brings the bytes the inner writer still stages into m_pending; without it the end of the
    // output would be missing from the block.
    inner().flush();
    if (m_pending.empty()) return;
    file().write(m_pending.data(), static_cast<std::int32_t>(m_pending.size()));
    m_pending.clear();
}

int CBufferedFileWriter::getCurrentPos()
{
    // With the file at 32768 and 100 bytes pending this gives 32868, the offset just behind those
    // bytes once they are written.
    return file().getPosition() + static_cast<int>(m_pending.size());
}

void CBufferedFileWriter::setCurrentPos(int pos)
{
    // Pending bytes belong at the old offset, so they have to be out before the file moves.
    flush();
    file().seek(pos, FSAI::kFromStart);
}

void CBufferedFileWriter::onThreshold()
{
    flush();
}

BTI::ITypedWriter& CBufferedFileWriter::inner()
{
    QEL_ASSERT(m_inner != nullptr);
    return *m_inner;
}

FSAI::IWriter& CBufferedFileWriter::file()
{
    QEL_ASSERT(m_file != nullptr);
    return *m_file;
}

// When the inner writer is not OK this gives null: the typed writes then drop their value silently
// and still return the object, so a chain of writes runs on.
BTI::ITypedWriter* CBufferedFileWriter::valueWriter()
{
    BTI::ITypedWriter& writer = inner();
    return writer.isOK() ? &writer : nullptr;
}

CBufferedFileWriter& CBufferedFileWriter::writeUChar(unsigned char value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeUChar(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeByteArray(const BTI::CByteArray& value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeByteArray(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeUShort(std::uint16_t value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeUShort(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeULong(std::uint32_t value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeULong(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeString(const std::string& value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeString(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeShort(std::int16_t value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeShort(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeLong(std::int32_t value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeLong(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeFloat(float value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeFloat(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeDouble(double value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeDouble(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeChar(char value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeChar(value);
    return *this;
}

CBufferedFileWriter& CBufferedFileWriter::writeBool(bool value)
{
    if (BTI::ITypedWriter* w = valueWriter()) w->writeBool(value);
    return *this;
}

// Unlike the typed writes, this one and writeRaw() do not go through valueWriter(); the caller
// gets the inner writer's own result.
int CBufferedFileWriter::writeBytes(const void* data, int length)
{
    return inner().writeBytes(data, length);
}

int CBufferedFileWriter::writeRaw(const void* data, int length)
{
    return inner().writeRaw(data, length);
}

}  // namespace SERI
