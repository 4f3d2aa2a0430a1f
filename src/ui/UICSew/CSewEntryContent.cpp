/*
 * Moves catalog entry content between the catalog's streamers and plain byte strings. Reading
 * collects blocks up to a size limit and yields a memory reader. Writing gathers bytes until
 * close, which passes them to the target through the watch if there is one, so a waiter that gave
 * up first prevents the write.
 */
#include "ui/UICSew/CSewEntryContent.h"

#include "persistence/FSAI/CMemoryReader.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "ui/UICSew/TraceChannel.h"

namespace UICSew {

SERI::IInputStreamer& CSewEntryBytes::readFrom(SERI::IInputStreamer& streamer)
{
    char buffer[4096];
    for (;;) {
        const int got = streamer.readRaw(buffer, sizeof buffer);
        if (got > 0) m_bytes.append(buffer, std::size_t(got));
        // A short block means the end. The limit equals 1024 full blocks; content of exactly that
        // size passes, while one byte more ends the loop and makes readEntryBytes refuse it.
        if (got < int(sizeof buffer) || m_bytes.size() > kMaxBytes) break;
    }
    return streamer;
}

SERI::IOutputStreamer& CSewEntryBytes::writeTo(SERI::IOutputStreamer& streamer)
{
    if (!m_bytes.empty() && streamer.writeRaw(m_bytes.data(), int(m_bytes.size())) != int(m_bytes.size())) {
        streamer.setState(SERI::IStreamer::kStateReadWriteError);
    }
    return streamer;
}

bool readEntryBytes(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, std::string& bytes)
{
    if (reader.isNull()) return false;
    CSewEntryBytes content;
    if (!reader->read(content) || content.bytes().size() > CSewEntryBytes::kMaxBytes) return false;
    bytes = content.bytes();
    return true;
}

MMU::CRcPtr<FSAI::IReader> entryBytesReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader)
{
    std::string bytes;
    if (!readEntryBytes(reader, bytes)) return {};
    return MMU::CRcPtr<FSAI::IReader>(new FSAI::CMemoryReader(std::move(bytes)));
}

bool CSewWriteWatch::run(const std::function<bool()>& write)
{
    // The lock is held during the write and the callback, so abandon waits for a running write and
    // then returns false. Neither function may call back into the same watch.
    std::lock_guard lock(m_mutex);
    if (m_over) return false;
    m_over = true;
    const bool written = write();
    if (m_ended) m_ended(written);
    return written;
}

bool CSewWriteWatch::abandon()
{
    std::lock_guard lock(m_mutex);
    if (m_over) return false;
    m_over = true;
    return true;
}

void CSewEntryWriter::fail()
{
    if (m_watch) m_watch->run([] { return false; });
}

CSewEntryWriter::~CSewEntryWriter()
{
    if (m_open) close();
}

bool CSewEntryWriter::seek(std::int32_t offset, std::int32_t origin)
{
    // The position cannot move; only a seek to the current end succeeds. After 10 bytes, offset 10
    // from the start is accepted and 4 is refused.
    return origin == FSAI::kFromEnd ? offset == 0 : std::size_t(offset) == m_bytes.size() && offset >= 0;
}

std::int32_t CSewEntryWriter::write(const void* data, std::int32_t count)
{
    if (!m_open || count <= 0) return 0;
    if (m_bytes.size() + std::size_t(count) > CSewEntryBytes::kMaxBytes) {
        // Closing the writer here makes a later close or the destructor hand over nothing, so the
        // entry is not overwritten with part of the content.
        m_open = false;
        m_bytes.clear();
        fail();
        return 0;
    }
    m_bytes.append(static_cast<const char*>(data), std::size_t(count));
    return count;
}

void CSewEntryWriter::discard()
{
    if (m_open) fail();
    m_open = false;
    m_bytes.clear();
}

bool CSewEntryWriter::close()
{
    if (!m_open) return false;
    m_open = false;
    CSewEntryBytes content(std::move(m_bytes));
    auto write = [&] { return !m_target.isNull() && m_target->write(content); };
    const bool written = m_watch ? m_watch->run(write) : write();
    if (!written) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Out, "CUICSewControl: the entry could not be written");
    }
    return written;
}

}  // namespace UICSew
