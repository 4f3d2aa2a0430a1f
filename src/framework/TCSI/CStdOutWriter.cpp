/*
 * Turns the typed writes of one trace line into text on stdout. The write methods end in put,
 * which also collects the bytes while a tap is set. A writer counts itself as a user of the
 * console lock, takes the lock, and on destruction ends the line, unlocks and gives the count
 * back. The lock object is made on demand, and the channel-list lock guards its pointer and count.
 */
#include "framework/TCSI/CStdOutWriter.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/OSSI/CMutex.h"
#include "framework/TCSI/CTraceChannel.h"
#include "serialisation/BTI/CByteArray.h"

namespace TCSI {

namespace {

// The console lock and the number of console lines that hold it; both, and the pointer,
// change only under the channel-list lock. A lock whose deletion was asked for while lines
// held it goes with the last of them.
struct ConsoleLock {
    OSSI::CMutex mutex;
    int users = 0;
    bool deleteWhenUnused = false;
};
ConsoleLock* g_consoleLock = nullptr;

// Who hears each finished console line, and the line so far (both under the console lock).
std::atomic<CStdOutWriter::LineTap> g_lineTap{nullptr};
std::string g_tappedLine;

void put(const void* data, std::size_t length)
{
    if (length == 0) return;
    std::fwrite(data, 1, length, stdout);
    if (g_lineTap.load() != nullptr) g_tappedLine.append(static_cast<const char*>(data), length);
}

void putChar(char value)
{
    put(&value, 1);
}

template <class T>
void putNumber(T value)
{
    // Large enough for each type used here, so the error code goes unchecked: -2147483648 takes 11
    // characters and a double such as -1.23457e-308 takes 13. With six digits 1234567.0 becomes
    // 1.23457e+06.
    char text[32];
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        // As a console stream prints by default: six significant digits, C locale.
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    } else {
        r = std::to_chars(text, text + sizeof text, value);
    }
    put(text, static_cast<std::size_t>(r.ptr - text));
}

}  // namespace

OSSI::CMutex& CStdOutWriter::getConsoleLock()
{
    OSSI::CMutexGuard guard(CTraceChannel::getChannelListLock());
    if (g_consoleLock == nullptr) g_consoleLock = new ConsoleLock;
    return g_consoleLock->mutex;
}

void CStdOutWriter::deleteConsoleLock()
{
    OSSI::CMutexGuard guard(CTraceChannel::getChannelListLock());
    if (g_consoleLock == nullptr) return;
    if (g_consoleLock->users > 0) {
        g_consoleLock->deleteWhenUnused = true;
        return;
    }
    delete g_consoleLock;
    g_consoleLock = nullptr;
}

OSSI::CMutex& CStdOutWriter::useConsoleLock()
{
    OSSI::CMutexGuard guard(CTraceChannel::getChannelListLock());
    // This locks the channel-list lock a second time on the same thread, so the mutex must admit
    // its owner again. The outer guard keeps the object from being deleted between the lookup and
    // the count.
    OSSI::CMutex& lock = getConsoleLock();
    // Counted before the constructor locks the mutex, so a thread that is still waiting for it
    // keeps it alive too.
    ++g_consoleLock->users;
    return lock;
}

CStdOutWriter::CStdOutWriter() : m_lock(useConsoleLock())
{
    // The channel-list lock is already released here, so waiting for the console does not hold up
    // the registration of channels.
    m_lock.lock();
}

CStdOutWriter::~CStdOutWriter()
{
    CStdOutWriter::flush();
    // Must come before the count drops, since the last user may delete this very mutex.
    m_lock.unlock();
    OSSI::CMutexGuard guard(CTraceChannel::getChannelListLock());
    // With two lines open when deletion is asked for, the first to end takes the count from 2 to 1
    // and leaves the lock, the second reaches 0 and deletes it. Without such a request the lock
    // stays for later lines.
    if (--g_consoleLock->users == 0 && g_consoleLock->deleteWhenUnused) {
        delete g_consoleLock;
        g_consoleLock = nullptr;
    }
}

void CStdOutWriter::flush()
{
    // Written even when nothing precedes it: an explicit flush followed directly by the destructor
    // gives an empty line and a tap call with an empty string.
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (const LineTap tap = g_lineTap.load()) tap(g_tappedLine);
    g_tappedLine.clear();
}

void CStdOutWriter::setLineTap(LineTap tap)
{
    OSSI::CMutexGuard guard(getConsoleLock());
    g_lineTap = tap;
    g_tappedLine.clear();
}

CStdOutWriter& CStdOutWriter::writeUChar(unsigned char value)
{
    // Printed as a character, not as a number: 65 comes out as A. The channel prefix relies on
    // this for its slashes.
    putChar(static_cast<char>(value));
    return *this;
}

CStdOutWriter& CStdOutWriter::writeChar(char value)
{
    putChar(value);
    return *this;
}

CStdOutWriter& CStdOutWriter::writeCString(const char* text)
{
    if (text != nullptr) put(text, std::strlen(text));
    return *this;
}

CStdOutWriter& CStdOutWriter::writeString(const std::string& value)
{
    put(value.data(), value.size());
    return *this;
}

CStdOutWriter& CStdOutWriter::writeByteArray(const BTI::CByteArray& value)
{
    put(value.getConstData(), value.getSize());
    return *this;
}

CStdOutWriter& CStdOutWriter::writeUShort(std::uint16_t value)
{
    putNumber(value);
    return *this;
}

CStdOutWriter& CStdOutWriter::writeULong(std::uint32_t value)
{
    putNumber(value);
    return *this;
}

CStdOutWriter& CStdOutWriter::writeShort(std::int16_t value)
{
    putNumber(value);
    return *this;
}

CStdOutWriter& CStdOutWriter::writeLong(std::int32_t value)
{
    putNumber(value);
    return *this;
}

CStdOutWriter& CStdOutWriter::writeFloat(float value)
{
    putNumber(value);
    return *this;
}

CStdOutWriter& CStdOutWriter::writeDouble(double value)
{
    putNumber(value);
    return *this;
}

CStdOutWriter& CStdOutWriter::writeBool(bool value)
{
    putChar(value ? '1' : '0');
    return *this;
}

int CStdOutWriter::writeBytes(const void* data, int length)
{
    // Null data or a length of 0 or less prints nothing, yet the length is returned unchanged, so
    // the result does not tell whether anything was printed.
    if (data != nullptr && length > 0) put(data, static_cast<std::size_t>(length));
    return length;
}

int CStdOutWriter::writeRaw(const void* data, int length)
{
    return writeBytes(data, length);
}

}  // namespace TCSI
