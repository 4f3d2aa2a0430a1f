#include "system/TCS/CLogWriter.h"

#include "framework/MMU/CPagedPool.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceController.h"
#include "system/TCS/CLogController.h"

namespace TCS {

namespace {

MMU::CPagedPool& pool()
{
    static MMU::CPagedPool instance(sizeof(CLogWriter));
    return instance;
}

[[maybe_unused]] MMU::CPagedPool& g_poolAtLoad = pool();

}  // namespace

void* CLogWriter::operator new(std::size_t size)
{
    QEL_ASSERT(size == sizeof(CLogWriter));
    return pool().allocate();
}

void CLogWriter::operator delete(void* block)
{
    pool().free(block);
}

CLogWriter::CLogWriter(CLogController& controller) : m_text(new std::string), m_controller(&controller)
{
    // The log controller stays while this writer lives.
    TCSI::CTraceControllerUse::addUse();
    m_writer.emplace(*m_text.get());
}

CLogWriter::~CLogWriter()
{
    handOver();
    m_text = nullptr;
    TCSI::CTraceControllerUse::releaseUse();
}

void CLogWriter::handOver()
{
    m_writer->flush();
    m_writer.reset();
    m_controller->postLogData(m_text);
}

void CLogWriter::flush()
{
    handOver();
    m_text = new std::string;
    m_writer.emplace(*m_text.get());
}

int CLogWriter::getCurrentPos()
{
    return m_writer->getCurrentPos();
}

bool CLogWriter::isOK()
{
    return m_writer->isOK();
}

void CLogWriter::setCurrentPos(int pos)
{
    m_writer->setCurrentPos(pos);
}

CLogWriter& CLogWriter::writeUChar(unsigned char value)
{
    m_writer->writeUChar(value);
    return *this;
}

CLogWriter& CLogWriter::writeCString(const char* text)
{
    m_writer->writeCString(text);
    return *this;
}

CLogWriter& CLogWriter::writeByteArray(const BTI::CByteArray& value)
{
    m_writer->writeByteArray(value);
    return *this;
}

CLogWriter& CLogWriter::writeUShort(std::uint16_t value)
{
    m_writer->writeUShort(value);
    return *this;
}

CLogWriter& CLogWriter::writeULong(std::uint32_t value)
{
    m_writer->writeULong(value);
    return *this;
}

CLogWriter& CLogWriter::writeString(const std::string& value)
{
    m_writer->writeString(value);
    return *this;
}

CLogWriter& CLogWriter::writeShort(std::int16_t value)
{
    m_writer->writeShort(value);
    return *this;
}

CLogWriter& CLogWriter::writeLong(std::int32_t value)
{
    m_writer->writeLong(value);
    return *this;
}

CLogWriter& CLogWriter::writeFloat(float value)
{
    m_writer->writeFloat(value);
    return *this;
}

CLogWriter& CLogWriter::writeDouble(double value)
{
    m_writer->writeDouble(value);
    return *this;
}

CLogWriter& CLogWriter::writeChar(char value)
{
    m_writer->writeChar(value);
    return *this;
}

CLogWriter& CLogWriter::writeBool(bool value)
{
    m_writer->writeBool(value);
    return *this;
}

int CLogWriter::writeBytes(const void* data, int length)
{
    return m_writer->writeBytes(data, length);
}

int CLogWriter::writeRaw(const void* data, int length)
{
    return m_writer->writeRaw(data, length);
}

}  // namespace TCS
