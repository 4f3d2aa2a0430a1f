/*
 * Collects the items of one log line as text in a fixed buffer and posts the line to the
 * log-to-file controller when the writer is destroyed. The typed write methods all end in put,
 * which appends a whole item or nothing, so a line never holds half an item. Writers come from a
 * paged pool, and each counts as a use of the trace controller from construction to the end of its
 * destructor.
 */
#include "system/TCS/CLogToFileWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "framework/MMU/CPagedPool.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceController.h"
#include "system/TCS/CLogToFileController.h"
#include "system/TCS/TCSEvents.h"

namespace TCS {

namespace {

MMU::CPagedPool& pool()
{
    // Built on the first call, so it is ready even when another static initialiser asks for a
    // writer first.
    static MMU::CPagedPool instance(sizeof(CLogToFileWriter));
    return instance;
}

// Forces the pool to be built while the program loads instead of at the first log line.
[[maybe_unused]] MMU::CPagedPool& g_poolAtLoad = pool();

constexpr const char kBufferFull[] = "Buffer full!";

}  // namespace

void* CLogToFileWriter::operator new(std::size_t size)
{
    // The pool has blocks of one size only; a larger derived class would not fit.
    QEL_ASSERT(size == sizeof(CLogToFileWriter));
    return pool().allocate();
}

void CLogToFileWriter::operator delete(void* block)
{
    pool().free(block);
}

CLogToFileWriter::CLogToFileWriter(const char* fileName, CLogToFileController* controller)
    : m_controller(controller)
{
    // The log-to-file controller stays while this writer lives.
    TCSI::CTraceControllerUse::addUse();
    m_text[0] = '\0';
    const char* name = fileName ? fileName : "";
    // A name of 40 characters is cut to its first 31; the last byte of m_fileName stays free for
    // the zero.
    const std::size_t length = std::min(std::strlen(name), maximumNameLength);
    std::memcpy(m_fileName, name, length);
    m_fileName[length] = '\0';
}

CLogToFileWriter::~CLogToFileWriter()
{
    if (m_controller != nullptr) {
        // The length is passed along, so zero characters inside the line are kept. An event that
        // is not accepted still belongs to this writer and is deleted here.
        auto* event = new evTCSLogToFile(m_fileName, std::string(m_text, m_position));
        if (!m_controller->send(event)) delete event;
    }
    TCSI::CTraceControllerUse::releaseUse();
}

bool CLogToFileWriter::put(const char* text, std::size_t length)
{
    // The extra 1 is the terminating zero: at position 500 an item of 11 characters fits exactly
    // (512), one of 12 is refused and leaves the line as it was.
    if (m_position + length + 1 > bufferSize) return false;
    std::memcpy(m_text + m_position, text, length);
    m_position += length;
    m_text[m_position] = '\0';
    return true;
}

void CLogToFileWriter::putNumber(std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    put(digits, static_cast<std::size_t>(result.ptr - digits));
}

void CLogToFileWriter::putFixed(double value, int precision)
{
    // Fixed notation writes every digit: the largest double has 309 before the point, so with
    // sign, point and six decimals 317 are needed.
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    put(digits, static_cast<std::size_t>(result.ptr - digits));
}

CLogToFileWriter& CLogToFileWriter::writeUChar(unsigned char value)
{
    const char c = static_cast<char>(value);
    put(&c, 1);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeChar(char value)
{
    put(&value, 1);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeCString(const char* text)
{
    const char* t = text ? text : "";
    // The 12 characters of the notice fit up to position 499. A later, shorter item may still be
    // appended after a refusal.
    if (!put(t, std::strlen(t))) put(kBufferFull, sizeof kBufferFull - 1);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeString(const std::string& value)
{
    put(value.data(), value.size());
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeShort(std::int16_t value)
{
    putNumber(value);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeUShort(std::uint16_t value)
{
    putNumber(value);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeLong(std::int32_t value)
{
    putNumber(value);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeULong(std::uint32_t value)
{
    // For example, 4294967295 appears as -1.
    putNumber(static_cast<std::int32_t>(value));  // printed as "%d"
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeFloat(float value)
{
    putFixed(value, 2);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeDouble(double value)
{
    putFixed(value, 6);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeBool(bool value)
{
    putNumber(value ? 1 : 0);
    return *this;
}

CLogToFileWriter& CLogToFileWriter::writeByteArray(const BTI::CByteArray&)
{
    QEL_ASSERT(false);
    return *this;
}

void CLogToFileWriter::setCurrentPos(int)
{
    QEL_ASSERT(false);
}

int CLogToFileWriter::writeBytes(const void*, int)
{
    QEL_ASSERT(false);
    return 0;
}

int CLogToFileWriter::writeRaw(const void*, int)
{
    QEL_ASSERT(false);
    return 0;
}

}  // namespace TCS
