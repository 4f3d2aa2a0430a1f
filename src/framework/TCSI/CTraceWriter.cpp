/*
 * Wraps a target writer and turns one traced line into a self-describing binary record. The
 * constructors write an untagged header and, when a controller is installed, a time stamp. After
 * that each value goes out as a one-byte type tag followed by the value, and the destructor closes
 * the record with the end tag. Nothing is buffered here, so positions and the error state are the
 * target's.
 */
#include "framework/TCSI/CTraceWriter.h"

#include <cstdio>

#include "framework/MMU/PagedClassPool.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceController.h"

namespace TCSI {

QEL_DEFINE_PAGED_POOL(CTraceWriter);

CTraceWriter::CTraceWriter(std::uint32_t hashId, std::int32_t level, std::int32_t category,
                           const CTraceWriterPtr& target)
    : CTraceWriter(hashId, OXF::getOSFactory()->getCurrentThreadId(), level, category, target)
{
}

CTraceWriter::CTraceWriter(std::uint32_t hashId, std::uint32_t threadId, std::int32_t level,
                           std::int32_t category, const CTraceWriterPtr& target)
    : m_target(target)
{
    // Counted before the first write, so uninstallTraceController keeps waiting, up to its
    // timeout, while this record is open.
    CTraceControllerUse::addUse();
    writeHeader(hashId, threadId, level, category);
}

void CTraceWriter::writeHeader(std::uint32_t hashId, std::uint32_t threadId, std::int32_t level,
                               std::int32_t category)
{
    QEL_ASSERT(m_target.get() != nullptr);
    // The header goes straight to the target without tags, so a reader has to know this fixed
    // order.
    target().writeULong(hashId);
    // Level and category are cut to one byte each: Category::Hardware, 128, still fits, while 256
    // would become 0.
    target().writeUChar(static_cast<unsigned char>(level));
    target().writeUChar(static_cast<unsigned char>(category));
    target().writeULong(threadId);
    if (CTraceControllerUse controller; controller) {
        std::int32_t seconds = 0;
        std::int32_t milliseconds = 0;
        controller->getTime(seconds, milliseconds);
        char stamp[32];
        // Milliseconds are padded to three digits, so 12 s and 7 ms give "12.007 "; two full-range
        // integers still fit in the buffer.
        std::snprintf(stamp, sizeof stamp, "%d.%03d ", seconds, milliseconds);
        // Uses this writer's own method, so the stamp carries a String tag, unlike the header
        // before it.
        writeCString(stamp);
    }
}

CTraceWriter::~CTraceWriter()
{
    target().writeChar(TraceTag::End);
    // The target completes the record while the controller that made it is still in use.
    m_target = nullptr;
    CTraceControllerUse::releaseUse();
}

void CTraceWriter::flush()
{
    QEL_ASSERT(false);
}

int CTraceWriter::getCurrentPos()
{
    return target().getCurrentPos();
}

bool CTraceWriter::isOK()
{
    return target().isOK();
}

void CTraceWriter::setCurrentPos(int pos)
{
    target().setCurrentPos(pos);
}

CTraceWriter& CTraceWriter::writeBool(bool value)
{
    target().writeChar(TraceTag::Bool);
    target().writeBool(value);
    // Returns this writer rather than the target, so chained writes keep getting their tags.
    return *this;
}

CTraceWriter& CTraceWriter::writeByteArray(const BTI::CByteArray& value)
{
    target().writeChar(TraceTag::Raw);
    target().writeByteArray(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeChar(char value)
{
    target().writeChar(TraceTag::Char);
    target().writeChar(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeUChar(unsigned char value)
{
    target().writeChar(TraceTag::UChar);
    target().writeUChar(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeString(const std::string& value)
{
    target().writeChar(TraceTag::String);
    target().writeString(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeCString(const char* text)
{
    target().writeChar(TraceTag::String);
    target().writeCString(text);
    return *this;
}

CTraceWriter& CTraceWriter::writeDouble(double value)
{
    target().writeChar(TraceTag::Double);
    target().writeDouble(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeFloat(float value)
{
    target().writeChar(TraceTag::Float);
    target().writeFloat(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeLong(std::int32_t value)
{
    target().writeChar(TraceTag::Long);
    target().writeLong(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeShort(std::int16_t value)
{
    target().writeChar(TraceTag::Short);
    target().writeShort(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeULong(std::uint32_t value)
{
    target().writeChar(TraceTag::ULong);
    target().writeULong(value);
    return *this;
}

CTraceWriter& CTraceWriter::writeUShort(std::uint16_t value)
{
    target().writeChar(TraceTag::UShort);
    target().writeUShort(value);
    return *this;
}

int CTraceWriter::writeBytes(const void* data, int length)
{
    target().writeChar(TraceTag::Raw);
    // The length tells a reader where the block ends: 5 bytes go out as the Raw tag, the number 5,
    // then the data.
    target().writeLong(length);
    target().writeBytes(data, length);
    return length;
}

int CTraceWriter::writeRaw(const void* data, int length)
{
    target().writeChar(TraceTag::Raw);
    target().writeLong(length);
    target().writeRaw(data, length);
    return length;
}

}  // namespace TCSI
