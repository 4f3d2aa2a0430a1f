// The content of a catalog entry as the sewing-pattern control takes it: the catalog hands out
// readers and writers of entry content, the pattern control reads and writes bytes. The reader
// side reads the entry whole into memory; the writer side collects what is written and hands
// it to the entry's writer in one piece when it is closed or let go, so the entry gets all of
// it or (when the write fails) keeps what it had.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"
#include "persistence/SDDI/CDeviceCatalogReader.h"
#include "serialisation/SERI/ISerializable.h"

namespace UICSew {

// The bytes of an entry as a plain serialisable.
class CSewEntryBytes : public SERI::ISerializable {
public:
    static constexpr std::size_t kMaxBytes = 4u << 20;

    CSewEntryBytes() = default;
    explicit CSewEntryBytes(std::string bytes) : m_bytes(std::move(bytes)) {}
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override;
    const char* getName() const override { return "CSewEntryBytes"; }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The entry's bytes; false when the reader is missing or the read failed.
bool readEntryBytes(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader, std::string& bytes);
// The entry's bytes, read whole, as a reader; empty when they cannot be read.
MMU::CRcPtr<FSAI::IReader> entryBytesReader(const MMU::CRcPtr<SDDI::CDeviceCatalogReader>& reader);

// Between a writer and the one waiting for it: the end of the write is told once, unless the
// waiter gave up first, after which nothing more is written.
class CSewWriteWatch {
public:
    explicit CSewWriteWatch(std::function<void(bool)> ended) : m_ended(std::move(ended)) {}
    // Runs the write and tells its result; false without running it once given up or ended.
    bool run(const std::function<bool()>& write);
    // Gives up; false when the write has already ended.
    bool abandon();

private:
    std::mutex m_mutex;
    std::function<void(bool)> m_ended;
    bool m_over = false;
};

class CSewEntryWriter : public FSAI::IWriter {
public:
    explicit CSewEntryWriter(MMU::CRcPtr<SDDI::CDeviceCatalogWriter> target, std::shared_ptr<CSewWriteWatch> watch = {})
        : m_target(std::move(target)), m_watch(std::move(watch))
    {
    }
    // Hands over what was written unless it was closed or discarded.
    ~CSewEntryWriter() override;

    std::int32_t getPosition() override { return std::int32_t(m_bytes.size()); }
    bool isGood() const override { return m_open; }
    bool seek(std::int32_t offset, std::int32_t origin) override;
    std::int32_t write(const void* data, std::int32_t count) override;
    void discard() override;
    bool close() override;

private:
    // A failed write also ends the watch.
    void fail();

    MMU::CRcPtr<SDDI::CDeviceCatalogWriter> m_target;
    std::shared_ptr<CSewWriteWatch> m_watch;
    std::string m_bytes;
    bool m_open = true;
};

}  // namespace UICSew
